#pragma once
// Strict GB2312 decoding of one received line.
#include <QString>
#include <string_view>

// The text of `bytes`. A byte that does not start a valid GB2312 character
// (an unassigned cell, 0x80-0xA0, a lead byte without its trail byte) shows
// as U+FFFD, and decoding goes on with the next byte, so a garbled record
// stays visible and keeps its place.
QString gb2312_decode(std::string_view bytes);
