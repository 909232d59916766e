/*
 * Keeps a workbook's cells sorted by row, then column, while text and numbers are written in
 * whatever order they come. Both writers reject bad input before changing anything, then share one
 * lookup that finds the cell or inserts it. A text cell holds only an index into the workbook's
 * texts.
 */
#include "xls/xls_writer.h"

#include <algorithm>
#include <cmath>

namespace {

bool inside_sheet(int row, int column)
{
    return row >= 0 && row <= xls_last_row && column >= 0 && column <= xls_last_column;
}

bool before(const xls_cell &a, const xls_cell &b)
{
    return a.row != b.row ? a.row < b.row : a.column < b.column;
}

// Cells mostly arrive in sheet order, so the common case is an append.
xls_cell &cell_at(xls_workbook &book, int row, int column, bool &fresh)
{
    const xls_cell key{static_cast<uint16_t>(row), static_cast<uint16_t>(column), {}, false, {0}};
    auto &cells = book.cells;
    fresh = true;
    if (cells.empty() || before(cells.back(), key))
        return cells.emplace_back(key);
    auto at = std::lower_bound(cells.begin(), cells.end(), key, before);
    // The last cell is not before the key here, so the search cannot end at cells.end(). With
    // cells (0,0) and (2,1), key (1,5) stops at (2,1) and goes in before it.
    if (!before(key, *at)) {
        fresh = false;
        return *at;
    }
    return *cells.insert(at, key);
}

} // namespace

bool xls_write_text(xls_workbook &book, int row, int column, std::u16string_view text, xls_format format)
{
    // Must precede the lookup, whose 16-bit casts would turn row 65536 into row 0.
    if (!inside_sheet(row, column) || text.size() > xls_max_text)
        return false;
    bool fresh;
    xls_cell &cell = cell_at(book, row, column, fresh);
    cell.format = format;
    if (!fresh && cell.is_text) {
        book.texts[cell.text] = text; // reuse the slot of the text it replaces
        return true;
    }
    cell.is_text = true;
    cell.text = static_cast<uint32_t>(book.texts.size());
    book.texts.emplace_back(text);
    return true;
}

bool xls_write_number(xls_workbook &book, int row, int column, double value, xls_format format)
{
    if (!inside_sheet(row, column) || !std::isfinite(value))
        return false;
    bool fresh;
    xls_cell &cell = cell_at(book, row, column, fresh);
    cell.format = format;
    cell.is_text = false;
    cell.number = value;
    return true;
}
