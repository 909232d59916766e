#include "app/locale_labels.h"

namespace {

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
