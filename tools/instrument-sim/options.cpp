/*
 * Turns the command line into SimOptions, or into an exit status when the program should stop at
 * once. Values are checked one by one as getopt_long delivers them, and the first bad one ends the
 * parsing with a message; conflicts between options wait until all have been read. The small
 * parsers accept a text only as a whole, so trailing characters are an error. What is not given
 * keeps the value that the caller's SimOptions came with.
 */
#include "options.h"

#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// UTF-8, like a title given with --title: build_answer converts both to GB2312 in the same way.
const char *const chinese_title = "序号,高度(m),距离(m)";

// The raw string needs its own delimiter, because the text contains a closing parenthesis followed
// by a quote, in the default title, which would end a plain one.
const char usage[] = R"usage(Usage: instrument-sim [options]
Plays the surveying instrument on a serial line: waits for the read-records
frame 5A BB 35 (other bytes are ignored) and answers with a title line and
record lines of GB2312 text, each ended by a line feed.

Where it plays:
  (default)              on a new pseudo-terminal; the first line of stdout is
                         the slave path (e.g. /dev/pts/3). One slave fd stays
                         open inside the simulator, so the reader may close and
                         reopen the port without the line hanging up.
  --tty PATH             on an existing tty instead

The answer:
  --records N            N generated records "number,height,distance", the
                         same for the same N (default 100)
  --title TEXT           title line of a generated answer, UTF-8, sent as GB2312
                         (default "Number,Height(m),Distance(m)")
  --chinese-title        title "序号,高度(m),距离(m)" in GB2312
  --crlf                 end generated lines with CR LF instead of LF
  --file PATH            send the bytes of PATH as they stand instead
  --bad-bytes L:HEX[@POS]
                         put the bytes HEX (e.g. 80, B0, 80FF) into line L
                         (1 is the title) at byte POS of the line (default 0;
                         "end": just before the line end); may be repeated
  --print-answer         write the answer to stdout and exit, opening no port

Pace:
  --piece N              write at most N bytes at a time, cutting through lines
                         and characters (default: one write per line)
  --pause MS             pause after each write (milliseconds, may be a fraction)
  --rate CPS             at most CPS bytes per second; 10836 plays the real
                         instrument (119200 baud, 7 data bits, odd parity,
                         2 stop bits: 11 bits a character)
Writes never drop bytes: when the reader is slow they wait for room.

After an answer:
  (default)              answer again on every further frame; frames that
                         arrive during an answer are each answered after it
  --restart              a frame that arrives during an answer breaks it off
                         where it stands: the answer starts again from its
                         first line
  --once                 exit after the first answer
  --hangup-after N       after N lines in all (0: before the first), hang up:
                         close the line and exit. Waits first, up to
                         --drain-wait MS (default 5000), until the reader has
                         taken every byte written, because a hang-up throws
                         away what is unread. --once waits the same way.

Logs:
  --rx-log FILE          every byte received, as two upper-case hex digits and
                         a line feed
  --lf-times FILE        CLOCK_MONOTONIC nanoseconds after the write of each
                         line feed, one per line, written after each answer

Exit status: 0 after --once, a hang-up or --print-answer; 1 when the line or a
file fails; 2 on a usage error. Otherwise it runs until killed.
)usage";

bool parse_long(const char *text, long min, long &out)
{
    char *end = nullptr;
    // strtol reports overflow only through errno and never clears it, so an old error would
    // otherwise be taken for a new one.
    errno = 0;
    long value = std::strtol(text, &end, 10);
    // end == text means that no digits were found, as in an empty text; a character left at end
    // means something follows the number, as in "12x". out is written only on success, so a
    // refused value leaves it alone.
    if (errno || end == text || *end || value < min)
        return false;
    out = value;
    return true;
}

bool parse_double(const char *text, double &out)
{
    char *end = nullptr;
    errno = 0;
    double value = std::strtod(text, &end);
    // Written as !(value >= 0) rather than value < 0 so that NaN, for which every such comparison
    // is false, is refused too.
    if (errno || end == text || *end || !(value >= 0))
        return false;
    out = value;
    return true;
}

bool parse_hex(const std::string &text, std::string &out)
{
    // Two digits make one byte, so an odd count is refused: "80FF" becomes the bytes 80 and FF,
    // "80F" is an error.
    if (text.empty() || text.size() % 2)
        return false;
    out.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        char *end = nullptr;
        std::string pair = text.substr(i, 2);
        long byte = std::strtol(pair.c_str(), &end, 16);
        if (*end)
            return false;
        out.push_back(static_cast<char>(byte));
    }
    return true;
}

// L:HEX[@POS]
bool parse_bad_bytes(const char *text, BadBytes &out)
{
    std::string argument = text;
    std::size_t colon = argument.find(':');
    if (colon == std::string::npos)
        return false;
    std::size_t at = argument.find('@', colon);
    std::string hex = argument.substr(colon + 1, at == std::string::npos ? std::string::npos : at - colon - 1);
    // The minimum of 1 matters later: insert_bad_bytes uses line - 1 as an index and checks only
    // the upper bound.
    if (!parse_long(argument.substr(0, colon).c_str(), 1, out.line) || !parse_hex(hex, out.bytes))
        return false;
    if (at == std::string::npos) {
        out.offset = 0;
        return true;
    }
    std::string position = argument.substr(at + 1);
    if (position == "end") {
        // Marks the end of the line. It cannot clash with a typed position, which must be at least
        // 0.
        out.offset = -1;
        return true;
    }
    return parse_long(position.c_str(), 0, out.offset);
}

int usage_error(const char *what, const char *value)
{
    // A null value leaves out the colon and the value, for messages that concern no single
    // argument.
    std::fprintf(stderr, "instrument-sim: %s%s%s\nTry 'instrument-sim --help'.\n", what,
                 value ? ": " : "", value ? value : "");
    return 2;
}

} // namespace

std::optional<int> parse_options(int argc, char **argv, SimOptions &options)
{
    // The codes start above the character range, so none can equal the '?' that getopt_long
    // returns for an unknown option or a missing argument.
    enum { TTY = 256, RECORDS, TITLE, CHINESE, CRLF, FILE_, BAD, PRINT, PIECE, PAUSE, RATE,
           ONCE, RESTART, HANGUP, DRAIN, RXLOG, LFTIMES, HELP };
    static const option long_options[] = {
        {"tty", required_argument, nullptr, TTY},
        {"records", required_argument, nullptr, RECORDS},
        {"title", required_argument, nullptr, TITLE},
        {"chinese-title", no_argument, nullptr, CHINESE},
        {"crlf", no_argument, nullptr, CRLF},
        {"file", required_argument, nullptr, FILE_},
        {"bad-bytes", required_argument, nullptr, BAD},
        {"print-answer", no_argument, nullptr, PRINT},
        {"piece", required_argument, nullptr, PIECE},
        {"pause", required_argument, nullptr, PAUSE},
        {"rate", required_argument, nullptr, RATE},
        {"once", no_argument, nullptr, ONCE},
        {"restart", no_argument, nullptr, RESTART},
        {"hangup-after", required_argument, nullptr, HANGUP},
        {"drain-wait", required_argument, nullptr, DRAIN},
        {"rx-log", required_argument, nullptr, RXLOG},
        {"lf-times", required_argument, nullptr, LFTIMES},
        {"help", no_argument, nullptr, HELP},
        {nullptr, 0, nullptr, 0},
    };
    bool generated_only = false;
    // Silences getopt_long's own messages; the default case below reports the error instead.
    opterr = 0;
    for (;;) {
        // Noted before the call, because getopt_long moves optind on and the error message has to
        // name the option just read.
        int index = optind;
        int c = getopt_long(argc, argv, "", long_options, nullptr);
        if (c == -1)
            break;
        // Declared before the switch, since a case label may not jump over an initialisation. Both
        // start afresh for each option.
        long number = 0;
        BadBytes bad;
        switch (c) {
        case TTY: options.tty = optarg; break;
        case RECORDS:
            if (!parse_long(optarg, 0, options.records))
                return usage_error("--records needs a whole number >= 0", optarg);
            generated_only = true;
            break;
        // Writes the same field as --chinese-title, so the later of the two wins.
        case TITLE: options.title = optarg; generated_only = true; break;
        case CHINESE: options.title = chinese_title; generated_only = true; break;
        case CRLF: options.crlf = true; generated_only = true; break;
        case FILE_: options.answer_file = optarg; break;
        case BAD:
            if (!parse_bad_bytes(optarg, bad))
                return usage_error("--bad-bytes needs LINE:HEX[@POS|@end]", optarg);
            // Entries add up and keep their order, which is also the order of insertion.
            options.bad_bytes.push_back(bad);
            break;
        case PRINT: options.print_answer = true; break;
        case PIECE:
            if (!parse_long(optarg, 1, number))
                return usage_error("--piece needs a whole number >= 1", optarg);
            options.piece = static_cast<std::size_t>(number);
            break;
        case PAUSE:
            if (!parse_double(optarg, options.pause_ms))
                return usage_error("--pause needs milliseconds >= 0", optarg);
            break;
        case RATE:
            // parse_double lets 0 through, which suits a pause but not a rate, hence the second
            // test.
            if (!parse_double(optarg, options.rate) || options.rate <= 0)
                return usage_error("--rate needs characters per second > 0", optarg);
            break;
        case ONCE: options.once = true; break;
        case RESTART: options.restart = true; break;
        case HANGUP:
            // 0 is a real setting here: hang up before the first line.
            if (!parse_long(optarg, 0, options.hangup_after))
                return usage_error("--hangup-after needs a whole number >= 0", optarg);
            break;
        case DRAIN:
            if (!parse_long(optarg, 0, options.drain_wait_ms))
                return usage_error("--drain-wait needs milliseconds >= 0", optarg);
            break;
        case RXLOG: options.rx_log = optarg; break;
        case LFTIMES: options.lf_times = optarg; break;
        // Ends the parsing at once: options after --help are not looked at, while a bad one before
        // it has already been reported.
        case HELP: std::fputs(usage, stdout); return 0;
        default: return usage_error("unknown or incomplete option", argv[index]);
        }
    }
    // Words that belong to no option are left over from optind on; none is expected.
    if (optind < argc)
        return usage_error("unexpected argument", argv[optind]);
    // Tested after the loop so that the order of the options does not matter. --bad-bytes is not
    // included, because it works on a file's bytes as well.
    if (generated_only && !options.answer_file.empty())
        return usage_error("--file sends its bytes as they stand: no --records, --title, "
                           "--chinese-title or --crlf with it", nullptr);
    return std::nullopt;
}
