#pragma once
// Which lines of a text need a look before Save, by Save's own rules
// (sheet_rows.h): a line that stops Save, a line that gives the workbook no
// row, bytes that did not decode, a record number seen before, and a first
// line that is a record rather than the column titles. Whatever Save accepts
// passes. Blank lines pass; so does the title line but for the last two.
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

enum line_fault : unsigned {
    stops_save = 1,         // a record's fields, one of which its rule refuses (or a title too long for a cell)
    gives_no_row = 2,       // not as many fields as a record has
    undecodable = 4,        // holds U+FFFD, which the decoder puts in for bytes that are not GB2312
    repeated_number = 8,    // a record number that an earlier record has
    record_as_title = 16,   // the first line reads as a record: the text has no title line
};

struct line_check {
    unsigned faults = 0;
    int field_count = 3;
    int bad_column = -1;                // of a line that stops Save, -1 for a title
    std::optional<double> number;       // of a record, for telling repeated numbers
};

// The line on its own: every fault but repeated_number.
line_check check_line(QStringView line, bool title_line);

struct flagged_line {
    int line;               // counted from 0, the title line being 0
    line_check check;
    int first_with_number;  // of a repeated number: the line that had it first; else -1
};

// The flagged lines of a whole text, in order.
std::vector<flagged_line> check_text(QStringView text);

// Why a line is flagged, in the window's language, one reason a line.
// `first_with_number` counts from 0 as flagged_line's does.
QString fault_reasons(const line_check &check, int first_with_number);
