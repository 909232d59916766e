#pragma once
// The command frame sent to the instrument: head, one command byte, tail;
// and the pace of its answer, which has no end marker.
#include <chrono>
#include <cstdint>

inline constexpr std::uint8_t FRAME_HEAD = 0x5A;
inline constexpr std::uint8_t FRAME_TAIL = 0x35;
inline constexpr std::uint8_t CMD_READ_RECORDS = 0xBB;

// Sends the frame for `cmd` in one write of the serial link.
void com_write_cmd(std::uint8_t cmd);

// The instrument sends about 10,836 characters a second (119200 baud, 11 bits
// a character), a record line every 2 ms or so, and the receive loop looks at
// the port at least every 0.1 s. A second without bytes is hundreds of lines'
// time and ten of the loop's pauses: the answer is over.
inline constexpr std::chrono::milliseconds ANSWER_OVER_AFTER{1000};

// The instrument starts answering at once; three seconds of silence after the
// command means it is off or not ready. A late answer still shows as it comes.
inline constexpr std::chrono::milliseconds ANSWER_STARTS_WITHIN{3000};
