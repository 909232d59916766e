#include "reception/gb2312.h"
#include "reception/gb2312_table.h"

// A table rather than the system's converter: glibc's iconv exists only on
// Linux, and Windows' code page 936 is GBK, which takes 1,391 more cells and
// reads two cells differently. One table gives both builds the same text.

namespace {

bool is_row_byte(unsigned char c) { return c >= 0xA1 && c <= 0xFE; }

} // namespace

QString gb2312_decode(std::string_view bytes)
{
    QString text(qsizetype(bytes.size()), Qt::Uninitialized);
    QChar *out = text.data();
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = in + bytes.size();
    while (in < end) {
        const unsigned char lead = *in;
        if (lead < 0x80) {
            *out++ = QChar(lead);
            ++in;
            continue;
        }
        char16_t unit = 0;
        if (is_row_byte(lead) && end - in >= 2 && is_row_byte(in[1]))
            unit = gb2312_cells[(lead - 0xA1) * 94 + (in[1] - 0xA1)];
        if (unit) {
            *out++ = QChar(unit);
            in += 2;
        } else {
            // This byte starts no character: it alone is replaced, and the
            // next byte may still start one.
            *out++ = QChar(u'\uFFFD');
            ++in;
        }
    }
    text.truncate(qsizetype(out - text.data()));
    return text;
}
