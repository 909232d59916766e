// Writes what Copy puts on the clipboard as text/html for the text of a
// file (UTF-8): the LibreOffice test reads it as a spreadsheet would.
//
//   html_from_text TEXT.txt OUT.html
#include "export/cells_html.h"

#include <QCoreApplication>
#include <QFile>

#include <iostream>

int main(int argc, char **argv)
{
    const QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::cerr << "usage: html_from_text TEXT.txt OUT.html\n";
        return 2;
    }
    QFile in(arguments[1]), out(arguments[2]);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
        std::cerr << "cannot open the files\n";
        return 2;
    }
    out.write(cells_html(QString::fromUtf8(in.readAll())).toUtf8());
    return out.flush() ? 0 : 1;
}
