#include "com/gb2312.h"
#include "com/gb2312_table.h"

#include <algorithm>

// A table rather than the system's converter: glibc's iconv exists only on
// Linux, and Windows' code page 936 is GBK, which takes 1,391 more cells and
// reads two cells differently. One table gives both builds the same text.

namespace {

bool is_row_byte(unsigned char c) { return c >= 0xA1 && c <= 0xFE; }

// Whether some trail byte makes a character of `lead`: a row that holds one.
bool may_lead(unsigned char lead)
{
    if (!is_row_byte(lead))
        return false;
    const char16_t *row = gb2312_cells + (lead - 0xA1) * 94;
    for (int cell = 0; cell < 94; ++cell)
        if (row[cell])
            return true;
    return false;
}

// A byte and the next make a character.
bool pair_at(const unsigned char *in, const unsigned char *end)
{
    return is_row_byte(in[0]) && end - in >= 2 && is_row_byte(in[1]) && gb2312_cells[(in[0] - 0xA1) * 94 + (in[1] - 0xA1)];
}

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
        if (pair_at(in, end)) {
            *out++ = QChar(gb2312_cells[(lead - 0xA1) * 94 + (in[1] - 0xA1)]);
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

std::size_t gb2312_boundary(std::string_view bytes, std::size_t at_most)
{
    const auto *begin = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *in = begin, *end = begin + bytes.size(), *limit = begin + std::min(at_most, bytes.size());
    while (in < limit) {
        const std::ptrdiff_t step = *in >= 0x80 && pair_at(in, end) ? 2 : 1;
        if (in + step > limit)
            break;
        in += step;
    }
    return std::size_t(in - begin);
}

std::size_t gb2312_whole_length(std::string_view bytes)
{
    const std::size_t whole = gb2312_boundary(bytes, bytes.size());
    return whole > 0 && may_lead(static_cast<unsigned char>(bytes[whole - 1])) &&
                   gb2312_boundary(bytes, whole - 1) == whole - 1
               ? whole - 1
               : whole;
}
