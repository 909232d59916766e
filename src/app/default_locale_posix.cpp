#include "app/locale_labels.h"

#include <cstdlib>

namespace {

std::string locale_name()
{
    for (const char *variable : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char *value = std::getenv(variable); value && *value)
            return value;
    return {};
}

} // namespace

DefaultLocale default_locale()
{
    std::string name = locale_name();
    if (const auto at = name.find('@'); at != std::string::npos)
        name.erase(at);
    DefaultLocale locale;
    const auto dot = name.find('.');
    const std::string code = name.substr(0, dot);
    if (!code.empty() && code != "C" && code != "POSIX")
        locale.code = code;
    if (dot != std::string::npos && dot + 1 < name.size())
        locale.encoding = name.substr(dot + 1);
    return locale;
}
