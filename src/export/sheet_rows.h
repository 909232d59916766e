#pragma once
// Save's rules, the same for every file format: the header, which lines are
// records, the number rules for their fields, and the refusals. The rows
// view the text, which must outlive them.
#include "com/instrument.h"
#include "export/save_failure.h"
#include "xls/big_block_allocator.h"

#include <QString>
#include <QStringView>

#include <array>
#include <climits>
#include <iosfwd>
#include <variant>
#include <vector>

// A cell holds at most this many UTF-16 code units in every format.
inline constexpr qsizetype cell_text_limit = 32767;
inline constexpr int no_row_limit = INT_MAX;

// The values of one record, in the order of the profile's columns.
using record_numbers = std::array<double, record_columns>;

struct sheet_rows {
    QStringView text;  // the whole text, for formats that keep its own digits (record_fields)
    QStringView titles[record_columns];
    // The records' lines in the text, in order, counted from 0: row 0 is the
    // title line.
    std::vector<int, big_block_allocator<int>> record_rows;
    // The values of each of them, for the formats that write values; empty
    // for one that writes the digits as typed, whose Save then leaves
    // megabytes of fresh memory untouched.
    std::vector<record_numbers, big_block_allocator<record_numbers>> numbers;
    qsizetype lines_without_row = 0;  // lines after the title line, not blank, that are no record
};

// What the rules make of one line after the title line. The fields view the
// line.
struct line_cells {
    enum kind_t { no_row, record, unreadable } kind = no_row;
    int field_count = 1;     // the pieces the line's commas cut it into
    int bad_column = -1;     // of an unreadable line: the first field its rule refuses
    bool read[record_columns] = {};      // which fields read as numbers
    double values[record_columns] = {};  // of the fields that read
    QStringView fields[record_columns];  // of a line of a record's fields
};
line_cells cells_of_line(QStringView line);

// The fields of a line with as many as a record has, as typed; false for
// any other line, and then `fields` stay as they were.
bool record_fields(QStringView line, QStringView (&fields)[record_columns]);

// A line of white space only: an empty row, and nothing amiss.
bool blank_line(QStringView line);

// The column titles that a first line of a record's fields gives, without
// the line's own carriage return; false for any other first line, which
// leaves row 1 the profile's titles.
bool titles_of_line(QStringView line, QStringView (&titles)[record_columns]);

// The rows of a non-empty `text`, or why there are none, after echoing to
// `out` the whole text, the first line's fields and the remaining lines.
// `row_limit` is the format's number of rows, header included;
// `keep_numbers` whether the records' values are kept. Line numbers in
// failures count from 1, as the text area shows the lines.
std::variant<sheet_rows, save_failure> rows_from_text(const QString &text, std::ostream &out, int row_limit,
                                                      bool keep_numbers);
