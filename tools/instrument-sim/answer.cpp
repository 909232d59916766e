/*
 * Builds the whole answer in memory: a title and computed records, or the bytes of a file, then
 * the bad bytes put into chosen lines, then the offsets of the line ends. The offsets come last
 * because each insertion moves what follows it. A step that fails leaves a message in `error` and
 * stops the rest.
 */
#include "answer.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

bool to_gb2312(const std::string &utf8, std::string &out)
{
    iconv_t cd = iconv_open("GB2312", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    std::string in = utf8;
    // Ample room: a Chinese character takes 3 bytes in UTF-8 and 2 in GB2312. The unwritten tail
    // is cut off after the conversion.
    out.assign(in.size() * 2 + 4, '\0');
    char *src = in.data(), *dst = out.data();
    std::size_t src_left = in.size(), dst_left = out.size();
    bool ok = iconv(cd, &src, &src_left, &dst, &dst_left) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    out.resize(out.size() - dst_left);
    return ok;
}

// Values that look measured but are the same on every run for the same
// record number, so that a test can ask for the expected answer.
std::string record_line(long number)
{
    // The product wraps modulo 2^32. Record 1 gives 2654435761, whose remainder by 29500 is 25761,
    // so the height is 26.261; the distance leaves out the lowest 9 bits and comes to 11.444.
    std::uint32_t mix = static_cast<std::uint32_t>(number) * 2654435761U;
    long height_mm = 500 + static_cast<long>(mix % 29500);            // 0.500 .. 29.999 m
    long distance_mm = 1000 + static_cast<long>((mix >> 9) % 199000);  // 1.000 .. 199.999 m
    char text[64];
    std::snprintf(text, sizeof text, "%ld,%ld.%03ld,%ld.%03ld", number, height_mm / 1000,
                  height_mm % 1000, distance_mm / 1000, distance_mm % 1000);
    return text;
}

bool generate(const SimOptions &options, std::string &bytes, std::string &error)
{
    std::string title;
    if (!to_gb2312(options.title, title)) {
        error = "the title has characters that GB2312 lacks (or is not UTF-8)";
        return false;
    }
    const char *end = options.crlf ? "\r\n" : "\n";
    bytes = title + end;
    for (long n = 1; n <= options.records; ++n)
        bytes += record_line(n) + end;
    return true;
}

bool read_file(const std::string &path, std::string &bytes, std::string &error)
{
    std::ifstream in(path, std::ios::binary);
    if (in)
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

std::vector<std::string> split_after_line_feeds(const std::string &bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t lf = bytes.find('\n', start);
        // A line keeps its line feed, and a last piece without one still counts as a line, so
        // joining the pieces restores the same bytes.
        std::size_t stop = lf == std::string::npos ? bytes.size() : lf + 1;
        lines.push_back(bytes.substr(start, stop - start));
        start = stop;
    }
    return lines;
}

bool insert_bad_bytes(const std::vector<BadBytes> &all, std::string &bytes, std::string &error)
{
    if (all.empty())
        return true;
    // Split once, before any insertion: an inserted line feed does not renumber lines for later
    // entries, but bytes already put into a line do count in later offsets.
    std::vector<std::string> lines = split_after_line_feeds(bytes);
    for (const BadBytes &bad : all) {
        if (bad.line > static_cast<long>(lines.size())) {
            error = "--bad-bytes names line " + std::to_string(bad.line) + ", the answer has " +
                    std::to_string(lines.size());
            return false;
        }
        std::string &line = lines[bad.line - 1];
        std::size_t body = line.size();
        if (body && line[body - 1] == '\n')
            --body;
        if (body && line[body - 1] == '\r')
            --body;
        // An offset equal to body is allowed and means just before the line end, the place a
        // negative offset stands for.
        if (bad.offset > static_cast<long>(body)) {
            error = "--bad-bytes offset " + std::to_string(bad.offset) + " is past the end of line " +
                    std::to_string(bad.line);
            return false;
        }
        line.insert(bad.offset < 0 ? body : static_cast<std::size_t>(bad.offset), bad.bytes);
    }
    bytes.clear();
    for (const std::string &line : lines)
        bytes += line;
    return true;
}

} // namespace

bool build_answer(const SimOptions &options, Answer &answer, std::string &error)
{
    answer = {};
    bool ok = options.answer_file.empty() ? generate(options, answer.bytes, error)
                                          : read_file(options.answer_file, answer.bytes, error);
    if (!ok || !insert_bad_bytes(options.bad_bytes, answer.bytes, error))
        return false;
    for (std::size_t i = 0; i < answer.bytes.size(); ++i)
        if (answer.bytes[i] == '\n')
            answer.line_ends.push_back(i + 1);
    return true;
}
