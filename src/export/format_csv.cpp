// CSV as RFC 4180 has it (CR LF line ends, a field quoted only when it holds
// a comma, a quote or a line break, quotes doubled), in UTF-8 with a
// byte-order mark: without it, Excel reads the file in the system's ANSI
// code page and a Chinese title comes out garbled.
#include "export/ascii_lanes.h"
#include "export/number_fields.h"
#include "export/sheet_format.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t piece = 65536;

void append_field(std::string &out, QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    if (utf8.indexOf(',') < 0 && utf8.indexOf('"') < 0 && utf8.indexOf('\r') < 0 && utf8.indexOf('\n') < 0) {
        out.append(utf8.constData(), static_cast<std::size_t>(utf8.size()));
        return;
    }
    out += '"';
    for (char c : utf8) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

// Where the run of printable ASCII other than the blank from `at` ends.
const char16_t *printable_end(const char16_t *at, const char16_t *end)
{
    for (; end - at >= 8; at += 8) {
        const eight_units units = load_eight(at);
        const int printable = first_lane((units <= 0x20) | (units >= 0x7F));
        if (printable < 8)
            return at + printable;
    }
    while (at < end && *at > u' ' && *at < 0x7F)
        ++at;
    return at;
}

// The file's bytes, gathered a piece at a time in a string sized once: a
// string grown for each line clears the line's room before it is written.
struct csv_out {
    std::string bytes = std::string(piece + 64, '\0');
    std::size_t used = 0;
};

// Room for `count` more bytes.
char *room(csv_out &out, std::size_t count)
{
    if (out.bytes.size() - out.used < count)
        out.bytes.resize(out.used + count);
    return out.bytes.data() + out.used;
}

void put(csv_out &out, std::string_view bytes)
{
    std::memcpy(room(out, bytes.size()), bytes.data(), bytes.size());
    out.used += bytes.size();
}

// ASCII code units as bytes, eight at a time, then the line end. The last
// few of a line of at least eight are the last eight again, written over
// bytes that are already theirs, rather than a short copy that the
// processor cannot hand on to the vector load.
void put_narrowed_line(csv_out &out, const char16_t *at, const char16_t *end)
{
    const auto count = static_cast<std::size_t>(end - at);
    char *to = room(out, count + 8);
    char *const line_end = to + count;
    for (; end - at >= 8; at += 8, to += 8)
        store_narrowed(to, load_eight(at));
    if (at < end) {
        if (count >= 8)
            store_narrowed(line_end - 8, load_eight(end - 8));
        else
            store_narrowed(to, load_padded(at, count, u' '));
    }
    std::memcpy(line_end, "\r\n", 2);
    out.used += count + 2;
}

bool write(const sheet_rows &rows, const byte_sink &sink, QString &)
{
    csv_out out;
    std::string field = "\xEF\xBB\xBF";
    for (std::size_t column = 0; column < record_columns; ++column) {
        if (column)
            field += ',';
        append_field(field, rows.titles[column]);
    }
    field += "\r\n";
    put(out, field);
    // Numbers keep the digits the user sees, trailing zeros included (12.340
    // tells a surveyor the height is to the millimetre); the rules have
    // accepted them, so none needs quotes.
    // The records' lines are found again in the text, which the rows only
    // number: the rows stay small for the formats that need just the values.
    const char16_t *const text_end = rows.text.utf16() + rows.text.size();
    const char16_t *line = rows.text.utf16();
    int row = 0;
    for (const int record_row : rows.record_rows) {
        for (; row < record_row; ++row)
            line = std::find(line, text_end, u'\n') + 1;
        const char16_t *end = printable_end(line, text_end);
        const char16_t *const printable = end;
        // The carriage return of a CR LF line end is white space at the end
        // of the last field, which the field as typed leaves out.
        if (end < text_end && *end == u'\r')
            ++end;
        if (end == text_end || *end == u'\n') {
            // Fields of printable ASCII alone are their own numbers as typed.
            put_narrowed_line(out, line, printable);
        } else {
            end = std::find(end, text_end, u'\n');
            QStringView fields[record_columns];
            record_fields(QStringView(line, end), fields);
            field.clear();
            for (std::size_t column = 0; column < record_columns; ++column) {
                if (column)
                    field += ',';
                append_number_as_typed(field, fields[column]);
            }
            field += "\r\n";
            put(out, field);
        }
        line = end == text_end ? end : end + 1;
        row = record_row + 1;
        if (out.used >= piece) {
            if (!sink(std::string_view(out.bytes.data(), out.used)))
                return false;
            out.used = 0;
        }
    }
    return sink(std::string_view(out.bytes.data(), out.used));
}

} // namespace

const sheet_format format_csv{no_row_limit, false, write};
