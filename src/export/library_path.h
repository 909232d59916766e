#pragma once
// A path as libxlsxwriter opens it. Linux takes the UTF-8 bytes. Built with
// mingw-w64, the library opens files through the ANSI functions (its wide
// ones are for MSVC only), so Windows gets the short 8.3 form of the path,
// which holds ASCII wherever the volume keeps short names, in the ANSI code
// page. The path must exist.
#include <QByteArray>
#include <QString>

QByteArray library_path(const QString &path);
