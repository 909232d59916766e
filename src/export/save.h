#pragma once
// The Save command: asks for a file name, then writes the text area's records
// into an .xls workbook. GUI thread only.
#include <QString>

// The command of the Save button.
void save_to_file();

// The save-file dialog over the main window: default suffix "xls", the
// filters "表格文件 (*.xls)" then "all files" (every file). The chosen path, or
// empty text when the user cancels.
QString read_file_name();

// Tests put their own functions in place of the dialog and of the message
// box that tells the user why a Save failed; nullptr restores the real ones.
void save_use_file_name_reader(QString (*reader)());
void save_use_failure_notifier(void (*notify)(const QString &reason));
