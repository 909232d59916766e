// The workbook writer: any cells written in any order, overwrites included,
// give a file from which an independent reader takes back exactly the last
// value, type and alignment of every cell; writes the format cannot hold are
// refused and leave the workbook as it was.
//
// Input: a byte n and n bytes of sheet name, then operations, each one byte
//   bit 0     text (1) or number (0)
//   bits 1-2  horizontal alignment; bits 3-4 vertical alignment (modulo 3)
//   bit 5     anywhere (a u32 row and an i16 column, out of the sheet too)
//             rather than a small corner of it (one byte each)
//   bit 6     text: one character repeated (byte count * 160, up to beyond
//             the cell's limit); number: 8 raw bytes (NaN and infinities too)
//   bit 7     number from an i32 divided by 100 rather than by 1
// followed by its position and content.
#include "xls/xls_writer.h"
#include "fuzz_check.h"
#include "workbook_check.h"

#include <cmath>
#include <cstring>
#include <map>
#include <utility>

namespace {

// The codes the file format gives the alignments.
int code(xls_halign h)
{
    switch (h) {
    case xls_halign::general: return 0;
    case xls_halign::left: return 1;
    case xls_halign::centre: return 2;
    case xls_halign::right: return 3;
    }
    return -1;
}

int code(xls_valign v)
{
    switch (v) {
    case xls_valign::top: return 0;
    case xls_valign::centre: return 1;
    case xls_valign::bottom: return 2;
    }
    return -1;
}

// Printable ASCII without : \ / ? * [ ], and CJK ideographs.
char16_t name_character(uint8_t b)
{
    if (b >= 0x80)
        return char16_t(0x4E00 + b);
    const char16_t c = char16_t(0x20 + b % 95);
    return std::u16string_view(u":\\/?*[]").find(c) == std::u16string_view::npos ? c : u'_';
}

constexpr std::size_t text_budget = 1 << 21; // keeps one run within a second

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    fuzz_bytes in{data, size};
    xls_workbook book;
    for (std::size_t n = 1 + in.u8() % 31; n > 0; --n)
        book.sheet_name += name_character(in.u8());

    std::map<std::pair<int, int>, read_cell> expected;
    std::size_t text_units = 0;
    while (!in.empty() && text_units < text_budget) {
        const uint8_t op = in.u8();
        const xls_format format{xls_halign(op >> 1 & 3), xls_valign((op >> 3 & 3) % 3)};
        int row, column;
        if (op & 0x20) {
            row = int32_t(in.u32()) % 70000;
            column = int16_t(in.u16()) % 300;
        } else {
            row = in.u8() % 8;
            column = in.u8() % 4;
        }
        const bool inside = row >= 0 && row <= 65535 && column >= 0 && column <= 255;
        read_cell cell{row, column, (op & 1) != 0, 0, {}, code(format.horizontal), code(format.vertical), 0};
        bool accepted;
        if (cell.is_text) {
            const uint8_t count = in.u8();
            if (op & 0x40) {
                cell.text.assign(std::size_t(count) * 160, char16_t(in.u16()));
            } else {
                for (int i = 0; i < count; ++i)
                    cell.text += char16_t(in.u16());
            }
            text_units += cell.text.size();
            accepted = xls_write_text(book, row, column, cell.text, format);
            FUZZ_CHECK(accepted == (inside && cell.text.size() <= 32767),
                       "text of %zu units at %d,%d: accepted %d", cell.text.size(), row, column, accepted);
        } else {
            if (op & 0x40) {
                const uint64_t bits = in.u64();
                std::memcpy(&cell.number, &bits, sizeof bits);
            } else {
                cell.number = double(int32_t(in.u32())) / (op & 0x80 ? 100 : 1);
            }
            accepted = xls_write_number(book, row, column, cell.number, format);
            FUZZ_CHECK(accepted == (inside && std::isfinite(cell.number)), "number %g at %d,%d: accepted %d",
                       cell.number, row, column, accepted);
        }
        if (accepted)
            expected[{row, column}] = std::move(cell);
    }

    std::string file;
    FUZZ_CHECK(xls_write_file(book, [&file](std::string_view bytes) {
        file.append(bytes);
        return true;
    }));
    std::vector<read_cell> cells;
    for (auto &[position, cell] : expected)
        cells.push_back(cell);
    read_workbook got;
    const std::string error = xls_read(file, got);
    FUZZ_CHECK(error.empty(), "unreadable workbook: %s", error.c_str());
    const std::string difference = compare_workbook(got, book.sheet_name, cells);
    FUZZ_CHECK(difference.empty(), "%s", difference.c_str());
    dump_case(file, book.sheet_name, cells);

    // A sink that gives up part-way ends the writing with false.
    const std::size_t refuse_at = std::size_t(size * 2654435761u) % file.size();
    std::size_t taken = 0;
    FUZZ_CHECK(!xls_write_file(book, [&taken, refuse_at](std::string_view bytes) {
        taken += bytes.size();
        return taken <= refuse_at;
    }));
    return 0;
}
