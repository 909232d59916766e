// The worksheet: page and window settings around the cell records.
#include "xls/xls_records.h"

namespace biff {
namespace {

constexpr std::size_t number_record_size = 4 + 14;
constexpr std::size_t labelsst_record_size = 4 + 10;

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

void put_dimensions(std::string &out, const xls_cells &cells, const xls_number_rows &rows)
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
    const uint16_t columns = static_cast<uint16_t>(rows.column_formats.size());
    if (rows.count && columns) {
        double numbers[xls_last_column + 1];
        if (cells.empty())
            first_row = static_cast<uint32_t>(rows.row(0, numbers));
        end_row = static_cast<uint32_t>(rows.row(rows.count - 1, numbers)) + 1u;
        first_col = 0;
        end_col = std::max(end_col, columns);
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

// Assembled whole and appended at once: this runs for every cell.
void put_cell(std::string &out, const xls_cell &c, uint16_t xf, const sheet_needs &needs)
{
    const std::size_t size = c.is_text ? labelsst_record_size : number_record_size;
    char record[number_record_size];
    store_u16(record, c.is_text ? rt_labelsst : rt_number);
    store_u16(record + 2, static_cast<uint16_t>(size - 4));
    store_u16(record + 4, c.row);
    store_u16(record + 6, c.column);
    store_u16(record + 8, xf);
    if (c.is_text)
        store_u32(record + 10, needs.string_of_text[c.text]);
    else
        store_f64(record + 10, c.number);
    out.append(record, size);
}

} // namespace

// The sheet's records before its cells.
std::string sheet_head(const xls_workbook &book, const xls_number_rows &rows)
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
    put_dimensions(out, book.cells, rows);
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

namespace {

uint16_t xf_of(const sheet_needs &needs, xls_format format)
{
    const auto at = std::find(needs.formats.begin(), needs.formats.end(), format);
    return static_cast<uint16_t>(first_cell_xf + (at - needs.formats.begin()));
}

} // namespace

// Hands on the cell records a buffer at a time: the book's cells, then the
// rows of numbers, each row's records assembled in place.
bool put_cells(const xls_workbook &book, const xls_number_rows &rows, const sheet_needs &needs, const xls_sink &sink)
{
    constexpr std::size_t buffer_size = 65536;
    const std::size_t columns = rows.column_formats.size();
    std::string buffer;
    buffer.reserve(buffer_size + number_record_size * std::max<std::size_t>(columns, 1));
    const auto hand_on_when_full = [&] {
        if (buffer.size() < buffer_size)
            return true;
        const bool taken = sink(buffer);
        buffer.clear();
        return taken;
    };
    for (const xls_cell &c : book.cells) {
        put_cell(buffer, c, xf_of(needs, c.format), needs);
        if (!hand_on_when_full())
            return false;
    }
    uint16_t xfs[xls_last_column + 1];
    for (std::size_t column = 0; column < columns; ++column)
        xfs[column] = xf_of(needs, rows.column_formats[column]);
    double numbers[xls_last_column + 1];
    char record[number_record_size];
    store_u16(record, rt_number);
    store_u16(record + 2, number_record_size - 4);
    for (std::size_t i = 0; i < rows.count; ++i) {
        store_u16(record + 4, static_cast<uint16_t>(rows.row(i, numbers)));
        for (std::size_t column = 0; column < columns; ++column) {
            store_u16(record + 6, static_cast<uint16_t>(column));
            store_u16(record + 8, xfs[column]);
            store_f64(record + 10, numbers[column]);
            buffer.append(record, number_record_size);
        }
        if (!hand_on_when_full())
            return false;
    }
    return sink(buffer);
}

std::size_t cell_records_size(const xls_cells &cells, const xls_number_rows &rows)
{
    std::size_t size = rows.count * rows.column_formats.size() * number_record_size;
    for (const xls_cell &c : cells)
        size += c.is_text ? labelsst_record_size : number_record_size;
    return size;
}

} // namespace biff
