// The workbook globals: window, fonts, cell formats, styles, colours, the
// sheet's entry and the shared strings.
#include "xls/xls_records.h"

namespace biff {
namespace {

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
    // United States for both the application's and the system's country: the
    // program knows no setting of the user's that would say otherwise.
    put_u16(out, 1);
    put_u16(out, 1);
    end_record(out, body);
}

// Where EXTSST finds a string.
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

} // namespace

std::string globals_substream(const xls_workbook &book, const sheet_needs &needs, std::size_t &sheet_offset_at)
{
    std::string out;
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
    return out;
}

} // namespace biff
