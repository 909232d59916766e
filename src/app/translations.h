#pragma once
// Chinese texts under zh_CN: the program's own, built into it, and Qt's for
// its dialogs and message boxes. Qt's are taken from the system's Qt
// translations where there are any, since those follow the Qt library the
// system runs; otherwise from the copy built into the program, which matches
// the Qt it was built with (a static Qt has no translations of its own).
#include <QString>

// Installs the Chinese translations when `chinese`, none otherwise, in place
// of any installed before. Before the window's widgets are made.
void translations_install(bool chinese);
// The same, looking for Qt's translation in `qt_folder` first.
void translations_install(bool chinese, const QString &qt_folder);
void translations_remove();

// The file Qt's translation came from; empty when none is installed.
QString qt_translation_file();
