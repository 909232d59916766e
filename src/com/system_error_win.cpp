#include "com/system_error.h"

#include <windows.h>

namespace {

QString message(DWORD number, WORD language)
{
    wchar_t *text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, number, language, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    QString result = length ? QString::fromWCharArray(text, static_cast<qsizetype>(length)).trimmed() : QString();
    LocalFree(text);
    return result;
}

} // namespace

// Qt asks Windows for the message in the user's language; the code whose
// message matches is asked for again in English, which every Windows has.
QString os_error_in_english(const QString &reason)
{
    for (DWORD number = 1; number < 2000; ++number) {
        if (message(number, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT)) == reason) {
            const QString english = message(number, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
            return english.isEmpty() ? QStringLiteral("Windows error %1").arg(number) : english;
        }
    }
    return reason;
}
