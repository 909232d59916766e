#pragma once
// What Save does with the text once the user has chosen a file: the records
// become the rows of the worksheet "sheet1" in the format the name's
// extension asks for (sheet_format.h), and the file replaces the old one only
// when it is complete (or, where the folder allows no new file, in place).
// Needs no window.
#include "export/save_failure.h"

#include <QString>

#include <iosfwd>

struct sheet_format;

struct save_outcome {
    bool written = false;
    qsizetype records = 0;  // rows of record values in the written file
    qsizetype lines_without_row = 0;  // lines after the title, not blank, that gave none
    // Empty when the file was written.
    save_failure failure;
};

// A failure for an empty text; else the text's rows (sheet_rows.h), echoed
// to `out`, written to `path`, replacing the file only once it is complete.
// Where the folder refuses a new file beside the target but the target itself
// is writable, the file is written into it in place, without that guarantee.
save_outcome save_text_as_workbook(const QString &text, const QString &path, std::ostream &out);

// The same in `format`, whatever the name's extension: the command line's --format.
save_outcome save_text_as_workbook(const QString &text, const QString &path, const sheet_format &format,
                                   std::ostream &out);
