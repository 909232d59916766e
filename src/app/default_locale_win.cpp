#include "app/locale_labels.h"

#include <windows.h>

// The user's locale as Windows keeps it ("zh-CN"), written the way the
// rest of the program compares it ("zh_CN"); its encoding is the user's
// ANSI code page, named as on Windows ("cp936").
DefaultLocale default_locale()
{
    DefaultLocale locale;
    wchar_t name[LOCALE_NAME_MAX_LENGTH];
    const int length = GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
    if (length > 1) {
        std::string code;
        // A script part ("zh-Hans-CN") is not part of a language-and-territory code.
        for (int i = 0; i < length - 1; ++i)
            code += name[i] == L'-' ? '_' : char(name[i]);
        if (const auto first = code.find('_'), last = code.rfind('_'); first != last)
            code.erase(first, last - first);
        locale.code = code;
    }
    locale.encoding = "cp" + std::to_string(GetACP());
    return locale;
}
