// The Workbook stream: the globals substream, then the one worksheet's
// substream. Record layouts follow [MS-XLS]; the set of records is one that
// Excel and the other spreadsheet programs have long accepted without repair.
#include "export/cfb_writer.h"
#include "export/le_bytes.h"
#include "export/xls_writer.h"

#include <algorithm>
#include <unordered_map>

namespace {

enum record_id : uint16_t {
    rt_eof = 0x000A,
    rt_header = 0x0014,
    rt_footer = 0x0015,
    rt_selection = 0x001D,
    rt_date1904 = 0x0022,
    rt_left_margin = 0x0026,
    rt_right_margin = 0x0027,
    rt_top_margin = 0x0028,
    rt_bottom_margin = 0x0029,
    rt_print_headers = 0x002A,
    rt_print_gridlines = 0x002B,
    rt_font = 0x0031,
    rt_continue = 0x003C,
    rt_window1 = 0x003D,
    rt_codepage = 0x0042,
    rt_defcolwidth = 0x0055,
    rt_guts = 0x0080,
    rt_wsbool = 0x0081,
    rt_gridset = 0x0082,
    rt_hcenter = 0x0083,
    rt_vcenter = 0x0084,
    rt_boundsheet = 0x0085,
    rt_country = 0x008C,
    rt_hideobj = 0x008D,
    rt_palette = 0x0092,
    rt_setup = 0x00A1,
    rt_sst = 0x00FC,
    rt_extsst = 0x00FF,
    rt_labelsst = 0x00FD,
    rt_dimensions = 0x0200,
    rt_number = 0x0203,
    rt_default_row_height = 0x0225,
    rt_window2 = 0x023E,
    rt_style = 0x0293,
    rt_xf = 0x00E0,
    rt_bof = 0x0809,
};

// Longer record bodies are not read by Excel; the SST goes on in CONTINUE records.
constexpr std::size_t max_body = 8224;
// Sixteen XFs come first in every workbook: Normal, fourteen outline styles
// and the default cell format. Our own cell formats follow them.
constexpr uint16_t first_cell_xf = 16;

std::size_t begin_record(std::string &out, uint16_t id)
{
    put_u16(out, id);
    put_u16(out, 0); // patched by end_record
    return out.size();
}

void end_record(std::string &out, std::size_t body)
{
    patch_u16(out, body - 2, static_cast<uint16_t>(out.size() - body));
}

void put_record_u16(std::string &out, uint16_t id, uint16_t value)
{
    put_u16(out, id);
    put_u16(out, 2);
    put_u16(out, value);
}

void put_empty_record(std::string &out, uint16_t id)
{
    put_u16(out, id);
    put_u16(out, 0);
}

void put_record_f64(std::string &out, uint16_t id, double value)
{
    put_u16(out, id);
    put_u16(out, 8);
    put_f64(out, value);
}

// Text is stored one byte a character when no character needs more
// ("compressed"), else as UTF-16LE; readers take both.
bool needs_two_bytes(std::u16string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 0xFF; });
}

void put_chars(std::string &out, std::u16string_view text, bool two_bytes)
{
    for (char16_t c : text) {
        if (two_bytes)
            put_u16(out, c);
        else
            put_u8(out, static_cast<uint8_t>(c));
    }
}

void put_short_string(std::string &out, std::u16string_view text)
{
    const bool wide = needs_two_bytes(text);
    put_u8(out, static_cast<uint8_t>(text.size()));
    put_u8(out, wide ? 1 : 0);
    put_chars(out, text, wide);
}

void put_bof(std::string &out, uint16_t substream)
{
    const std::size_t body = begin_record(out, rt_bof);
    put_u16(out, 0x0600); // BIFF8
    put_u16(out, substream);
    put_u16(out, 3515);   // build identifier of the application version claimed below
    put_u16(out, 0x07CC); // build year as BIFF8 requires
    put_u32(out, 0x0009); // fWin, fWinAny: written on Windows, and saved only there
    put_u32(out, 0x0006); // lowest BIFF version able to read everything: 8
    end_record(out, body);
}

void put_window1(std::string &out)
{
    const std::size_t body = begin_record(out, rt_window1);
    put_u16(out, 0);     // left, in twips
    put_u16(out, 0);     // top
    put_u16(out, 15360); // width
    put_u16(out, 9600);  // height
    put_u16(out, 0x0038); // horizontal and vertical scroll bars, sheet tabs shown
    put_u16(out, 0);     // active sheet
    put_u16(out, 0);     // first visible tab
    put_u16(out, 1);     // selected sheets
    put_u16(out, 600);   // tab bar takes 60% of the horizontal scroll bar's width
    end_record(out, body);
}

void put_font(std::string &out)
{
    const std::size_t body = begin_record(out, rt_font);
    put_u16(out, 200);    // 10 points, in twips
    put_u16(out, 0);      // not italic, struck out, outlined or shadowed
    put_u16(out, 0x7FFF); // the window text colour
    put_u16(out, 400);    // normal weight
    put_u16(out, 0);      // neither super- nor subscript
    put_u8(out, 0);       // not underlined
    put_u8(out, 0);       // font family not specified
    put_u8(out, 0);       // character set: ANSI
    put_u8(out, 0);
    put_short_string(out, u"Arial");
    end_record(out, body);
}

constexpr uint16_t style_xf_flags = 0xFFF5;   // locked, style XF, no parent (0xFFF)
constexpr uint16_t cell_xf_of_normal = 0x0001; // locked, cell XF, parent XF 0 (Normal)
constexpr uint8_t alignment_used = 0x10;
// For a style XF a set bit excludes that group from the style: the outline
// styles carry only a font.
constexpr uint8_t only_font_in_style = 0xF4;

uint8_t alignment_byte(xls_format f)
{
    return static_cast<uint8_t>(static_cast<uint8_t>(f.horizontal) | static_cast<uint8_t>(f.vertical) << 4);
}

void put_xf(std::string &out, uint16_t flags, uint8_t alignment, uint8_t used)
{
    const std::size_t body = begin_record(out, rt_xf);
    put_u16(out, 0); // font 0
    put_u16(out, 0); // number format 0: General
    put_u16(out, flags);
    put_u8(out, alignment);
    put_u8(out, 0);  // text not rotated
    put_u8(out, 0);  // no indent, no shrinking, reading order from the context
    put_u8(out, used);
    put_u32(out, 0); // no borders
    put_u32(out, 0); // no diagonal border, no fill pattern
    put_u16(out, 64 | 65 << 7); // fill colours: the system's foreground and background
    end_record(out, body);
}

void put_xfs(std::string &out, const std::vector<xls_format> &formats)
{
    const uint8_t general_bottom = alignment_byte({});
    put_xf(out, style_xf_flags, general_bottom, 0);
    for (int outline = 1; outline <= 14; ++outline)
        put_xf(out, style_xf_flags, general_bottom, only_font_in_style);
    put_xf(out, cell_xf_of_normal, general_bottom, 0);
    for (xls_format f : formats)
        put_xf(out, cell_xf_of_normal, alignment_byte(f), alignment_used);
}

void put_normal_style(std::string &out)
{
    const std::size_t body = begin_record(out, rt_style);
    put_u16(out, 0x8000); // built-in style, on XF 0
    put_u8(out, 0);       // built-in style 0: Normal
    put_u8(out, 0xFF);    // not an outline level
    end_record(out, body);
}

// The default colour table: colours 8 to 63.
void put_palette(std::string &out)
{
    static const uint32_t rgb[56] = {
        0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
        0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
        0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
        0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
        0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
        0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
        0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
    };
    const std::size_t body = begin_record(out, rt_palette);
    put_u16(out, 56);
    for (uint32_t c : rgb) {
        put_u8(out, static_cast<uint8_t>(c >> 16));
        put_u8(out, static_cast<uint8_t>(c >> 8));
        put_u8(out, static_cast<uint8_t>(c));
        put_u8(out, 0);
    }
    end_record(out, body);
}

// Returns where the sheet's stream offset goes, to be patched later.
std::size_t put_boundsheet(std::string &out, std::u16string_view name)
{
    const std::size_t body = begin_record(out, rt_boundsheet);
    put_u32(out, 0);
    put_u8(out, 0); // visible
    put_u8(out, 0); // worksheet
    put_short_string(out, name);
    end_record(out, body);
    return body;
}

void put_country(std::string &out)
{
    const std::size_t body = begin_record(out, rt_country);
    put_u16(out, 1); // United States: what the program's own files were made with
    put_u16(out, 1);
    end_record(out, body);
}

// The shared strings and the index into them (EXTSST) that Excel uses to find
// a string without reading the ones before it.
struct string_table {
    std::vector<std::u16string_view> strings;
    uint32_t references = 0;
};

struct bucket_start {
    uint32_t stream_position;
    uint16_t record_offset;
};

bool pair_at(std::u16string_view s, std::size_t i)
{
    return i + 1 < s.size() && s[i] >= 0xD800 && s[i] <= 0xDBFF && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF;
}

// How many of at most `limit` code units from `from` on end at a character
// boundary: readers decode each record's part of a string on its own, so a
// surrogate pair is never split between records.
std::size_t whole_characters(std::u16string_view s, std::size_t from, std::size_t limit)
{
    std::size_t n = std::min(limit, s.size() - from);
    if (n > 0 && pair_at(s, from + n - 1))
        --n;
    return n;
}

uint16_t strings_per_bucket(std::size_t unique)
{
    // EXTSST holds at most 128 buckets of at least 8 strings each.
    return static_cast<uint16_t>(std::max<std::size_t>(8, (unique + 127) / 128));
}

std::vector<bucket_start> put_sst(std::string &out, const string_table &table)
{
    std::vector<bucket_start> buckets;
    const uint16_t per_bucket = strings_per_bucket(table.strings.size());
    std::size_t body = begin_record(out, rt_sst);
    put_u32(out, table.references);
    put_u32(out, static_cast<uint32_t>(table.strings.size()));
    auto room = [&] { return max_body - (out.size() - body); };
    auto next_record = [&] {
        end_record(out, body);
        body = begin_record(out, rt_continue);
    };
    for (std::size_t i = 0; i < table.strings.size(); ++i) {
        const std::u16string_view s = table.strings[i];
        const bool wide = needs_two_bytes(s);
        const std::size_t unit = wide ? 2 : 1;
        // A string's header and its first character are never split.
        const std::size_t first_character = s.empty() ? 0 : pair_at(s, 0) ? 2 : 1;
        if (room() < 3 + first_character * unit)
            next_record();
        if (i % per_bucket == 0)
            // The globals come first in the stream: positions in them are stream positions.
            buckets.push_back({static_cast<uint32_t>(out.size()), static_cast<uint16_t>(out.size() - body + 4)});
        put_u16(out, static_cast<uint16_t>(s.size()));
        put_u8(out, wide ? 1 : 0);
        for (std::size_t done = 0; done < s.size();) {
            std::size_t n = whole_characters(s, done, room() / unit);
            if (n == 0) {
                // The rest goes on in a CONTINUE record, which repeats the
                // string's option byte before the characters.
                next_record();
                put_u8(out, wide ? 1 : 0);
                n = whole_characters(s, done, room() / unit);
            }
            put_chars(out, s.substr(done, n), wide);
            done += n;
        }
    }
    end_record(out, body);
    return buckets;
}

void put_extsst(std::string &out, std::size_t unique, const std::vector<bucket_start> &buckets)
{
    const std::size_t body = begin_record(out, rt_extsst);
    put_u16(out, strings_per_bucket(unique));
    for (bucket_start b : buckets) {
        put_u32(out, b.stream_position);
        put_u16(out, b.record_offset);
        put_u16(out, 0);
    }
    end_record(out, body);
}

void put_setup(std::string &out)
{
    const std::size_t body = begin_record(out, rt_setup);
    put_u16(out, 9);   // A4
    put_u16(out, 100); // scale, %
    put_u16(out, 1);   // first page number
    put_u16(out, 1);   // fit to 1 page wide
    put_u16(out, 1);   // and 1 page tall (unused: fit to page is off)
    put_u16(out, 0x0006); // portrait; printer settings not initialised: the printer's own apply
    put_u16(out, 600); // resolution, dpi
    put_u16(out, 600);
    put_f64(out, 0.5); // header margin, inches
    put_f64(out, 0.5); // footer margin
    put_u16(out, 1);   // copies
    end_record(out, body);
}

void put_guts(std::string &out)
{
    const std::size_t body = begin_record(out, rt_guts);
    out.append(8, '\0'); // no outline: no gutters, no levels
    end_record(out, body);
}

void put_default_row_height(std::string &out)
{
    const std::size_t body = begin_record(out, rt_default_row_height);
    put_u16(out, 0);
    put_u16(out, 255); // 12.75 points, in twips: fits the 10-point default font
    end_record(out, body);
}

void put_dimensions(std::string &out, const std::vector<xls_cell> &cells)
{
    uint32_t first_row = 0, end_row = 0;
    uint16_t first_col = 0, end_col = 0;
    if (!cells.empty()) {
        first_row = cells.front().row;
        end_row = cells.back().row + 1u;
        first_col = xls_last_column;
        for (const xls_cell &c : cells) {
            first_col = std::min(first_col, c.column);
            end_col = std::max<uint16_t>(end_col, c.column + 1);
        }
    }
    const std::size_t body = begin_record(out, rt_dimensions);
    put_u32(out, first_row);
    put_u32(out, end_row);
    put_u16(out, first_col);
    put_u16(out, end_col);
    put_u16(out, 0);
    end_record(out, body);
}

void put_window2(std::string &out)
{
    const std::size_t body = begin_record(out, rt_window2);
    // Gridlines, headers and zeros shown, default gridline colour, outline
    // symbols, sheet selected and shown in normal view.
    put_u16(out, 0x06B6);
    put_u16(out, 0);  // top row shown
    put_u16(out, 0);  // left column shown
    put_u16(out, 64); // gridline colour: the system's foreground
    put_u16(out, 0);
    put_u16(out, 0);  // zooms: the defaults
    put_u16(out, 0);
    put_u16(out, 0);
    put_u16(out, 0);
    end_record(out, body);
}

void put_selection(std::string &out)
{
    const std::size_t body = begin_record(out, rt_selection);
    put_u8(out, 3);  // the top-left pane, the only one of an unsplit window
    put_u16(out, 0); // active cell A1
    put_u16(out, 0);
    put_u16(out, 0); // which of the ranges below holds it
    put_u16(out, 1); // one range: A1:A1
    put_u16(out, 0);
    put_u16(out, 0);
    put_u8(out, 0);
    put_u8(out, 0);
    end_record(out, body);
}

// What the cells need from the globals: their formats and strings.
struct sheet_needs {
    std::vector<xls_format> formats; // XF first_cell_xf + i
    string_table strings;
    std::vector<uint32_t> string_of_text; // per xls_workbook::texts entry
};

sheet_needs gather(const xls_workbook &book)
{
    sheet_needs needs;
    needs.string_of_text.assign(book.texts.size(), 0);
    std::unordered_map<std::u16string_view, uint32_t> seen;
    for (const xls_cell &c : book.cells) {
        if (std::find(needs.formats.begin(), needs.formats.end(), c.format) == needs.formats.end())
            needs.formats.push_back(c.format);
        if (!c.is_text)
            continue;
        const std::u16string_view s = book.texts[c.text];
        auto [at, added] = seen.try_emplace(s, static_cast<uint32_t>(needs.strings.strings.size()));
        if (added)
            needs.strings.strings.push_back(s);
        needs.string_of_text[c.text] = at->second;
        ++needs.strings.references;
    }
    return needs;
}

void put_globals(std::string &out, const xls_workbook &book, const sheet_needs &needs, std::size_t &sheet_offset_at)
{
    put_bof(out, 0x0005);
    put_record_u16(out, rt_codepage, 1200); // UTF-16
    put_window1(out);
    put_record_u16(out, rt_hideobj, 0);   // show all objects
    put_record_u16(out, rt_date1904, 0);  // dates count from 1900
    // Four fonts: index 4 is never used by Excel, so a fifth would be index 5.
    for (int i = 0; i < 4; ++i)
        put_font(out);
    put_xfs(out, needs.formats);
    put_normal_style(out);
    put_palette(out);
    sheet_offset_at = put_boundsheet(out, book.sheet_name);
    put_country(out);
    const auto buckets = put_sst(out, needs.strings);
    put_extsst(out, needs.strings.strings.size(), buckets);
    put_empty_record(out, rt_eof);
}

// The sheet's records before its cells.
std::string sheet_head(const xls_workbook &book)
{
    std::string out;
    put_bof(out, 0x0010);
    put_record_u16(out, rt_print_headers, 0);
    put_record_u16(out, rt_print_gridlines, 0);
    put_record_u16(out, rt_gridset, 1);
    put_guts(out);
    put_default_row_height(out);
    // Automatic page breaks shown, summary rows below and columns right of
    // their details, outline symbols shown.
    put_record_u16(out, rt_wsbool, 0x04C1);
    put_empty_record(out, rt_header);
    put_empty_record(out, rt_footer);
    put_record_u16(out, rt_hcenter, 0);
    put_record_u16(out, rt_vcenter, 0);
    put_record_f64(out, rt_left_margin, 0.75);
    put_record_f64(out, rt_right_margin, 0.75);
    put_record_f64(out, rt_top_margin, 1.0);
    put_record_f64(out, rt_bottom_margin, 1.0);
    put_setup(out);
    put_record_u16(out, rt_defcolwidth, 8);
    put_dimensions(out, book.cells);
    return out;
}

// The sheet's records after its cells.
std::string sheet_tail()
{
    std::string out;
    put_window2(out);
    put_selection(out);
    put_empty_record(out, rt_eof);
    return out;
}

constexpr std::size_t number_record_size = 4 + 14;
constexpr std::size_t labelsst_record_size = 4 + 10;

void put_cell(std::string &out, const xls_cell &c, uint16_t xf, const sheet_needs &needs)
{
    put_u16(out, c.is_text ? rt_labelsst : rt_number);
    put_u16(out, static_cast<uint16_t>((c.is_text ? labelsst_record_size : number_record_size) - 4));
    put_u16(out, c.row);
    put_u16(out, c.column);
    put_u16(out, xf);
    if (c.is_text)
        put_u32(out, needs.string_of_text[c.text]);
    else
        put_f64(out, c.number);
}

// Hands on the cell records a buffer at a time.
bool put_cells(const xls_workbook &book, const sheet_needs &needs, const xls_sink &sink)
{
    constexpr std::size_t buffer_size = 65536;
    std::string buffer;
    buffer.reserve(buffer_size + number_record_size);
    for (const xls_cell &c : book.cells) {
        const auto format = std::find(needs.formats.begin(), needs.formats.end(), c.format);
        put_cell(buffer, c, static_cast<uint16_t>(first_cell_xf + (format - needs.formats.begin())), needs);
        if (buffer.size() >= buffer_size) {
            if (!sink(buffer))
                return false;
            buffer.clear();
        }
    }
    return sink(buffer);
}

} // namespace

bool xls_write_file(const xls_workbook &book, const xls_sink &sink)
{
    const sheet_needs needs = gather(book);
    std::string globals;
    std::size_t sheet_offset_at;
    put_globals(globals, book, needs, sheet_offset_at);
    patch_u32(globals, sheet_offset_at, static_cast<uint32_t>(globals.size()));
    const std::string head = sheet_head(book), tail = sheet_tail();

    std::size_t cell_bytes = 0;
    for (const xls_cell &c : book.cells)
        cell_bytes += c.is_text ? labelsst_record_size : number_record_size;
    const std::size_t stream_size = globals.size() + head.size() + cell_bytes + tail.size();
    // Zero bytes after the last EOF are read past by every reader, and keep
    // the stream out of the compound file's mini stream.
    const std::string padding(stream_size < 4096 ? 4096 - stream_size : 0, '\0');
    const cfb_frame frame = cfb_frame_one_stream(u"Workbook", stream_size + padding.size());

    return sink(frame.head) && sink(globals) && sink(head) && put_cells(book, needs, sink) && sink(tail) &&
           sink(padding) && sink(frame.tail);
}
