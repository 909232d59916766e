/*
 * Picks one of three shared formats by the path's last suffix alone: "a.csv.bak" gets the xls
 * workbook.
 */
#include "export/sheet_format.h"

#include <QFileInfo>

const sheet_format &format_for(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(u"xlsx", Qt::CaseInsensitive) == 0)
        return format_xlsx;
    if (suffix.compare(u"csv", Qt::CaseInsensitive) == 0)
        return format_csv;
    return format_xls;
}
