#pragma once
// The instrument's byte stream made into the texts the window shows, in
// order: each whole line, the pieces of a line too long to wait for its line
// feed, and at a pause the unfinished line so far. Every piece ends at a
// character boundary, so the texts joined are the decoding of the bytes
// joined, however the bytes came.
#include <QString>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct ReceivedText {
    QString text;
    bool new_line;      // false: goes on with the line the previous text left unfinished
    std::size_t bytes;  // of the stream it stands for
};

struct ReceivedStream {
    std::string unfinished;  // bytes of the line not shown yet
    bool continuing = false; // the last text shown left its line unfinished
};

// Bytes that came: their whole lines, and the pieces of a run too long for
// the buffer. `overflows` counts those pieces.
void receive_bytes(ReceivedStream &stream, std::string_view bytes, std::vector<ReceivedText> &out,
                   std::size_t &overflows);

// The line is quiet: the unfinished line up to its last whole character; a
// lead byte waits for its partner, unless `at_end` (the answer is taken to be
// over), when it shows as the decoder shows it at the end of a line.
void receive_pause(ReceivedStream &stream, bool at_end, std::vector<ReceivedText> &out);

// A new connection: what is left of the old one is dropped; returns its bytes.
std::size_t receive_restart(ReceivedStream &stream);
