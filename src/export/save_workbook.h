#pragma once
// What Save does with the text once the user has chosen a file: the records
// become the rows of the worksheet "sheet1", and the workbook replaces the
// file only when it is complete (or, where the folder allows no new file, in
// place). Needs no window.
#include "xls/xls_writer.h"

#include <QString>

#include <iosfwd>
#include <variant>

// Why nothing was written: in English for standard error, and in the
// window's language for the user.
struct save_failure {
    QString english;
    QString shown;
};

struct save_outcome {
    bool written = false;
    qsizetype records = 0;  // rows of record values in the written workbook
    // Empty when the file was written.
    save_failure failure;
};

// The workbook for a non-empty `text`, or why there is none, after echoing to
// `out` the whole text, the first line's fields and the remaining lines.
// Line numbers in failures count from 1, as the user sees the lines.
std::variant<xls_workbook, save_failure> workbook_from_text(const QString &text, std::ostream &out);

// A failure for an empty text; else the same, then the workbook written to
// `path`, replacing the file only once it is complete. Where the folder
// refuses a new file beside the target but the target itself is writable,
// the workbook is written into it in place, without that guarantee.
save_outcome save_text_as_workbook(const QString &text, const QString &path, std::ostream &out);
