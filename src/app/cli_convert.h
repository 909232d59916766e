#pragma once
// `datamanage convert`: kept downloads or any text Open takes, each to a
// workbook or CSV file by Save's own rules, in one process. The checks of the
// lines, as the window marks them, go to standard error as FILE:LINE: reason.
#include <QString>
#include <QStringList>

#include <variant>

struct ConvertOptions {
    QStringList inputs;
    QString out;      // -o: the one input's file
    QString out_dir;  // --out-dir: each input's base name with the format's extension
    QString format;   // xls, xlsx or csv; empty: by OUT's extension, .xls under --out-dir
    bool strict = false;  // a file with a line the checks flag is not converted
    bool quiet = false;   // no line per file
};

// The options of `datamanage convert ARGUMENTS`, or what is wrong with them
// (English, for a usage error).
std::variant<ConvertOptions, QString> convert_options(const QStringList &arguments);

// An exit status of exit_codes.h.
int convert_main(const QStringList &arguments);
