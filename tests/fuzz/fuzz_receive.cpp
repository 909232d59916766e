// The receive path: a byte stream cut into pieces as the port happens to
// deliver them, then into lines, each decoded for the text area.
//
// Input: one byte of settings (bit 0: piece sizes in KiB rather than bytes),
// one byte n, n piece sizes (0 is an empty poll; after 4,096 polls the rest
// comes at once), then the stream: a byte
// 0xFF with three more bytes b and a little-endian u16 c stands for b
// repeated c*4 times, so that runs beyond the receive buffer's limit fit into
// a small input; any other byte stands for itself. The stream stops growing
// at 256 KiB, four times the buffer's limit, which keeps a run quick.
#include "fuzz_check.h"
#include "com/gb2312.h"
#include "reception/line_cutter.h"

#include <string>
#include <vector>

namespace {

std::string expand_stream(fuzz_bytes &in)
{
    constexpr std::size_t budget = 1 << 18;
    std::string stream;
    while (!in.empty() && stream.size() < budget) {
        const uint8_t b = in.u8();
        if (b == 0xFF && in.left >= 3) {
            const char repeated = char(in.u8());
            const std::size_t count = std::size_t(in.u16()) * 4;
            stream.append(count, repeated);
        } else {
            stream += char(b);
        }
    }
    return stream;
}

// The lines the stream holds, worked out from the whole of it: every line
// feed ends a line; a run of more than the limit without one goes out in
// pieces of the limit, one byte fewer where the byte after the piece makes a
// character of its last (decoded alone, the piece would end otherwise than
// within its line); the rest waits.
void expected_lines(const std::string &stream, std::vector<std::string> &lines, std::string &rest,
                    std::size_t &overflows)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t lf = stream.find('\n', start);
        const std::size_t end = lf == std::string::npos ? stream.size() : lf;
        while (end - start > RECEIVE_BUFFER_LIMIT) {
            const std::string_view run = std::string_view(stream).substr(start);
            const bool splits = !gb2312_decode(run.substr(0, RECEIVE_BUFFER_LIMIT + 1))
                                     .startsWith(gb2312_decode(run.substr(0, RECEIVE_BUFFER_LIMIT)));
            const std::size_t piece = splits ? RECEIVE_BUFFER_LIMIT - 1 : RECEIVE_BUFFER_LIMIT;
            lines.push_back(stream.substr(start, piece));
            start += piece;
            ++overflows;
        }
        if (lf == std::string::npos)
            break;
        lines.push_back(stream.substr(start, lf + 1 - start));
        start = lf + 1;
    }
    rest = stream.substr(start);
}

// Every byte of the line shows in the decoded text: an ASCII byte as itself,
// a GB2312 pair (both bytes 0xA1 to 0xFE) as one character, any other byte as
// one U+FFFD. So no line feed or comma is ever swallowed by a character.
void check_decoded(const std::string &line)
{
    const QString text = gb2312_decode(line);
    qsizetype j = 0;
    std::size_t i = 0;
    const auto in_pair_range = [](char c) { return uint8_t(c) >= 0xA1 && uint8_t(c) <= 0xFE; };
    while (i < line.size()) {
        FUZZ_CHECK(j < text.size(), "decoded text ends at byte %zu of %zu", i, line.size());
        const char16_t c = text[j].unicode();
        if (uint8_t(line[i]) < 0x80) {
            FUZZ_CHECK(c == uint8_t(line[i]), "byte %zu (0x%02X) shows as U+%04X", i, uint8_t(line[i]), c);
            i += 1;
        } else if (c == 0xFFFD) {
            i += 1;
        } else {
            FUZZ_CHECK(c >= 0x80 && !QChar::isSurrogate(c), "U+%04X for bytes at %zu", c, i);
            FUZZ_CHECK(i + 1 < line.size() && in_pair_range(line[i]) && in_pair_range(line[i + 1]),
                       "one character for bytes that are no GB2312 pair, at %zu", i);
            i += 2;
        }
        ++j;
    }
    FUZZ_CHECK(j == text.size(), "decoded text has %lld characters more than the bytes", (long long)(text.size() - j));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    fuzz_bytes in{data, size};
    const std::size_t unit = in.u8() & 1 ? 1024 : 1;
    std::vector<std::size_t> sizes(in.u8() % 32);
    for (std::size_t &s : sizes)
        s = in.u8() * unit;
    const std::string stream = expand_stream(in);

    std::vector<std::string> expected;
    std::string expected_rest;
    std::size_t expected_overflows = 0;
    expected_lines(stream, expected, expected_rest, expected_overflows);

    // All at once, as one poll would bring it.
    std::string buffer;
    std::vector<std::string> lines;
    std::size_t overflows = 0;
    cut_lines(buffer, stream, lines, overflows);
    FUZZ_CHECK(lines == expected && buffer == expected_rest && overflows == expected_overflows,
               "whole stream: %zu lines, %zu waiting, %zu overflows; expected %zu, %zu, %zu", lines.size(),
               buffer.size(), overflows, expected.size(), expected_rest.size(), expected_overflows);

    // In pieces: the same lines, and between polls the buffer never holds a
    // line feed or more than the limit.
    buffer.clear();
    lines.clear();
    overflows = 0;
    bool any_nonempty = false;
    for (std::size_t s : sizes)
        any_nonempty |= s > 0;
    constexpr std::size_t polls = 4096;
    std::size_t at = 0;
    for (std::size_t k = 0; at < stream.size(); ++k) {
        const std::size_t n = any_nonempty && k < polls ? std::min(sizes[k % sizes.size()], stream.size() - at)
                                                        : stream.size() - at;
        cut_lines(buffer, std::string_view(stream).substr(at, n), lines, overflows);
        at += n;
        FUZZ_CHECK(buffer.find('\n') == std::string::npos, "a line feed waits in the buffer after %zu bytes", at);
        FUZZ_CHECK(buffer.size() <= RECEIVE_BUFFER_LIMIT, "buffer holds %zu bytes", buffer.size());
    }
    FUZZ_CHECK(lines == expected && buffer == expected_rest && overflows == expected_overflows,
               "in pieces: %zu lines, %zu waiting, %zu overflows; expected %zu, %zu, %zu", lines.size(),
               buffer.size(), overflows, expected.size(), expected_rest.size(), expected_overflows);

    std::string joined;
    QString decoded_pieces;
    for (const std::string &line : lines) {
        joined += line;
        check_decoded(line);
        decoded_pieces += gb2312_decode(line);
    }
    FUZZ_CHECK(joined + buffer == stream, "bytes lost or added");
    // Pieces end at characters: decoded apart, they read as decoded together.
    FUZZ_CHECK(decoded_pieces == gb2312_decode(joined), "a piece ends inside a character");
    return 0;
}
