/*
 * Takes a snapshot of the clipboard through Win32: which formats are on offer, then their bytes,
 * copied out before the clipboard is closed because the handles remain the clipboard's own.
 */
#include "windows_clipboard.h"

#include <windows.h>

namespace {

QByteArray global_bytes(HANDLE data)
{
    if (!data)
        return {};
    const void *bytes = GlobalLock(data);
    if (!bytes)
        return {};
    // GlobalSize can exceed the size asked for at allocation, so the caller cuts the copy at the
    // first NUL.
    QByteArray copy(static_cast<const char *>(bytes), qsizetype(GlobalSize(data)));
    GlobalUnlock(data);
    return copy;
}

} // namespace

windows_clipboard read_windows_clipboard()
{
    windows_clipboard seen;
    const UINT html_format = RegisterClipboardFormatW(L"HTML Format");
    seen.html_offered = IsClipboardFormatAvailable(html_format);
    seen.text_offered = IsClipboardFormatAvailable(CF_UNICODETEXT);
    if (!OpenClipboard(nullptr))
        return seen;
    // The owner renders a format when it is asked for: Qt's data object then.
    const QByteArray html = global_bytes(GetClipboardData(html_format));
    seen.html = html.left(html.indexOf('\0') < 0 ? html.size() : html.indexOf('\0'));
    const QByteArray text = global_bytes(GetClipboardData(CF_UNICODETEXT));
    const auto *units = reinterpret_cast<const char16_t *>(text.constData());
    qsizetype length = 0;
    // A unit is two bytes; the bound ends the text at the block's end when no terminator is found.
    while (length < text.size() / 2 && units[length])
        ++length;
    seen.text = QString::fromUtf16(units, length);
    CloseClipboard();
    return seen;
}
