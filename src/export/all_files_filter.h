#pragma once
// The pattern of the save dialog's "all files" entry. It depends on the
// platform's dialog: Windows matches every name with "*.*", other systems
// only names that hold a dot, so there it is "*".
#include <QString>

QString all_files_pattern();
