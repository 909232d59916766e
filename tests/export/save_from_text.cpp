// Test tool: runs Save on the text of a file, as the Save button would after
// the dialog, so that readers other than our own can check the workbook.
//
//   save_from_text TEXT.txt OUT.xls     (the text as UTF-8, taken byte for byte)
//
// Exit status 0 when the workbook was written; the reason otherwise on stderr.
#include "export/save_workbook.h"

#include <QFile>

#include <iostream>
#include <sstream>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::cerr << "usage: save_from_text TEXT.txt OUT.xls\n";
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::cerr << in.errorString().toStdString() << '\n';
        return 2;
    }
    std::ostringstream echoes;
    const save_outcome outcome =
        save_text_as_workbook(QString::fromUtf8(in.readAll()), QString::fromLocal8Bit(argv[2]), echoes);
    if (!outcome.written)
        std::cerr << outcome.failure.toStdString() << '\n';
    return outcome.written ? 0 : 1;
}
