#pragma once
// Strict GB2312 decoding of one received line.
#include <QString>
#include <cstddef>
#include <string_view>

// The text of `bytes`. A byte that does not start a valid GB2312 character
// (an unassigned cell, 0x80-0xA0, a lead byte without its trail byte) shows
// as U+FFFD, and decoding goes on with the next byte, so a garbled record
// stays visible and keeps its place.
QString gb2312_decode(std::string_view bytes);

// The last character boundary of `bytes` (a line's bytes from its start) at
// or before `at_most`: the bytes after `at_most` tell whether a lead byte
// there begins a character.
std::size_t gb2312_boundary(std::string_view bytes, std::size_t at_most);

// How many of `bytes`, from the start of a line, decode the same whatever
// comes after them: all of them, unless the last is a lead byte still waiting
// for the byte that would make a character of it.
std::size_t gb2312_whole_length(std::string_view bytes);
