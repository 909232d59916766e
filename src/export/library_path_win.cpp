/*
 * Asks Windows for the short form of the path and falls back to the long form when that call
 * fails.
 */
#include "export/library_path.h"

#include <QDir>

#include <windows.h>

#include <string>

QByteArray library_path(const QString &path)
{
    const std::wstring wide = QDir::toNativeSeparators(path).toStdWString();
    std::wstring short_form(MAX_PATH, L'\0');
    DWORD length = GetShortPathNameW(wide.c_str(), short_form.data(), static_cast<DWORD>(short_form.size()));
    // When the buffer is too small, the call returns the size it needs, terminator included; on
    // success the length leaves the terminator out.
    if (length > short_form.size()) {
        short_form.resize(length);
        length = GetShortPathNameW(wide.c_str(), short_form.data(), length);
    }
    if (length == 0 || length > short_form.size())
        return QDir::toNativeSeparators(path).toLocal8Bit();
    short_form.resize(length);
    return QString::fromStdWString(short_form).toLocal8Bit();
}
