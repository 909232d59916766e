#pragma once
// The cells of a workbook as one line of text, for comparing with a table:
// "row,column=value/format", a text in quotes (a CR shown as \r), the format
// as s1 (centred both ways), s2 (right, centred vertically) or hHvV.
#include "xls/xls_writer.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <vector>

inline QString shown_cell(int row, int column, const QString &value, xls_format format)
{
    const int h = static_cast<int>(format.horizontal), v = static_cast<int>(format.vertical);
    const QString shown_format = h == 2 && v == 1 ? QStringLiteral("s1")
                                 : h == 3 && v == 1 ? QStringLiteral("s2")
                                                    : QStringLiteral("h%1v%2").arg(h).arg(v);
    return QStringLiteral("%1,%2=%3/%4").arg(row).arg(column).arg(value, shown_format);
}

inline QString shown_number(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); }

// The book's cells, then those of the rows of numbers below them.
inline QString shown_cells(const xls_workbook &book, const xls_number_rows &rows = {})
{
    QStringList cells;
    for (const xls_cell &c : book.cells) {
        const QString value =
            !c.is_text ? shown_number(c.number)
                       : "'" + QString::fromStdU16String(book.texts[c.text]).replace(u'\r', QStringLiteral("\\r")) + "'";
        cells << shown_cell(c.row, c.column, value, c.format);
    }
    std::vector<double> numbers(rows.column_formats.size());
    for (std::size_t i = 0; i < rows.count; ++i) {
        const int row = rows.row(i, numbers.data());
        for (std::size_t column = 0; column < numbers.size(); ++column)
            cells << shown_cell(row, int(column), shown_number(numbers[column]), rows.column_formats[column]);
    }
    return cells.join(' ');
}
