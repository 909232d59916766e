#pragma once
// The system's clipboard as another Windows program reads it, through the
// Win32 clipboard rather than Qt's view of its own data.
#include <QByteArray>
#include <QString>

struct windows_clipboard {
    bool html_offered = false;  // the registered format "HTML Format"
    QByteArray html;            // its bytes, up to the first NUL
    bool text_offered = false;  // CF_UNICODETEXT
    QString text;
};

windows_clipboard read_windows_clipboard();
