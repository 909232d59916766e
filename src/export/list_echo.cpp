#include "export/list_echo.h"

#include "export/ascii_lanes.h"

#include <QChar>

#include <algorithm>

#include <ostream>

namespace {

// UTF-16 code units converted at a time: the most bytes they can take.
constexpr std::size_t run = 4096;
constexpr std::size_t run_bytes = 3 * run;
// ... and inside a list item's quotes, where an escape such as \x1f takes four.
constexpr std::size_t run_escaped_bytes = 4 * run;

void make_room(echo_out &echo, std::size_t bytes)
{
    if (echo.used + bytes <= sizeof echo.bytes)
        return;
    echo.out.write(echo.bytes, static_cast<std::streamsize>(echo.used));
    echo.used = 0;
}

// The UTF-8 of the character at `at`, not ASCII, as QString::toUtf8 makes
// it: a surrogate without its partner becomes '?'.
char *put_non_ascii(char *out, const char16_t *&at, const char16_t *end)
{
    const char32_t c = *at++;
    if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (!QChar::isSurrogate(c)) {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (QChar::isHighSurrogate(c) && at < end && QChar::isLowSurrogate(*at)) {
        const char32_t u = QChar::surrogateToUcs4(static_cast<char16_t>(c), *at++);
        *out++ = static_cast<char>(0xF0 | (u >> 18));
        *out++ = static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (u & 0x3F));
    } else {
        *out++ = '?';
    }
    return out;
}

// UTF-8 of at most `run` code units.
void put_utf8(echo_out &echo, const char16_t *at, const char16_t *end)
{
    make_room(echo, run_bytes);
    char *out = echo.bytes + echo.used;
    while (at < end) {
        // Records are ASCII: eight code units at a time while they are.
        while (end - at >= 8) {
            const eight_units units = load_eight(at);
            if (any_lane(units > 0x7F))
                break;
            store_narrowed(out, units);
            out += 8;
            at += 8;
        }
        if (at == end)
            break;
        if (*at < 0x80)
            *out++ = static_cast<char>(*at++);
        else
            out = put_non_ascii(out, at, end);
    }
    echo.used = static_cast<std::size_t>(out - echo.bytes);
}

// Where a run of at most `run` code units from `at` ends, never inside a
// surrogate pair.
const char16_t *run_end(const char16_t *at, const char16_t *end)
{
    const char16_t *stop = end - at > static_cast<std::ptrdiff_t>(run) ? at + run : end;
    if (stop < end && QChar::isHighSurrogate(stop[-1]))
        --stop;
    return stop;
}

// Any length, a run at a time; a surrogate pair is never cut.
void put_text(echo_out &echo, const char16_t *at, const char16_t *end)
{
    while (at < end) {
        const char16_t *const stop = run_end(at, end);
        put_utf8(echo, at, stop);
        at = stop;
    }
}

void put_byte(echo_out &echo, char c)
{
    make_room(echo, 1);
    echo.bytes[echo.used++] = c;
}

} // namespace

void echo_text(echo_out &echo, QStringView text) { put_text(echo, text.utf16(), text.utf16() + text.size()); }

void echo_ascii(echo_out &echo, const char *text)
{
    for (; *text; ++text)
        put_byte(echo, *text);
}

void echo_list_item(echo_out &echo, QStringView item)
{
    static const char hex[] = "0123456789abcdef";
    put_byte(echo, '\'');
    // Escaped or not, each character goes straight into the buffer, in one
    // pass: an item is mostly a record's line of printable ASCII.
    const char16_t *at = item.utf16();
    const char16_t *const end = at + item.size();
    while (at < end) {
        const char16_t *const stop = run_end(at, end);
        make_room(echo, run_escaped_bytes);
        char *out = echo.bytes + echo.used;
        while (at < stop) {
            // Eight at a time while they need neither escape nor UTF-8. The
            // last few are the last eight again where the eight before them
            // went out so, written over bytes that are already theirs;
            // otherwise they are padded with blanks, and the room made takes
            // eight more bytes than they become.
            for (const char16_t *const plain_from = at; at < stop;) {
                const auto count = static_cast<std::size_t>(std::min<std::ptrdiff_t>(stop - at, 8));
                const bool again = count < 8 && at - plain_from >= 8;
                const eight_units units = count == 8 ? load_eight(at)
                                          : again    ? load_eight(stop - 8)
                                                     : load_padded(at, count, u' ');
                if (any_lane((units < 0x20) | (units > 0x7E) | (units == 0x5C) | (units == 0x27)))
                    break;
                store_narrowed(again ? out + count - 8 : out, units);
                out += count;
                at += count;
            }
            if (at == stop)
                break;
            const char16_t c = *at;
            if (c >= 0x20 && c < 0x7F && c != '\\' && c != '\'') {
                *out++ = static_cast<char>(c);
                ++at;
                continue;
            }
            if (c >= 0x80) {
                out = put_non_ascii(out, at, stop);
                continue;
            }
            ++at;
            *out++ = '\\';
            switch (c) {
            case '\r': *out++ = 'r'; break;
            case '\t': *out++ = 't'; break;
            case '\\': *out++ = '\\'; break;
            case '\'': *out++ = '\''; break;
            default:
                *out++ = 'x';
                *out++ = hex[c >> 4];
                *out++ = hex[c & 0xF];
            }
        }
        echo.used = static_cast<std::size_t>(out - echo.bytes);
    }
    put_byte(echo, '\'');
}

void echo_flush(echo_out &echo)
{
    echo.out.write(echo.bytes, static_cast<std::streamsize>(echo.used));
    echo.out.flush();
    echo.used = 0;
}
