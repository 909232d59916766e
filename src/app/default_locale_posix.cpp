#include "app/locale_labels.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <langinfo.h>
#include <locale.h>

namespace {

// Every locale the C library can build, with its encoding, whether or not it
// is installed here: "zh_CN GB2312", "zh_CN.UTF-8 UTF-8", "de_DE@euro ISO-8859-15".
constexpr const char *supported_locales = "/usr/share/i18n/SUPPORTED";

std::string locale_name()
{
    for (const char *variable : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char *value = std::getenv(variable); value && *value)
            return value;
    return {};
}

struct LocaleName {
    std::string base;      // language and territory
    std::string codeset;   // empty when the name gives none
    std::string modifier;
};

LocaleName split(const std::string &name)
{
    LocaleName parts;
    const std::size_t at = name.find('@');
    const std::string before = name.substr(0, at);
    if (at != std::string::npos)
        parts.modifier = name.substr(at + 1);
    const std::size_t dot = before.find('.');
    parts.base = before.substr(0, dot);
    if (dot != std::string::npos)
        parts.codeset = before.substr(dot + 1);
    return parts;
}

// How the C library compares codeset names: "UTF-8", "utf8" and "UTF8" are
// one; so are "ISO-8859-1", "iso88591" and "88591".
std::string normalized(const std::string &codeset)
{
    std::string out;
    bool digits_only = true;
    for (unsigned char c : codeset)
        if (std::isalnum(c)) {
            out += char(std::tolower(c));
            digits_only = digits_only && std::isdigit(c);
        }
    return digits_only ? "iso" + out : out;
}

// The C library writes "ISO-8859-1"; locale names have long written "ISO8859-1".
std::string conventional(std::string codeset)
{
    if (codeset.rfind("ISO-8859-", 0) == 0)
        codeset.erase(3, 1);
    return codeset;
}

std::optional<std::string> installed_encoding(const std::string &name)
{
    const locale_t locale = newlocale(LC_CTYPE_MASK, name.c_str(), locale_t(nullptr));
    if (!locale)
        return std::nullopt;
    std::string codeset = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
    return codeset;
}

std::optional<std::string> supported_encoding(const std::string &name)
{
    const LocaleName wanted = split(name);
    std::ifstream list(supported_locales);
    std::string line;
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        std::string entry, charset;
        if (!(fields >> entry >> charset))
            continue;
        const LocaleName known = split(entry);
        if (known.base != wanted.base || known.modifier != wanted.modifier)
            continue;
        // A name without a codeset is the locale's default one; a codeset in
        // the name picks the entry with that encoding, however it is spelled.
        if (wanted.codeset.empty() ? known.codeset.empty() : normalized(wanted.codeset) == normalized(charset))
            return charset;
    }
    return std::nullopt;
}

// The encoding that the locale uses, not as its name spells it: "zh_CN" is
// GB2312 text. Installed locales answer for themselves; the list knows the
// others. Nothing for a locale that the system does not know.
std::optional<std::string> locale_encoding(const std::string &name)
{
    std::optional<std::string> codeset = installed_encoding(name);
    if (!codeset)
        codeset = supported_encoding(name);
    if (!codeset)
        return std::nullopt;
    return conventional(*codeset);
}

} // namespace

DefaultLocale default_locale()
{
    const std::string name = locale_name();
    const std::string code = name.substr(0, name.find_first_of(".@"));
    const bool plain_c = code.empty() || code == "C" || code == "POSIX";
    DefaultLocale locale;
    if (!plain_c)
        locale.code = code;
    // Plain C uses no encoding of its own; "C.UTF-8" does.
    if (!plain_c || name.find('.') != std::string::npos)
        locale.encoding = locale_encoding(name);
    return locale;
}
