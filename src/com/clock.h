#pragma once
// The program's one clock for the times the instrument's line is judged by:
// the quiet before a command and after an answer, the wait for an answer, the
// keeper's writes to the disk and the port watch's looks. Tests put a clock
// of their own in its place and move it on by hand.
#include <chrono>

using Clock = std::chrono::steady_clock;

// Any thread.
Clock::time_point clock_now();

// Replaces the clock (nullptr: the real one). Only while no other thread
// reads it.
void clock_use(Clock::time_point (*now)());

// The real clock is in place.
bool clock_is_real();
