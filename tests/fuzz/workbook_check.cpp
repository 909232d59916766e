/*
 * Checks a workbook read back against the expected cells and, on request, keeps the case on disk.
 * compare_workbook walks both lists in step and words the first mismatch through describe.
 * dump_case writes the workbook's bytes and a JSON description under one base name, and does
 * nothing unless its environment variable is set.
 */
#include "workbook_check.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace {

// Gives a text's length rather than its content, so two different texts of equal length look alike
// in the message.
std::string describe(const read_cell &c)
{
    std::string s = std::to_string(c.row) + "," + std::to_string(c.column) + " ";
    if (c.is_text) {
        s += "text of " + std::to_string(c.text.size()) + " units";
    } else {
        // Seventeen significant digits tell any two doubles apart; the longest result, 7
        // characters of label and 24 of number, fits with its end mark.
        char number[40];
        std::snprintf(number, sizeof number, "number %.17g", c.number);
        s += number;
    }
    return s + " align " + std::to_string(c.horizontal) + "/" + std::to_string(c.vertical) + " format " +
           std::to_string(c.number_format);
}

bool same(const read_cell &a, const read_cell &b)
{
    // Numbers compare as values: a stored -0 reads back as 0 in every reader.
    return a.row == b.row && a.column == b.column && a.is_text == b.is_text &&
           (a.is_text ? a.text == b.text : a.number == b.number) && a.horizontal == b.horizontal &&
           a.vertical == b.vertical && a.number_format == b.number_format;
}

// Escapes each UTF-16 unit by itself, so the output is pure ASCII and a lone surrogate keeps its
// value.
void json_string(std::string &out, const std::u16string &s)
{
    out += '"';
    for (char16_t c : s) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += char(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", unsigned(c));
            out += escaped;
        }
    }
    out += '"';
}

} // namespace

std::string compare_workbook(const read_workbook &got, const std::u16string &sheet_name,
                             const std::vector<read_cell> &expected)
{
    if (got.sheet_name != sheet_name)
        return "sheet name differs";
    // Cells pair up by index, so both lists need the same order. With 0,1 absent between 0,0 and
    // 0,2, the report is 0,2 instead of 0,1; "missing" appears only once the read cells run out.
    for (std::size_t i = 0; i < std::max(got.cells.size(), expected.size()); ++i) {
        if (i >= got.cells.size())
            return "missing cell " + describe(expected[i]);
        if (i >= expected.size())
            return "extra cell " + describe(got.cells[i]);
        if (!same(got.cells[i], expected[i]))
            return "cell " + describe(got.cells[i]) + " instead of " + describe(expected[i]);
    }
    return {};
}

void dump_case(const std::string &file, const std::u16string &sheet_name, const std::vector<read_cell> &expected)
{
    // Read once, at the first call; later changes to the environment have no effect.
    static const char *const folder = std::getenv("FUZZ_DUMP_DIR");
    static int serial = 0;
    if (!folder)
        return;
    // The process id keeps parallel runs in one folder apart, the serial number the cases within a
    // run.
    const std::string base = std::string(folder) + "/" + std::to_string(getpid()) + "-" + std::to_string(serial++);
    std::ofstream(base + ".xls", std::ios::binary) << file;
    std::string json = "{\"sheet\": ";
    json_string(json, sheet_name);
    json += ", \"cells\": [";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const read_cell &c = expected[i];
        json += (i ? ", [" : "[") + std::to_string(c.row) + ", " + std::to_string(c.column) + ", ";
        if (c.is_text) {
            json += "\"text\", ";
            json_string(json, c.text);
        } else {
            char number[40];
            std::snprintf(number, sizeof number, "\"number\", %.17g", c.number);
            json += number;
        }
        json += ", " + std::to_string(c.horizontal) + ", " + std::to_string(c.vertical) + "]";
    }
    json += "]}\n";
    std::ofstream(base + ".json") << json;
}
