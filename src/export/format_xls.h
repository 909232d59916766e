#pragma once
// The rows as the .xls workbook's cells: titles centred, numbers aligned as
// the profile's columns say, all centred vertically. The titles
// are cells of the book; the records go to the file straight from the rows.
#include "export/sheet_rows.h"
#include "xls/xls_writer.h"

xls_workbook xls_titles_book(const sheet_rows &rows);
xls_number_rows xls_record_rows(const sheet_rows &rows);
