#pragma once
// Standard output and standard error, which every line this program writes
// for its user or a caller goes through. A stream that is closed, or a pipe
// whose reader has gone, costs the line and nothing else: the program lives
// on and does what it was doing. Text is UTF-8; a Windows console shows it
// as the characters it is, a file or a pipe gets the UTF-8 bytes.
#include <string_view>

// Called first thing at start-up: makes the streams reach the user where the
// system would not (a Windows GUI program starts without a console), and
// makes a closed one harmless. From then on std::cout and std::cerr write
// through write_standard_output and write_standard_error too.
void standard_streams_attach();

// Whether all of `utf8` reached the stream. Safe from any thread.
bool write_standard_output(std::string_view utf8);
bool write_standard_error(std::string_view utf8);
