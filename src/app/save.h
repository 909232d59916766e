#pragma once
// The Save command: asks for a file name, then writes the text area's records
// into an .xls or .xlsx workbook or a CSV file, as the name's extension says.
// GUI thread only.
#include "export/save_workbook.h"

#include <QString>

// The command of the Save button.
void save_to_file();

// The save-file dialog over the main window: the filters .xls, .xlsx, .csv
// and "all files", in the window's language, in the folder Save last wrote
// into with the format it last wrote selected (settings.h), offering the
// template's name when the template is on (with " (2)" and so on when a
// file has it); a name typed without an extension
// takes the selected filter's (.xls under "all files"). The chosen path, or
// empty text when the user cancels.
QString read_file_name();

// The template's name (settings.h, name_template.h) for `text`, without
// folder or extension: of the download that brought it (its Read's time,
// its instrument's serial number) while the text is a download's, else of now.
QString save_template_name(const QString &text);

// Save at the end: the text as it stands into `path`, with no dialog and no
// message box; the status line says what was written. A refused text writes
// nothing.
save_outcome save_without_dialog(const QString &path);

// Tests put their own functions in place of the dialog and of the message
// box that tells the user why a Save failed; nullptr restores the real ones.
void save_use_file_name_reader(QString (*reader)());
void save_use_failure_notifier(void (*notify)(const QString &reason));
