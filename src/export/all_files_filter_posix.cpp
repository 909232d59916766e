/*
 * Returns a bare star, so a name like README is matched too.
 */
#include "export/all_files_filter.h"

QString all_files_pattern() { return QStringLiteral("*"); }
