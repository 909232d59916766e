#include "export/all_files_filter.h"

QString all_files_filter() { return QStringLiteral("all files (*)"); }
