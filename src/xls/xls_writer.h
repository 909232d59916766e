#pragma once
// Excel 97-2003 workbooks (BIFF8 in a compound file) with one worksheet of
// text and number cells. Knows nothing of where the cells come from.
#include "xls/big_block_allocator.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class xls_halign : uint8_t { general = 0, left = 1, centre = 2, right = 3 };
enum class xls_valign : uint8_t { top = 0, centre = 1, bottom = 2 };

// A cell format is its alignment alone: number format General, the default
// font, no borders and no fill. It belongs to no workbook.
struct xls_format {
    xls_halign horizontal = xls_halign::general;
    xls_valign vertical = xls_valign::bottom;
    friend bool operator==(xls_format, xls_format) = default;
};

// What one worksheet of the format can hold.
inline constexpr int xls_last_row = 65535;
inline constexpr int xls_last_column = 255;
inline constexpr std::size_t xls_max_text = 32767; // UTF-16 code units

// 16 bytes: a sheet holds up to millions of cells.
struct xls_cell {
    uint16_t row;
    uint16_t column;
    xls_format format;
    bool is_text;
    union {
        double number;
        uint32_t text; // index into xls_workbook::texts
    };
};

using xls_cells = std::vector<xls_cell, big_block_allocator<xls_cell>>;

struct xls_workbook {
    // 1 to 31 characters, none of : \ / ? * [ ]
    std::u16string sheet_name;
    // In row order, then column order; one entry per cell.
    xls_cells cells;
    std::vector<std::u16string> texts;
};

// Writes into the cell at row, column, replacing whatever an earlier write put
// there. Refuses, leaving the workbook as it was, a cell outside the sheet, a
// text longer than xls_max_text and a number that is not finite.
bool xls_write_text(xls_workbook &book, int row, int column, std::u16string_view text, xls_format format);
bool xls_write_number(xls_workbook &book, int row, int column, double value, xls_format format);

// Takes the file's bytes in order, a piece at a time; false stops the writing.
using xls_sink = std::function<bool(std::string_view bytes)>;

// Whole rows of numbers below the book's last cell, one number in each of the
// first columns (at most xls_last_column + 1), each column in a format of its own; taken from the caller
// row by row while the file is written, never held as cells.
struct xls_number_rows {
    std::vector<xls_format> column_formats;
    std::size_t count = 0;
    // Row i (0 to count - 1) of them: its sheet row, ascending and at most
    // xls_last_row, and its finite numbers, one for each column.
    std::function<int(std::size_t i, double *numbers)> row;
};

// Hands the whole .xls file to `sink` without holding it in memory: a sheet
// of 65,536 rows makes a file of megabytes. False when the sink refused.
bool xls_write_file(const xls_workbook &book, const xls_sink &sink);
bool xls_write_file(const xls_workbook &book, const xls_number_rows &rows, const xls_sink &sink);
