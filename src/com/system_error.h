#pragma once
// Qt words the system's reason for a failed file operation in the user's
// language: Qt's own texts through its translations, the system's through
// the C library (Linux) or the system's message tables (Windows). Standard
// error stays English, so the reason is worded again.
#include <QString>

// The English wording of `reason`, a file device's error string; `reason`
// itself when it is not one the program knows.
QString system_error_in_english(const QString &reason);

// The same for the system's own messages, one file per platform.
QString os_error_in_english(const QString &reason);
