/*
 * Turns texts into UTF-8 for an output stream. For a list, append_list_item adds quoted items to
 * the caller's buffer and write_echo empties it whenever enough has gathered; echo_text cuts one
 * long text into pieces itself.
 */
#include "export/list_echo.h"

#include <QByteArray>

#include <ostream>

namespace {

// Bytes in write_echo, but UTF-16 code units in echo_text, where a piece can grow to three bytes a
// unit.
constexpr qsizetype piece = 16384;

void put_utf8(std::string &out, QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    out.append(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

} // namespace

void append_list_item(std::string &buffer, QStringView item)
{
    static const char hex[] = "0123456789abcdef";
    buffer.push_back('\'');
    qsizetype plain = 0; // start of the run of characters copied as they are
    for (qsizetype i = 0; i < item.size(); ++i) {
        const char16_t c = item[i].unicode();
        if (c >= 0x20 && c != '\\' && c != '\'' && c != 0x7F)
            continue;
        // Copies the plain run before the character to escape, then restarts the run after it: for
        // ab'c, ab goes out here, c after the loop.
        put_utf8(buffer, item.sliced(plain, i - plain));
        plain = i + 1;
        buffer.push_back('\\');
        switch (c) {
        case '\r': buffer.push_back('r'); break;
        case '\t': buffer.push_back('t'); break;
        case '\\': buffer.push_back('\\'); break;
        case '\'': buffer.push_back('\''); break;
        default:
            // What arrives here is below 0x20 or is 0x7F, so two digits are enough: 0x1B gives
            // \x1b.
            buffer.push_back('x');
            buffer.push_back(hex[c >> 4]);
            buffer.push_back(hex[c & 0xF]);
        }
    }
    put_utf8(buffer, item.sliced(plain));
    buffer.push_back('\'');
}

void write_echo(std::ostream &out, std::string &buffer, bool always)
{
    if (!always && buffer.size() < piece)
        return;
    out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    buffer.clear();
}

void echo_text(std::ostream &out, QStringView text)
{
    std::string buffer;
    for (qsizetype at = 0; at < text.size();) {
        qsizetype n = std::min(piece, text.size() - at);
        // A cut happens only in a full piece, so n stays at least 16,383 and the loop still
        // advances.
        if (at + n < text.size() && text[at + n - 1].isHighSurrogate())
            --n; // keep a surrogate pair together
        put_utf8(buffer, text.sliced(at, n));
        write_echo(out, buffer, true);
        at += n;
    }
}
