#include "export/list_echo.h"

#include <QByteArray>

namespace {

void append_item(std::string &out, QStringView item)
{
    static const char hex[] = "0123456789abcdef";
    out.push_back('\'');
    qsizetype plain = 0; // start of the run of characters copied as they are
    auto flush = [&](qsizetype end) {
        if (end <= plain)
            return;
        const QByteArray utf8 = item.mid(plain, end - plain).toUtf8();
        out.append(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    };
    for (qsizetype i = 0; i < item.size(); ++i) {
        const char16_t c = item[i].unicode();
        if (c >= 0x20 && c != '\\' && c != '\'' && c != 0x7F)
            continue;
        flush(i);
        plain = i + 1;
        out.push_back('\\');
        switch (c) {
        case '\r': out.push_back('r'); break;
        case '\t': out.push_back('t'); break;
        case '\\': out.push_back('\\'); break;
        case '\'': out.push_back('\''); break;
        default:
            out.push_back('x');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0xF]);
        }
    }
    flush(item.size());
    out.push_back('\'');
}

} // namespace

std::string echo_list(std::span<const QStringView> items)
{
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += ", ";
        append_item(out, items[i]);
    }
    out += ']';
    return out;
}
