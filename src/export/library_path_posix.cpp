/*
 * Changes the encoding alone, without asking the file system about the path.
 */
#include "export/library_path.h"

QByteArray library_path(const QString &path) { return path.toUtf8(); }
