#pragma once
// The BIFF8 record layer shared by the parts of the Workbook stream. Record
// layouts follow [MS-XLS]; the set of records written is one that Excel and
// the other spreadsheet programs have long opened without a repair prompt.
#include "xls/le_bytes.h"
#include "xls/xls_writer.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace biff {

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
inline constexpr std::size_t max_body = 8224;
// Sixteen XFs come first in every workbook: Normal, fourteen outline styles
// and the default cell format. Our own cell formats follow them.
inline constexpr uint16_t first_cell_xf = 16;

inline std::size_t begin_record(std::string &out, uint16_t id)
{
    put_u16(out, id);
    put_u16(out, 0); // patched by end_record
    return out.size();
}

inline void end_record(std::string &out, std::size_t body)
{
    patch_u16(out, body - 2, static_cast<uint16_t>(out.size() - body));
}

inline void put_record_u16(std::string &out, uint16_t id, uint16_t value)
{
    put_u16(out, id);
    put_u16(out, 2);
    put_u16(out, value);
}

inline void put_empty_record(std::string &out, uint16_t id)
{
    put_u16(out, id);
    put_u16(out, 0);
}

inline void put_record_f64(std::string &out, uint16_t id, double value)
{
    put_u16(out, id);
    put_u16(out, 8);
    put_f64(out, value);
}

// Text is stored one byte a character when no character needs more
// ("compressed"), else as UTF-16LE; readers take both.
inline bool needs_two_bytes(std::u16string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 0xFF; });
}

inline void put_chars(std::string &out, std::u16string_view text, bool two_bytes)
{
    for (char16_t c : text) {
        if (two_bytes)
            put_u16(out, c);
        else
            put_u8(out, static_cast<uint8_t>(c));
    }
}

inline void put_short_string(std::string &out, std::u16string_view text)
{
    const bool wide = needs_two_bytes(text);
    put_u8(out, static_cast<uint8_t>(text.size()));
    put_u8(out, wide ? 1 : 0);
    put_chars(out, text, wide);
}

inline void put_bof(std::string &out, uint16_t substream)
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

// The shared strings and the index into them (EXTSST) that Excel uses to find
// a string without reading the ones before it.
struct string_table {
    std::vector<std::u16string_view> strings;
    uint32_t references = 0;
};

// What the cells need from the globals: their formats and strings.
struct sheet_needs {
    std::vector<xls_format> formats; // XF first_cell_xf + i
    string_table strings;
    std::vector<uint32_t> string_of_text; // per xls_workbook::texts entry
};

// The globals substream; `sheet_offset_at` is where the sheet's position in
// the stream is to be written once known.
std::string globals_substream(const xls_workbook &book, const sheet_needs &needs, std::size_t &sheet_offset_at);

// The sheet substream: its records before the cells, the cells a buffer at a
// time, its records after the cells, and the cells' size in bytes.
std::string sheet_head(const xls_workbook &book, const xls_number_rows &rows);
bool put_cells(const xls_workbook &book, const xls_number_rows &rows, const sheet_needs &needs, const xls_sink &sink);
std::string sheet_tail();
std::size_t cell_records_size(const xls_cells &cells, const xls_number_rows &rows);

} // namespace biff
