#pragma once
// Reads back the one worksheet of an .xls file, to check a writer against.
// The compound file and the BIFF8 records are decoded from the two file
// formats alone and share nothing with the program's writer; whatever a
// strict reader would refuse is an error, not a guess.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct read_cell {
    int row = 0;
    int column = 0;
    bool is_text = false;
    double number = 0;
    std::u16string text;
    int horizontal = 0;    // as stored: 0 general, 1 left, 2 centre, 3 right
    int vertical = 0;      // 0 top, 1 centre, 2 bottom
    int number_format = 0; // 0 is General
};

struct read_workbook {
    std::u16string sheet_name;
    std::vector<read_cell> cells; // in the order of the file
};

// The stream `name` of the compound file `file` into `stream`; empty text on
// success, else what is wrong.
std::string cfb_read_stream(std::string_view file, std::u16string_view name, std::string &stream);

// The workbook in `file`; empty text on success, else what is wrong.
std::string xls_read(std::string_view file, read_workbook &book);
