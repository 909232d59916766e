#pragma once
// What each system does for standard_streams.h: one file per system.
#include <string_view>

enum class standard_stream { output, error };

// Makes the system's streams usable and a closed one harmless.
void standard_streams_open();

// Writes `utf8` as the stream wants it; false when not all of it arrived.
bool standard_stream_write(standard_stream stream, std::string_view utf8);
