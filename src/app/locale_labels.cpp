/*
 * Formats a locale for display and decides from the code alone, never the encoding, whether texts
 * are Chinese.
 */
#include "app/locale_labels.h"

namespace {

void append_quoted(std::string &line, const std::optional<std::string> &part)
{
    // A present but empty part prints as '', so it stays distinct from None.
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

bool chinese_texts(const std::optional<std::string> &code) { return code && *code == "zh_CN"; }
