#pragma once
// What a download brought, by Save's own rules (export/sheet_rows.h): how
// many records, their first and last number, the numbers missing between
// the smallest and the largest and those that came more than once, the
// lines Save would stop at or give no row, the fingerprint of the kept
// bytes, and whether the port was lost before the download ended; told in
// the window's language as a tooltip. The receipt's line in
// the log beside the kept downloads is receipt_log.h's.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>
#include <string_view>
#include <vector>

// Record numbers from `from` to `to`, both included; one number when equal.
struct number_range {
    double from, to;
    bool operator==(const number_range &) const = default;
};

struct download_receipt {
    // From the text. The title line is no record, as for Save.
    qsizetype records = 0;
    std::optional<double> first, last;  // in the order of the lines
    std::vector<number_range> missing;  // ascending
    std::vector<number_range> repeated; // ascending, each number once
    qsizetype stopping_save = 0;        // a record's fields, one of which does not read as a number
    qsizetype without_row = 0;          // not blank, not as many fields as a record
    // Of the download, filled in by whoever has them.
    QByteArray sha256;                  // of the kept bytes; empty when the receipt is of a text alone
    QDateTime read_at;
    QString serial;                     // the instrument's USB serial number; empty when unknown
    QString kept_file;                  // the kept download's name in the downloads folder
    QString saved_file;                 // the path Save wrote; empty when none
    bool cut_off = false;               // the port was lost while lines came: the instrument may have had more
    // Late lines that come after a download has ended make it end again, and
    // it is filed again whole: 2 and on replace its earlier receipts.
    int receipt_number = 1;
};

download_receipt receipt_of_text(QStringView text);

// Of the kept bytes decoded as the window showed them, with their SHA-256.
download_receipt receipt_of_download(std::string_view kept_bytes);

// "5–9, 12": ascending, an en dash within a range, numbers without grouping
// (a thousands comma would read as the list's).
QString number_ranges_text(const std::vector<number_range> &ranges);

// One fact a line, in the window's language, a cut-off download said first;
// missing and repeated numbers, refused lines and the file saved only when
// there are any.
QString receipt_tooltip(const download_receipt &receipt);
