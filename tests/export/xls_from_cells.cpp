// Test tool: writes the workbook that a cell list describes, so that readers
// other than our own can be asked what the file holds.
//
//   xls_from_cells CELLS.tsv OUT.xls
//
// CELLS.tsv, UTF-8: the sheet name on the first line, then one cell a line:
// row, column, horizontal and vertical alignment (as xls_halign/xls_valign
// numbers), "n" or "t", and the number (any form from_chars reads) or the
// text, with \t, \n, \r and \\ escaped. A later line for the same cell
// replaces the earlier one.
#include "xls/xls_writer.h"

#include <QString>

#include <charconv>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

std::string unescaped(const std::string &s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out.push_back(s[i]);
            continue;
        }
        const char c = s[++i];
        out.push_back(c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c);
    }
    return out;
}

std::u16string utf16(const std::string &utf8) { return QString::fromStdString(utf8).toStdU16String(); }

std::vector<std::string> split_tabs(const std::string &line)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', from);
        parts.push_back(line.substr(from, tab - from));
        if (tab == std::string::npos)
            return parts;
        from = tab + 1;
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::cerr << "usage: xls_from_cells CELLS.tsv OUT.xls\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::string line;
    std::getline(in, line);
    xls_workbook book{utf16(unescaped(line)), {}, {}};
    while (std::getline(in, line)) {
        const auto f = split_tabs(line);
        if (f.size() != 6) {
            std::cerr << "bad line: " << line << '\n';
            return 2;
        }
        const int row = std::stoi(f[0]), column = std::stoi(f[1]);
        const xls_format format{static_cast<xls_halign>(std::stoi(f[2])), static_cast<xls_valign>(std::stoi(f[3]))};
        bool ok;
        if (f[4] == "n") {
            double value = 0;
            std::from_chars(f[5].data(), f[5].data() + f[5].size(), value);
            ok = xls_write_number(book, row, column, value, format);
        } else {
            ok = xls_write_text(book, row, column, utf16(unescaped(f[5])), format);
        }
        if (!ok) {
            std::cerr << "refused: " << line.substr(0, 80) << '\n';
            return 1;
        }
    }
    std::ofstream out(argv[2], std::ios::binary);
    const bool written = xls_write_file(book, [&out](std::string_view bytes) {
        return static_cast<bool>(out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())));
    });
    return written && out.flush() ? 0 : 1;
}
