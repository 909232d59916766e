#include "reception/line_cutter.h"
#include "com/instrument.h"

void cut_lines(std::string &buffer, std::string_view piece, std::vector<std::string> &lines,
               std::size_t &overflows)
{
    buffer.append(piece);
    std::size_t start = 0;
    // Only the newly added bytes can hold a line feed: the buffer held none.
    std::size_t scan = buffer.size() - piece.size();
    for (;;) {
        const std::size_t lf = buffer.find('\n', scan);
        const std::size_t run_end = lf == std::string::npos ? buffer.size() : lf;
        while (run_end - start > RECEIVE_BUFFER_LIMIT) {
            // A piece that ended inside a character would decode its two halves apart.
            const std::size_t whole =
                instrument_profile.decoder.boundary(std::string_view(buffer).substr(start), RECEIVE_BUFFER_LIMIT);
            lines.emplace_back(buffer, start, whole);
            start += whole;
            ++overflows;
        }
        if (lf == std::string::npos)
            break;
        lines.emplace_back(buffer, start, lf + 1 - start);
        start = scan = lf + 1;
    }
    buffer.erase(0, start);
}
