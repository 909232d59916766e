#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// Bytes that are not GB2312 text, put into one line of the answer.
struct BadBytes {
    long line = 0;          // 1 is the title line
    std::string bytes;
    long offset = 0;        // from the start of the line; -1: just before its line end
};

struct SimOptions {
    std::string tty;                 // empty: play on a new pseudo-terminal
    std::string answer_file;         // empty: generate the answer
    long records = 100;
    std::string title = "Number,Height(m),Distance(m)";  // UTF-8, sent as GB2312
    bool crlf = false;
    std::vector<BadBytes> bad_bytes;
    std::size_t piece = 0;           // 0: one write per line
    double pause_ms = 0;
    double rate = 0;                 // bytes per second; 0: as fast as the reader takes them
    long hangup_after = -1;          // lines; -1: never
    long drain_wait_ms = 5000;
    bool once = false;
    bool restart = false;            // a frame during an answer starts it again
    std::string rx_log;
    std::string lf_times;
    bool print_answer = false;
};

// Fills `options` from the command line. Gives nothing to go on, or the
// exit status to leave with (after --help, or a usage error already reported).
std::optional<int> parse_options(int argc, char **argv, SimOptions &options);
