#pragma once
// Save's rules, the same for every file format: the header, which lines are
// records, the number rules for their fields, and the refusals. The rows
// view the text, which must outlive them.
#include "export/save_failure.h"
#include "xls/big_block_allocator.h"

#include <QString>
#include <QStringView>

#include <climits>
#include <iosfwd>
#include <variant>
#include <vector>

// A cell holds at most this many UTF-16 code units in every format.
inline constexpr qsizetype cell_text_limit = 32767;
inline constexpr int no_row_limit = INT_MAX;

// 32 bytes: a full sheet's records then fill one 2 MB page.
struct record_row {
    double values[3];  // record number, height, distance
    int row;           // the line's number in the text, counted from 0: row 0 is the title line
};

struct sheet_rows {
    QStringView text;  // the whole text, for formats that keep its own digits (record_fields)
    QStringView titles[3];
    std::vector<record_row, big_block_allocator<record_row>> records;  // in the order of their rows
    qsizetype lines_without_row = 0;  // lines after the title line, not blank, that are no record
};

// What the rules make of one line after the title line. The fields view the
// line.
struct line_cells {
    enum kind_t { no_row, record, unreadable } kind = no_row;
    int field_count = 1;     // the pieces the line's commas cut it into
    int bad_column = -1;     // of an unreadable line: the first field its rule refuses
    bool read[3] = {};       // which fields read as numbers
    double values[3] = {};   // of the fields that read
    QStringView fields[3];   // of a line of three fields
};
line_cells cells_of_line(QStringView line);

// The three fields of a line of three, as typed; false for any other line.
bool record_fields(QStringView line, QStringView (&fields)[3]);

// A line of white space only: an empty row, and nothing amiss.
bool blank_line(QStringView line);

// Row 1's titles when the first line does not give three.
inline constexpr QStringView default_titles[3] = {u"Number", u"Height(m)", u"Distance(m)"};

// The column titles that a first line of three fields gives, without the
// line's own carriage return; false for any other first line.
bool titles_of_line(QStringView line, QStringView (&titles)[3]);

// The rows of a non-empty `text`, or why there are none, after echoing to
// `out` the whole text, the first line's fields and the remaining lines.
// `row_limit` is the format's number of rows, header included. Line numbers
// in failures count from 1, as the text area shows the lines.
std::variant<sheet_rows, save_failure> rows_from_text(const QString &text, std::ostream &out, int row_limit);
