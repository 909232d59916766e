// CSV as RFC 4180 has it (CR LF line ends, a field quoted only when it holds
// a comma, a quote or a line break, quotes doubled), in UTF-8 with a
// byte-order mark: without it, Excel reads the file in the system's ANSI
// code page and a Chinese title comes out garbled.
#include "export/number_fields.h"
#include "export/sheet_format.h"

#include <QByteArray>

#include <string>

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

bool write(const sheet_rows &rows, const byte_sink &sink, QString &)
{
    std::string out = "\xEF\xBB\xBF";
    for (std::size_t column = 0; column < record_columns; ++column) {
        if (column)
            out += ',';
        append_field(out, rows.titles[column]);
    }
    out += "\r\n";
    // Numbers keep the digits the user sees, trailing zeros included (12.340
    // tells a surveyor the height is to the millimetre); the rules have
    // accepted them, so none needs quotes.
    // The records' lines are found again in the text, which the rows only
    // number: the rows stay small for the formats that need just the values.
    qsizetype line_start = 0;
    int line = 0;
    for (const record_row &record : rows.records) {
        for (; line < record.row; ++line)
            line_start = rows.text.indexOf(u'\n', line_start) + 1;
        const qsizetype line_end = rows.text.indexOf(u'\n', line_start);
        QStringView fields[record_columns];
        record_fields(rows.text.sliced(line_start, (line_end < 0 ? rows.text.size() : line_end) - line_start), fields);
        for (std::size_t column = 0; column < record_columns; ++column) {
            if (column)
                out += ',';
            append_number_as_typed(out, fields[column]);
        }
        out += "\r\n";
        if (out.size() >= piece) {
            if (!sink(out))
                return false;
            out.clear();
        }
    }
    return sink(out);
}

} // namespace

const sheet_format format_csv{no_row_limit, write};
