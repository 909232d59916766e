/*
 * Gives the time through a replaceable function pointer, kept in an atomic so that threads can
 * read it together.
 */
#include "com/clock.h"

#include <atomic>

namespace {

Clock::time_point real_now() { return Clock::now(); }

std::atomic<Clock::time_point (*)()> reader{real_now};

} // namespace

Clock::time_point clock_now() { return reader.load(std::memory_order_relaxed)(); }

void clock_use(Clock::time_point (*now)()) { reader = now ? now : real_now; }

bool clock_is_real() { return reader.load(std::memory_order_relaxed) == real_now; }
