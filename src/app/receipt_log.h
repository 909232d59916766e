#pragma once
// The log of the downloads' receipts beside the kept downloads,
// "receipts.log" in download_folder(): a line each time a download is filed,
// UTF-8, which people may read and the program reads back to find an
// instrument's previous download. A line is fields split by tabs, each
// "key=value":
//   at=2026-01-02T14:02:33+01:00  serial=  kept=  records=  first=  last=
//   missing=5–9, 12  repeated=  stopping_save=  no_row=  sha256=  saved=
//   end=quiet  receipt=1
// in that order; a backslash, tab, line feed or carriage return in a value
// is written \\, \t, \n, \r. Readers skip keys they do not know, and a
// line without the last two (as the log was written before them) is a
// download that ended quietly, its first receipt.
// end= is "quiet" (no line for a second after lines came) or "cut off" (the
// port was lost while lines came). A download that late lines made end again
// is filed again, whole, with receipt=2 and on: a download is its kept file
// (kept=), and the last line naming that file is the download's receipt,
// replacing those before. The log is only ever appended to.
#include "app/download_receipt.h"

#include <QDateTime>
#include <QString>

#include <optional>

QString receipt_log_path();

QString receipt_log_line(const download_receipt &receipt);

// Appends the receipt's line to the log at `log_path`, making its folder if
// need be; false with the system's reason when the log cannot be written.
bool receipt_log_append(const QString &log_path, const download_receipt &receipt, QString &reason);

struct logged_download {
    QString path;
    QDateTime read_at;
};

// The latest download of the instrument with USB serial number `serial` that
// the log names and that is still in the log's folder, by the last line of
// each: none that was cut off (what is new against a part of the records
// would be most of them), nor the download kept as `current_kept` (a name in
// the log's folder), whose earlier receipts are of its own first part. None
// for an empty serial number: instruments without one cannot be told apart.
std::optional<logged_download> previous_kept_download(const QString &log_path, const QString &serial,
                                                     const QString &current_kept);
