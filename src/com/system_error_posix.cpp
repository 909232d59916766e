#include "com/system_error.h"

#include <clocale>
#include <cstring>
#include <locale.h>

// The C library words errno in the locale's language: the number whose
// message matches is looked up again in the C locale.
QString os_error_in_english(const QString &reason)
{
    const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    if (!c_locale)
        return reason;
    QString english = reason;
    for (int number = 1; number < 256; ++number) {
        if (QString::fromLocal8Bit(strerror(number)) == reason) {
            english = QString::fromLocal8Bit(strerror_l(number, c_locale));
            break;
        }
    }
    freelocale(c_locale);
    return english;
}
