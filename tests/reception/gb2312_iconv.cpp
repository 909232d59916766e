/*
 * Decodes through one iconv descriptor, opened at the first call and kept for later ones, and
 * resumes one byte further after each failure.
 */
#include "gb2312_iconv.h"

#include <iconv.h>

#include <cstring>
#include <stdexcept>

QString gb2312_decode_by_iconv(std::string_view bytes)
{
    static iconv_t cd = iconv_open("UTF-16LE", "GB2312");
    if (cd == iconv_t(-1))
        throw std::runtime_error("glibc has no GB2312 converter");
    // One unit per byte is enough: a character takes one or two bytes, a refused byte gives one
    // U+FFFD.
    QString text(qsizetype(bytes.size()), Qt::Uninitialized);
    char *in = const_cast<char *>(bytes.data());
    std::size_t in_left = bytes.size();
    char *out = reinterpret_cast<char *>(text.data());
    std::size_t out_left = bytes.size() * sizeof(QChar);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    while (in_left > 0) {
        // A failure leaves `in` at the refused byte and `out` after the last good character, so B2
        // 0A gives U+FFFD, then the line feed.
        if (iconv(cd, &in, &in_left, &out, &out_left) == std::size_t(-1)) {
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            const char16_t replacement = u'\uFFFD';
            std::memcpy(out, &replacement, sizeof replacement);
            out += sizeof replacement;
            out_left -= sizeof replacement;
            ++in;
            --in_left;
        }
    }
    text.truncate(qsizetype((out - reinterpret_cast<char *>(text.data())) / sizeof(QChar)));
    return text;
}
