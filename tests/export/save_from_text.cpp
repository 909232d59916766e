// Saves the text of a file as the Save command saves the text area after its
// dialog, without a window: the same echoes on standard output, the same
// file, in the format of its extension, and the same atomic, synced
// replacement of the file. The reader tests check its files; bench/save
// times it.
//
//   save_from_text TEXT.txt OUT.xls|OUT.xlsx|OUT.csv     (the text as UTF-8)
//
// Exit status 0 when the file was written; the reason otherwise on stderr.
#include "com/standard_streams.h"
#include "export/save_workbook.h"

#include <QCoreApplication>
#include <QFile>

#include <iostream>

int main(int argc, char **argv)
{
    // Qt's arguments, not argv: on Windows argv holds the paths in the ANSI
    // code page, which cannot spell every name.
    standard_streams_attach();
    const QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::cerr << "usage: save_from_text TEXT.txt OUT.xls|OUT.xlsx|OUT.csv\n";
        return 2;
    }
    QFile in(arguments[1]);
    if (!in.open(QIODevice::ReadOnly)) {
        std::cerr << in.errorString().toStdString() << '\n';
        return 2;
    }
    // Mapped rather than read: the file is turned into text without a copy of its own.
    const auto size = in.size();
    const uchar *bytes = size > 0 ? in.map(0, size) : nullptr;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(bytes), bytes ? size : 0);
    const save_outcome outcome = save_text_as_workbook(text, arguments[2], std::cout);
    if (!outcome.written)
        std::cerr << outcome.failure.english.toStdString() << '\n';
    return outcome.written ? 0 : 1;
}
