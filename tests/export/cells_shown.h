#pragma once
// The cells of a workbook as one line of text, for comparing with a table:
// "row,column=value/format", a text in quotes (a CR shown as \r), the format
// as s1 (centred both ways), s2 (right, centred vertically) or hHvV.
#include "xls/xls_writer.h"

#include <QLocale>
#include <QString>
#include <QStringList>

inline QString shown_cells(const xls_workbook &book)
{
    QStringList cells;
    for (const xls_cell &c : book.cells) {
        const QString value =
            !c.is_text
                ? QString::number(c.number, 'g', QLocale::FloatingPointShortest)
                : "'" + QString::fromStdU16String(book.texts[c.text]).replace(u'\r', QStringLiteral("\\r")) + "'";
        const int h = static_cast<int>(c.format.horizontal), v = static_cast<int>(c.format.vertical);
        const QString format = h == 2 && v == 1 ? QStringLiteral("s1")
                               : h == 3 && v == 1 ? QStringLiteral("s2")
                                                  : QStringLiteral("h%1v%2").arg(h).arg(v);
        cells << QStringLiteral("%1,%2=%3/%4").arg(c.row).arg(c.column).arg(value, format);
    }
    return cells.join(' ');
}
