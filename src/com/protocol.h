#pragma once
// The command frame sent to the instrument: head, one command byte, tail.
#include <cstdint>

inline constexpr std::uint8_t FRAME_HEAD = 0x5A;
inline constexpr std::uint8_t FRAME_TAIL = 0x35;
inline constexpr std::uint8_t CMD_READ_RECORDS = 0xBB;

// Sends the frame for `cmd` in one write of the serial link.
void com_write_cmd(std::uint8_t cmd);
