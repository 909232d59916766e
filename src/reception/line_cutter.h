#pragma once
// Cuts the instrument's byte stream into lines at each line feed. Pieces may
// end anywhere, even inside a two-byte character; the unfinished rest waits in
// the buffer for the next piece.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A run longer than this without a line feed is handed over in pieces of this
// size, so that an instrument that never sends a line feed cannot exhaust memory.
inline constexpr std::size_t RECEIVE_BUFFER_LIMIT = 64 * 1024;

// Appends `piece` to `buffer` and moves every complete line (line feed
// included) to `lines`, in order. Whenever more than RECEIVE_BUFFER_LIMIT
// bytes stand without a line feed, their first RECEIVE_BUFFER_LIMIT bytes are
// moved to `lines` as they are (no line feed added; one byte fewer when the
// last begins a two-byte character) and `overflows` is incremented. Afterwards `buffer` holds no line feed and at most
// RECEIVE_BUFFER_LIMIT bytes.
void cut_lines(std::string &buffer, std::string_view piece, std::vector<std::string> &lines,
               std::size_t &overflows);
