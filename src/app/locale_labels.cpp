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

void append_quoted(std::string &line, const std::optional<std::string> &part)
{
    if (!part) {
        line += "None";
        return;
    }
    line += '\'';
    line += *part;
    line += '\'';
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

std::string locale_line(const DefaultLocale &locale)
{
    std::string line = "(";
    append_quoted(line, locale.code);
    line += ", ";
    append_quoted(line, locale.encoding);
    line += ')';
    return line;
}

ButtonLabels labels_for(const std::optional<std::string> &code)
{
    if (code && *code == "zh_CN")
        return {"读取记录", "拷贝记录", "保存文件"};
    return {"Read", "Copy", "Save"};
}
