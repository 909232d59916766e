#pragma once
// The file formats Save writes, one file each: a fourth is one more file and
// one more line in format_for().
#include "export/sheet_rows.h"

#include <QString>

#include <functional>
#include <string_view>

// Takes a file's bytes in order, a piece at a time; false stops the writing.
using byte_sink = std::function<bool(std::string_view bytes)>;

struct sheet_format {
    int row_limit;  // rows a sheet holds, header included, or no_row_limit
    bool writes_numbers;  // the records' values; else their digits as typed, from the text
    // Hands the file of `rows` to `sink`. False when the sink refused, or with
    // `reason` (English) when the format itself failed.
    bool (*write)(const sheet_rows &rows, const byte_sink &sink, QString &reason);
};

extern const sheet_format format_xls;   // Excel 97-2003 workbook
extern const sheet_format format_xlsx;  // Office Open XML workbook
extern const sheet_format format_csv;   // comma-separated values, UTF-8

// The format that the name's extension asks for, in any case: .xlsx, .csv,
// and the .xls workbook for every other name.
const sheet_format &format_for(const QString &path);
