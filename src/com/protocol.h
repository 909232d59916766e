#pragma once
// The command frame sent to the instrument, and the pace of its answer, by
// the names the rest of the program knows them by; the values are the
// profile's (instrument.h).
#include "com/instrument.h"

#include <chrono>
#include <cstdint>

inline constexpr std::uint8_t FRAME_HEAD = instrument_profile.frame.head;
inline constexpr std::uint8_t FRAME_TAIL = instrument_profile.frame.tail;
inline constexpr std::uint8_t CMD_READ_RECORDS = instrument_profile.frame.read_records;

// Sends the frame for `cmd` in one write of the serial link.
void com_write_cmd(std::uint8_t cmd);

// The answer has no end marker: quiet this long after bytes, it is over.
inline constexpr std::chrono::milliseconds ANSWER_OVER_AFTER = instrument_profile.answer_over_after;

// Silence this long after the command: the instrument is off or not ready.
inline constexpr std::chrono::milliseconds ANSWER_STARTS_WITHIN = instrument_profile.answer_starts_within;
