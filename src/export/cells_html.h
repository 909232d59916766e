#pragma once
// The text as the cells a workbook would get, as an HTML table for the
// clipboard: a paste into a spreadsheet lands where Save puts the rows. One
// table row per line from the title line on; the titles and fields that do
// not read as numbers are text, the rest numbers; lines that give no row
// leave an empty one.
#include <QString>

QString cells_html(const QString &text);
