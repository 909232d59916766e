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

struct sheet_format;
// The format a --format names (xls, xlsx, csv); nullptr for another name.
const sheet_format *format_named(const QString &name);

// The lines of `text` the window would mark, one reason a line, as
// `shown`:LINE: reason.
QStringList text_checks(const QString &text, const QString &shown);

// What convert makes of one text: the lines the window would mark, as
// `shown`:LINE: reason, then, unless `strict` and one is marked, the text
// saved to `output` by Save's rules, or why not.
struct TextConverted {
    QStringList messages;  // for standard error
    QString saved;         // what was written, for its line; empty when nothing was
};
TextConverted convert_text(const QString &text, const QString &shown, const QString &output,
                           const sheet_format &format, bool strict);
