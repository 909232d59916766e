#include "reception/gb2312.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {

// An iconv descriptor is not thread-safe: each thread gets its own.
struct Decoder {
    iconv_t cd = iconv_open("UTF-16LE", "GB2312");
    ~Decoder()
    {
        if (cd != iconv_t(-1))
            iconv_close(cd);
    }
};

bool is_ascii(std::string_view bytes)
{
    for (unsigned char c : bytes)
        if (c >= 0x80)
            return false;
    return true;
}

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "iconv writes UTF-16LE straight into QString");

} // namespace

QString gb2312_decode(std::string_view bytes)
{
    if (is_ascii(bytes))
        return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));

    thread_local Decoder decoder;
    QString text(qsizetype(bytes.size()), Qt::Uninitialized);
    char *in = const_cast<char *>(bytes.data());
    std::size_t in_left = bytes.size();
    char *out = reinterpret_cast<char *>(text.data());
    std::size_t out_left = bytes.size() * sizeof(QChar);
    while (in_left > 0) {
        if (decoder.cd == iconv_t(-1) ||
            iconv(decoder.cd, &in, &in_left, &out, &out_left) == std::size_t(-1)) {
            // EILSEQ or EINVAL: the byte at `in` starts no character. One
            // output unit per input byte always fits.
            iconv(decoder.cd, nullptr, nullptr, nullptr, nullptr);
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
