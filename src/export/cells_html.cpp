#include "export/cells_html.h"

#include "export/sheet_rows.h"

#include <QStringTokenizer>

#include <charconv>
#include <iterator>

namespace {

// Both spreadsheets take a cell's value from an attribute before its text:
// LibreOffice from sdval (with the General format, sdnum), Excel from x:num.
// The text is the same number, in the C locale's digits.
// Appended piece by piece: a full memory's table is some 200,000 cells.
void number_cell(QString &html, double value, QLatin1StringView align)
{
    char digits[32];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), value);
    const QLatin1StringView number(digits, written.ptr);
    html += QLatin1StringView("<td align=");
    html += align;
    html += QLatin1StringView(" sdval=\"");
    html += number;
    html += QLatin1StringView("\" sdnum=\"1033;0;General\" x:num=\"");
    html += number;
    html += QLatin1StringView("\">");
    html += number;
    html += QLatin1StringView("</td>");
}

// Text stays text in both, even one that looks like a number: LibreOffice
// by the text format "@", Excel by x:str and its own number format.
void text_cell(QString &html, QStringView text)
{
    html += QLatin1StringView("<td align=center sdnum=\"1033;0;@\" x:str style=\"mso-number-format:'\\@'\">");
    html += text.toString().toHtmlEscaped();
    html += QLatin1StringView("</td>");
}

QLatin1StringView html_align(CellAlign align)
{
    return align == CellAlign::centre ? QLatin1StringView("center") : QLatin1StringView("right");
}

void record_cells(QString &html, const line_cells &cells)
{
    for (std::size_t column = 0; column < record_columns; ++column) {
        if (cells.read[column])
            number_cell(html, cells.values[column], html_align(instrument_profile.columns[column].align));
        else
            text_cell(html, cells.fields[column]);
    }
}

} // namespace

QString cells_html(const QString &text)
{
    QString html = QStringLiteral(
        "<html xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><head><meta charset=\"utf-8\"></head>"
        "<body><table>\n");
    // A record's table row is 12 to 14 times its line: room for the most at
    // once, as growing it by doubling copies the whole table each time.
    html.reserve(text.size() * 14 + html.size());
    bool title_line = true;
    for (QStringView line : QStringTokenizer{QStringView(text), u'\n'}) {
        html += QLatin1StringView("<tr>");
        if (title_line) {
            QStringView titles[record_columns];
            const bool given = titles_of_line(line, titles);
            for (std::size_t column = 0; column < record_columns; ++column)
                text_cell(html, given ? titles[column] : instrument_profile.columns[column].title);
            title_line = false;
        } else {
            const line_cells cells = cells_of_line(line);
            if (cells.kind != line_cells::no_row)
                record_cells(html, cells);
        }
        html += QLatin1StringView("</tr>\n");
    }
    html += QStringLiteral("</table></body></html>\n");
    return html;
}
