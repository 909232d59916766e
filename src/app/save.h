#pragma once
// The Save command: asks for a file name, then writes the text area's records
// into an .xls or .xlsx workbook or a CSV file, as the name's extension says.
// GUI thread only.
#include <QString>

// The command of the Save button.
void save_to_file();

// The save-file dialog over the main window: the filters .xls (selected),
// .xlsx, .csv and "all files", in the window's language; a name typed without
// an extension takes the selected filter's (.xls under "all files"). The
// chosen path, or empty text when the user cancels.
QString read_file_name();

// Tests put their own functions in place of the dialog and of the message
// box that tells the user why a Save failed; nullptr restores the real ones.
void save_use_file_name_reader(QString (*reader)());
void save_use_failure_notifier(void (*notify)(const QString &reason));
