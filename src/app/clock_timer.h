#pragma once
// Timers on the one clock (com/clock.h). With the real clock they are Qt's
// timers; with a test's clock they fire only when the test has moved the
// clock on past them and asks for what is due, so that no test waits for a
// real second. GUI thread only.
#include <chrono>
#include <functional>

#include <cstdint>

class QObject;

// A timer by its number: once its owner is gone the number names none, and
// the calls below do nothing with it.
using ClockTimer = std::uint64_t;

// A repeating timer, stopped; it goes with `owner`.
ClockTimer clock_timer(QObject *owner, std::chrono::milliseconds interval, std::function<void()> call);
void clock_timer_start(ClockTimer timer);
void clock_timer_stop(ClockTimer timer);
bool clock_timer_active(ClockTimer timer);

// Runs `call` once, `after` from now, unless `owner` goes first.
void clock_single_shot(QObject *owner, std::chrono::milliseconds after, std::function<void()> call);

// A test's clock moved on: runs every timer now due, in the order they fell due.
void clock_timers_fire_due();
