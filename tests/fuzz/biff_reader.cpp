// The BIFF8 records of the Workbook stream: the globals (fonts, cell formats,
// the sheet list, the shared strings) and the one worksheet's cells.
#include "xls_reader.h"

#include <cstring>
#include <optional>

namespace {

// Turns a BIFF8 workbook stream into a read_workbook and stops at the first rule the stream
// breaks. xls_read fetches the stream, reader::split cuts it into records, globals collects fonts,
// formats, strings and the sheet's position, and sheet then turns cell records into cells. The
// order matters: cells look up the shared strings and formats that globals gathered, and records
// hold views into the stream buffer, which must outlive the reader. Functions that return a
// std::string report an error in it, and an empty string means success.
enum : uint16_t {
    BOF = 0x0809,
    END_OF_FILE = 0x000A,
    FONT = 0x0031,
    XF = 0x00E0,
    BOUNDSHEET = 0x0085,
    SST = 0x00FC,
    CONTINUE = 0x003C,
    EXTSST = 0x00FF,
    DIMENSIONS = 0x0200,
    LABELSST = 0x00FD,
    LABEL = 0x0204,
    NUMBER = 0x0203,
    RK = 0x027E,
    MULRK = 0x00BD,
    BLANK = 0x0201,
    MULBLANK = 0x00BE,
    BOOLERR = 0x0205,
    FORMULA = 0x0006,
    RSTRING = 0x00D6,
};

// Combines two bytes in little-endian order, so 09 08 gives 0x0809. The uint8_t casts keep a
// negative char from spreading its sign bit into the upper byte. There is no bounds check here, so
// callers compare the body size first.
uint16_t u16(std::string_view b, std::size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }
uint32_t u32(std::string_view b, std::size_t at) { return u16(b, at) | uint32_t(u16(b, at + 2)) << 16; }

double f64(std::string_view b, std::size_t at)
{
    // Builds the 64-bit pattern from the bytes' positions, so the result does not depend on the
    // host's byte order; memcpy then reinterprets it without breaking aliasing rules.
    const uint64_t bits = u32(b, at) | uint64_t(u32(b, at + 4)) << 32;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

struct record {
    // Position of the four-byte record header in the stream, not of the body. The sheet's offset
    // and the EXTSST positions are both compared against this.
    std::size_t offset;
    uint16_t type;
    // A view into the stream buffer, valid only while that buffer lives and keeps its place.
    std::string_view body;
};

struct xf {
    int font, format, parent;
    bool style;
    int horizontal, vertical;
};

// Reads `count` characters that may run on into the next records: each
// record after the first starts with its own one-byte width flag.
struct segmented {
    // The bodies of one SST record and the CONTINUE records after it, in stream order. It is a
    // reference, so the vector must outlive this cursor, and it must hold at least one part
    // because left() indexes it directly.
    const std::vector<std::string_view> &parts;
    std::size_t part = 0, at = 0;

    std::size_t left() const { return parts[part].size() - at; }

    // At a boundary between two strings, a record may end.
    void next_string()
    {
        // Loops rather than stepping once, so empty records are passed over too. It stops on the
        // last part even when that is used up, which keeps `part` a valid index.
        while (left() == 0 && part + 1 < parts.size()) {
            ++part;
            at = 0;
        }
    }

    bool bytes(std::size_t n, std::string_view &out)
    {
        // Fixed-size fields must lie whole within one record: this fails instead of joining bytes
        // across a boundary, and leaves the position unchanged.
        if (left() < n)
            return false;
        out = parts[part].substr(at, n);
        at += n;
        return true;
    }

    bool skip(std::size_t n)
    {
        // Unlike chars(), this crosses into the next record without reading a width flag, because
        // formatting runs and extension data continue as plain bytes.
        while (n > 0) {
            if (left() == 0) {
                if (part + 1 >= parts.size())
                    return false;
                ++part;
                at = 0;
                continue;
            }
            const std::size_t k = std::min(n, left());
            at += k;
            n -= k;
        }
        return true;
    }

    bool chars(std::size_t count, bool high, std::u16string &out)
    {
        while (count > 0) {
            // Entered only while characters are still owed, so a string that ends exactly at the
            // record's end does not take the next record's first byte for a flag.
            if (left() == 0) {
                if (part + 1 >= parts.size() || parts[part + 1].empty())
                    return false;
                ++part;
                at = 0;
                const uint8_t flag = uint8_t(parts[part][at++]);
                if (flag > 1)
                    return false;
                // The width may change in the middle of a string: one stored as single bytes can
                // go on as two-byte units in the next record, and the other way round.
                high = flag == 1;
            }
            const std::size_t width = high ? 2 : 1;
            // Takes as many whole characters as this record still holds. With 5 wide characters
            // owed and 6 bytes left, 3 are read now and 2 after the next flag byte.
            const std::size_t n = std::min(count, left() / width);
            if (n == 0)
                return false; // a character split between two records
            for (std::size_t i = 0; i < n; ++i)
                out += high ? char16_t(u16(parts[part], at + 2 * i)) : char16_t(uint8_t(parts[part][at + i]));
            at += n * width;
            count -= n;
        }
        return true;
    }
};

// `starts` gets the stream position of each string's first byte.
std::string read_shared_strings(const std::vector<std::string_view> &parts, const char *stream,
                                std::vector<std::u16string> &strings, std::vector<std::size_t> &starts)
{
    segmented in{parts};
    std::string_view head;
    if (!in.bytes(8, head))
        return "SST too short";
    // The number of distinct strings sits in the second four bytes of the SST head; the loop reads
    // exactly that many.
    const uint32_t unique = u32(head, 4);
    for (uint32_t i = 0; i < unique; ++i) {
        // Has to come before the position is noted, so that a string which opens a CONTINUE record
        // is placed there and not at the end of the record before.
        in.next_string();
        // The parts are views into the same buffer as `stream`, so the pointer difference is the
        // offset within the stream.
        starts.push_back(std::size_t(parts[in.part].data() + in.at - stream));
        std::string_view h;
        if (!in.bytes(3, h))
            return "SST string " + std::to_string(i) + ": header split or missing";
        const uint16_t cch = u16(h, 0);
        const uint8_t flags = uint8_t(h[2]);
        // Accepts only bits 0x01 (wide characters), 0x04 (extension data) and 0x08 (rich-text
        // runs), which together make 0x0D.
        if (flags & ~0x0D)
            return "SST string " + std::to_string(i) + ": unknown flags";
        uint16_t runs = 0;
        uint32_t ext = 0;
        std::string_view f;
        if (flags & 0x08) {
            if (!in.bytes(2, f))
                return "SST rich-text count split";
            runs = u16(f, 0);
        }
        if (flags & 0x04) {
            if (!in.bytes(4, f))
                return "SST extension size split";
            ext = u32(f, 0);
        }
        std::u16string s;
        if (!in.chars(cch, flags & 1, s))
            return "SST string " + std::to_string(i) + ": characters missing or split";
        // Each formatting run takes four bytes and the extension data follows them: 2 runs and 10
        // extension bytes skip 18. Their content is not kept, but the next string starts only
        // after them.
        if (!in.skip(std::size_t(runs) * 4 + ext))
            return "SST string " + std::to_string(i) + ": formatting runs missing";
        strings.push_back(std::move(s));
    }
    // Steps over empty CONTINUE records at the end, so that the check below complains only about
    // bytes left unread.
    in.next_string();
    if (in.left() != 0 || in.part + 1 != parts.size())
        return "SST holds more than its strings";
    return {};
}

std::optional<std::u16string> unicode_string(std::string_view body, std::size_t at, bool short_count)
{
    // The length takes one or two bytes, depending on short_count, and a one-byte width flag
    // follows it.
    const std::size_t head = short_count ? 2 : 3;
    if (body.size() < at + head)
        return std::nullopt;
    const std::size_t count = short_count ? uint8_t(body[at]) : u16(body, at);
    const uint8_t flags = uint8_t(body[at + head - 1]);
    // The string must end exactly where the body ends. A six-letter name in single bytes at offset
    // 6 needs 6 + 2 + 6 = 14 bytes, and 20 when wide.
    if (flags > 1 || body.size() != at + head + count * (flags + 1))
        return std::nullopt;
    std::u16string s;
    for (std::size_t i = 0; i < count; ++i)
        s += flags ? char16_t(u16(body, at + head + 2 * i)) : char16_t(uint8_t(body[at + head + i]));
    return s;
}

read_cell number_at(int row, int column, double value)
{
    read_cell cell;
    cell.row = row;
    cell.column = column;
    cell.number = value;
    return cell;
}

read_cell text_at(int row, int column, std::u16string text)
{
    read_cell cell;
    cell.row = row;
    cell.column = column;
    cell.is_text = true;
    cell.text = std::move(text);
    return cell;
}

double rk_value(uint32_t rk)
{
    // The two low bits say how the number is packed: bit 1 marks a signed 30-bit integer, bit 0 a
    // value to be divided by 100. 0x134B has both set, so 4939 >> 2 = 1234 gives 12.34.
    double v;
    if (rk & 2) {
        v = double(int32_t(rk) >> 2);
    } else {
        // Without bit 1, the upper 30 bits are the top of a double whose remaining bits are zero:
        // 0x3FF00000 becomes 1.0.
        const uint64_t bits = uint64_t(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return rk & 1 ? v / 100 : v;
}

struct reader {
    std::vector<record> records;
    int fonts = 0;
    std::vector<xf> xfs;
    std::vector<std::u16string> strings;
    // Runs parallel to `strings`: entry i is the stream position of string i, for check_extsst to
    // compare with.
    std::vector<std::size_t> string_starts;
    read_workbook &book;
    const char *stream = nullptr;

    std::string split(std::string_view stream)
    {
        this->stream = stream.data();
        std::size_t at = 0;
        // Each record is a four-byte header, type then size, followed by its body, so a 16-byte
        // body at 0 puts the next record at 20.
        while (at < stream.size()) {
            // Zero bytes after an EOF, of any number, pad a stream that
            // would otherwise be short enough for the mini stream.
            if (!records.empty() && records.back().type == END_OF_FILE &&
                stream.find_first_not_of('\0', at) == std::string_view::npos)
                break;
            if (stream.size() - at < 4)
                return "record header cut off at " + std::to_string(at);
            const uint16_t type = u16(stream, at), size = u16(stream, at + 2);
            if (size > 8224)
                return "record longer than 8,224 bytes at " + std::to_string(at);
            if (stream.size() - at - 4 < size)
                return "record cut off at " + std::to_string(at);
            records.push_back({at, type, stream.substr(at + 4, size)});
            at += 4 + size;
        }
        return {};
    }

    // Readers may look a string up through EXTSST: every bucket of dsst
    // strings has its first string's position in the stream and in its record.
    std::string check_extsst(std::string_view b) const
    {
        if (b.size() < 2 || (b.size() - 2) % 8 != 0)
            return "EXTSST of wrong size";
        // Strings in each bucket except perhaps the last; it is the divisor below, and the minimum
        // of 8 also rules out zero.
        const std::size_t per_bucket = u16(b, 0);
        if (per_bucket < 8)
            return "EXTSST with fewer than 8 strings a bucket";
        const std::size_t buckets = (b.size() - 2) / 8;
        // Rounds up: 17 strings at 8 a bucket need 3 buckets, starting at strings 0, 8 and 16.
        // This match also keeps k * per_bucket inside string_starts. The strings must have been
        // read already, so an EXTSST ahead of its SST is compared with an empty table.
        if (buckets != (strings.size() + per_bucket - 1) / per_bucket)
            return "EXTSST has " + std::to_string(buckets) + " buckets for " + std::to_string(strings.size()) +
                   " strings";
        for (std::size_t k = 0; k < buckets; ++k) {
            const std::size_t start = string_starts[k * per_bucket];
            std::size_t record_start = 0;
            // Records are in ascending order, so the last match is the one that holds the string.
            // The distance counts the record header: the first string of an SST is 4 + 8 = 12
            // bytes into its record.
            for (const record &r : records)
                if (r.offset <= start)
                    record_start = r.offset;
            if (u32(b, 2 + 8 * k) != start || u16(b, 6 + 8 * k) != start - record_start)
                return "EXTSST bucket " + std::to_string(k) + " points at " + std::to_string(u32(b, 2 + 8 * k)) +
                       "+" + std::to_string(u16(b, 6 + 8 * k)) + ", not at its string (" + std::to_string(start) +
                       ", " + std::to_string(start - record_start) + " into its record)";
        }
        return {};
    }

    std::string cell_format(int ixfe, read_cell &cell)
    {
        if (ixfe < 0 || std::size_t(ixfe) >= xfs.size())
            return "cell format index " + std::to_string(ixfe) + " beyond the formats";
        // Style formats serve only as parents of cell formats, so a cell that names one is
        // refused. Otherwise the alignment and number format are copied into the cell, which needs
        // no link back to `xfs`.
        const xf &f = xfs[std::size_t(ixfe)];
        if (f.style)
            return "cell points at a style format";
        cell.horizontal = f.horizontal;
        cell.vertical = f.vertical;
        cell.number_format = f.format;
        return {};
    }

    std::string globals(std::size_t &sheet_offset, std::size_t &end)
    {
        std::size_t sheets = 0;
        // Record 0 is the workbook BOF, which xls_read has checked before calling this.
        std::size_t i = 1;
        for (; i < records.size() && records[i].type != END_OF_FILE; ++i) {
            const record &r = records[i];
            if (r.type == FONT) {
                ++fonts;
            } else if (r.type == XF) {
                if (r.body.size() != 20)
                    return "XF of wrong size";
                const uint16_t flags = u16(r.body, 4);
                const uint8_t align = uint8_t(r.body[6]);
                // The record's place among the XFs is the index that cells use. The upper 12 bits
                // of `flags` are the parent and bit 2 marks a style. An alignment byte of 0x21
                // gives horizontal 1 and vertical 2.
                xfs.push_back({u16(r.body, 0), u16(r.body, 2), flags >> 4, (flags & 4) != 0, align & 7,
                               (align >> 4) & 7});
            } else if (r.type == BOUNDSHEET) {
                if (r.body.size() < 8)
                    return "BOUNDSHEET8 too short";
                if (r.body[5] != 0)
                    return "the sheet is not a worksheet";
                const auto name = unicode_string(r.body, 6, true);
                if (!name)
                    return "BOUNDSHEET8 with a bad name";
                book.sheet_name = *name;
                sheet_offset = u32(r.body, 0);
                ++sheets;
            } else if (r.type == SST) {
                std::vector<std::string_view> parts{r.body};
                // Takes in the CONTINUE records that belong to the SST and moves the outer index
                // past them; a CONTINUE that the outer loop itself meets is therefore a stray one.
                while (i + 1 < records.size() && records[i + 1].type == CONTINUE)
                    parts.push_back(records[++i].body);
                if (auto e = read_shared_strings(parts, stream, strings, string_starts); !e.empty())
                    return e;
            } else if (r.type == EXTSST) {
                if (auto e = check_extsst(r.body); !e.empty())
                    return e;
            } else if (r.type == CONTINUE) {
                return "CONTINUE after no record that continues";
            }
        }
        if (i == records.size())
            return "globals without EOF";
        if (sheets != 1)
            return std::to_string(sheets) + " sheets instead of one";
        // Checked after the loop because a format may name a parent that is stored later. Font
        // numbers skip 4, so number 5 means the fifth font and needs at least five FONT records.
        for (const xf &f : xfs) {
            const int font = f.font < 4 ? f.font : f.font - 1; // there is no font 4
            if (f.font == 4 || font >= fonts)
                return "XF refers to a missing font";
            if (!f.style && (f.parent >= int(xfs.size()) || !xfs[std::size_t(f.parent)].style))
                return "cell XF whose parent is no style XF";
        }
        // Index of the globals' EOF record; the sheet is expected right after it.
        end = i;
        return {};
    }

    std::string add_cell(read_cell cell, int ixfe)
    {
        if (auto e = cell_format(ixfe, cell); !e.empty())
            return e;
        if (!book.cells.empty()) {
            const read_cell &last = book.cells.back();
            // Cells must come row by row with rising columns, and an equal position counts as
            // repeated. check_dimensions relies on this when it takes the row range from the first
            // and last cell.
            if (cell.row < last.row || (cell.row == last.row && cell.column <= last.column))
                return "cell " + std::to_string(cell.row) + "," + std::to_string(cell.column) +
                       " out of order or repeated";
        }
        if (cell.column > 255)
            return "column beyond IV";
        book.cells.push_back(std::move(cell));
        return {};
    }

    std::string sheet(std::size_t first)
    {
        const record &bof = records[first];
        if (bof.type != BOF || bof.body.size() < 16 || u16(bof.body, 0) != 0x0600 || u16(bof.body, 2) != 0x0010)
            return "the sheet does not start with a BIFF8 worksheet BOF";
        // Kept until the sheet's EOF, because the range can be checked only when all cells are
        // known.
        std::optional<std::string_view> dimensions;
        std::size_t i = first + 1;
        for (; i < records.size() && records[i].type != END_OF_FILE; ++i) {
            const record &r = records[i];
            const std::string_view b = r.body;
            std::string e;
            switch (r.type) {
            case DIMENSIONS:
                if (b.size() != 14 || dimensions)
                    return "bad or repeated DIMENSIONS";
                dimensions = b;
                break;
            case LABELSST:
                if (b.size() != 10)
                    return "LABELSST of wrong size";
                // The index must be checked before text_at is called with the string it selects.
                if (u32(b, 6) >= strings.size())
                    return "LABELSST beyond the shared strings";
                e = add_cell(text_at(u16(b, 0), u16(b, 2), strings[u32(b, 6)]), u16(b, 4));
                break;
            case LABEL: {
                const auto text = unicode_string(b, 6, false);
                if (!text)
                    return "LABEL with a bad string";
                e = add_cell(text_at(u16(b, 0), u16(b, 2), *text), u16(b, 4));
                break;
            }
            case NUMBER:
                if (b.size() != 14)
                    return "NUMBER of wrong size";
                e = add_cell(number_at(u16(b, 0), u16(b, 2), f64(b, 6)), u16(b, 4));
                break;
            case RK:
                if (b.size() != 10)
                    return "RK of wrong size";
                e = add_cell(number_at(u16(b, 0), u16(b, 2), rk_value(u32(b, 6))), u16(b, 4));
                break;
            case MULRK: {
                if (b.size() < 12 || (b.size() - 6) % 6 != 0)
                    return "MULRK of wrong size";
                const std::size_t n = (b.size() - 6) / 6;
                // The body is row, first column, n pairs of format and RK value, then the last
                // column, 6 + 6n bytes in all. Three values starting at column 2 take 24 bytes and
                // must name 4 as the last column.
                if (u16(b, b.size() - 2) != u16(b, 2) + n - 1)
                    return "MULRK whose last column does not match its count";
                for (std::size_t k = 0; k < n && e.empty(); ++k)
                    e = add_cell(number_at(u16(b, 0), int(u16(b, 2) + k), rk_value(u32(b, 6 + 6 * k))),
                                 u16(b, 4 + 6 * k));
                break;
            }
            // These cell kinds are refused by name, since the default branch would otherwise drop
            // them silently. The message shows the type in decimal, so BLANK appears as 513.
            case BLANK:
            case MULBLANK:
            case BOOLERR:
            case FORMULA:
            case RSTRING:
                return "a kind of cell that was never written: record " + std::to_string(r.type);
            case BOF:
                return "BOF inside the sheet";
            default:
                break;
            }
            if (!e.empty())
                return e;
        }
        if (i == records.size())
            return "sheet without EOF";
        // split() has already dropped zero padding after an EOF, so whatever is left here is a
        // real record.
        if (i + 1 != records.size())
            return "records after the sheet's EOF";
        if (!dimensions)
            return "no DIMENSIONS";
        return check_dimensions(*dimensions);
    }

    // Readers size the sheet by DIMENSIONS: the used range, last row and
    // column each plus one.
    std::string check_dimensions(std::string_view d) const
    {
        uint32_t first_row = 0, end_row = 0, first_col = 0, end_col = 0;
        if (!book.cells.empty()) {
            first_row = uint32_t(book.cells.front().row);
            end_row = uint32_t(book.cells.back().row) + 1;
            // Starts at the highest column add_cell allows, so the first cell can only lower or
            // match it. Without cells all four bounds stay 0.
            first_col = 255;
            for (const read_cell &c : book.cells) {
                first_col = std::min(first_col, uint32_t(c.column));
                end_col = std::max(end_col, uint32_t(c.column) + 1);
            }
        }
        // Cells at row 0, column 1 and row 2, column 0 need rows 0-3 and columns 0-2.
        if (u32(d, 0) != first_row || u32(d, 4) != end_row || u16(d, 8) != first_col || u16(d, 10) != end_col)
            return "DIMENSIONS " + std::to_string(u32(d, 0)) + "-" + std::to_string(u32(d, 4)) + " x " +
                   std::to_string(u16(d, 8)) + "-" + std::to_string(u16(d, 10)) + " for cells in " +
                   std::to_string(first_row) + "-" + std::to_string(end_row) + " x " + std::to_string(first_col) +
                   "-" + std::to_string(end_col);
        return {};
    }
};

} // namespace

std::string xls_read(std::string_view file, read_workbook &book)
{
    // Clears what an earlier call left behind. After an error the book may hold the cells read up
    // to that point.
    book = {};
    std::string stream;
    if (auto e = cfb_read_stream(file, u"Workbook", stream); !e.empty())
        return "compound file: " + e;
    // The initialisers follow the member order, with `book` sixth; a member added before it needs
    // its own entry here.
    reader r{{}, {}, {}, {}, {}, book};
    if (auto e = r.split(stream); !e.empty())
        return e;
    if (r.records.empty() || r.records[0].type != BOF || r.records[0].body.size() < 16 ||
        u16(r.records[0].body, 0) != 0x0600 || u16(r.records[0].body, 2) != 0x0005)
        return "the stream does not start with a BIFF8 workbook BOF";
    std::size_t sheet_offset = 0, globals_end = 0;
    if (auto e = r.globals(sheet_offset, globals_end); !e.empty())
        return e;
    // Only one sheet is allowed, so its BOF must directly follow the globals' EOF, and the offset
    // stored in BOUNDSHEET has to name that record's header.
    std::size_t first = globals_end + 1;
    if (first >= r.records.size() || r.records[first].offset != sheet_offset)
        return "the sheet's offset does not point at the record after the globals";
    return r.sheet(first);
}
