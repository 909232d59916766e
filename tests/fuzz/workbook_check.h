#pragma once
// Compares what a reader found in a workbook with the cells a target
// expects, and keeps sample cases for the check with python3-xlrd.
#include "xls_reader.h"

#include <string>
#include <vector>

// Empty text when `got` holds the sheet `sheet_name` with exactly `expected`
// (in row, then column order, each in the General number format); else the
// first difference.
std::string compare_workbook(const read_workbook &got, const std::u16string &sheet_name,
                             const std::vector<read_cell> &expected);

// When FUZZ_DUMP_DIR names a folder, writes the file there as <n>.xls next
// to <n>.json, which holds the sheet name and the expected cells.
void dump_case(const std::string &file, const std::u16string &sheet_name, const std::vector<read_cell> &expected);
