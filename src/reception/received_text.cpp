/*
 * Bytes wait in `unfinished` until a line feed, an overlong run or a pause sends them through
 * show(), which decodes them and remembers whether their line goes on.
 */
#include "reception/received_text.h"
#include "com/instrument.h"
#include "reception/line_cutter.h"

namespace {

void show(ReceivedStream &stream, std::string_view bytes, std::vector<ReceivedText> &out)
{
    out.push_back({instrument_profile.decoder.decode(bytes), !stream.continuing, bytes.size()});
    // "ab" shown at a pause, then "c\n", get new_line true, then false.
    stream.continuing = bytes.empty() || bytes.back() != '\n';
}

} // namespace

void receive_bytes(ReceivedStream &stream, std::string_view bytes, std::vector<ReceivedText> &out,
                   std::size_t &overflows)
{
    std::vector<std::string> lines;
    cut_lines(stream.unfinished, bytes, lines, overflows);
    for (const std::string &line : lines)
        show(stream, line, out);
}

void receive_pause(ReceivedStream &stream, bool at_end, std::vector<ReceivedText> &out)
{
    const std::size_t whole =
        at_end ? stream.unfinished.size() : instrument_profile.decoder.whole_length(stream.unfinished);
    // Showing an empty text would mark a line as continuing.
    if (whole == 0)
        return;
    show(stream, std::string_view(stream.unfinished).substr(0, whole), out);
    stream.unfinished.erase(0, whole);
}

std::size_t receive_restart(ReceivedStream &stream)
{
    const std::size_t dropped = stream.unfinished.size();
    // Clears `continuing` too, so the next connection's first text starts a new line.
    stream = {};
    return dropped;
}
