#pragma once
// The rows as the .xls workbook's cells: titles and record numbers centred,
// heights and distances right-aligned, all centred vertically.
#include "export/sheet_rows.h"
#include "xls/xls_writer.h"

xls_workbook xls_book_from_rows(const sheet_rows &rows);
