#pragma once
// The user's default locale and the language it chooses for the window.
#include <optional>
#include <string>

struct DefaultLocale {
    std::optional<std::string> code;      // language and territory, e.g. "zh_CN"
    std::optional<std::string> encoding;  // e.g. "UTF-8", "GB2312"
};

// The user's default locale: on Linux from the environment as the C library
// ranks it (LC_ALL, then LC_CTYPE, then LANG; "C", "POSIX" and an unset
// locale have no code; the encoding is the one the locale uses, none for
// those and for a locale the system does not know), on Windows the user's
// locale setting and its ANSI code page.
DefaultLocale default_locale();

// The start-up diagnostic line, e.g. "('zh_CN', 'UTF-8')"; a missing part is None.
std::string locale_line(const DefaultLocale &locale);

// Chinese texts exactly when the code is "zh_CN", English otherwise.
bool chinese_texts(const std::optional<std::string> &code);
