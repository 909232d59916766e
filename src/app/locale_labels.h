#pragma once
// The user's default locale and the button labels it chooses.
#include <optional>
#include <string>

struct DefaultLocale {
    std::optional<std::string> code;      // language and territory, e.g. "zh_CN"
    std::optional<std::string> encoding;  // e.g. "UTF-8"
};

// The user's default locale: on Linux from the environment as the C library
// ranks it (LC_ALL, then LC_CTYPE, then LANG; "C", "POSIX" and an unset
// locale have no code), on Windows the user's locale setting.
DefaultLocale default_locale();

// The start-up diagnostic line, e.g. "('zh_CN', 'UTF-8')"; a missing part is None.
std::string locale_line(const DefaultLocale &locale);

struct ButtonLabels {
    const char *read;
    const char *copy;
    const char *save;
};

// Chinese labels exactly when the code is "zh_CN", English otherwise.
ButtonLabels labels_for(const std::optional<std::string> &code);
