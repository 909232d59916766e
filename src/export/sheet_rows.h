#pragma once
// Save's rules, the same for every file format: the header, which lines are
// records, the number rules for their fields, and the refusals. The rows
// view the text, which must outlive them.
#include "export/save_failure.h"

#include <QString>
#include <QStringView>

#include <climits>
#include <iosfwd>
#include <variant>
#include <vector>

// A cell holds at most this many UTF-16 code units in every format.
inline constexpr qsizetype cell_text_limit = 32767;
inline constexpr int no_row_limit = INT_MAX;

struct record_row {
    int row;                // the line's number in the text, counted from 0: row 0 is the title line
    double values[3];       // record number, height, distance
    QStringView fields[3];  // as typed, for formats that keep the text's own digits
};

struct sheet_rows {
    QStringView titles[3];
    std::vector<record_row> records;  // in the order of their rows
};

// The rows of a non-empty `text`, or why there are none, after echoing to
// `out` the whole text, the first line's fields and the remaining lines.
// `row_limit` is the format's number of rows, header included. Line numbers
// in failures count from 1, as the text area shows the lines.
std::variant<sheet_rows, save_failure> rows_from_text(const QString &text, std::ostream &out, int row_limit);
