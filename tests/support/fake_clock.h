#pragma once
// A clock the test moves on by hand in place of the program's: the quiet
// times, the waits for an answer, the held messages and the port watch's
// looks then pass at once.
#include "app/clock_timer.h"
#include "com/clock.h"

#include <QTest>

#include <atomic>
#include <chrono>

namespace fake_clock_detail {
inline std::atomic<Clock::rep> ticks{0};
inline Clock::time_point now() { return Clock::time_point(Clock::duration(ticks.load())); }
} // namespace fake_clock_detail

// Before the window is built: its timers are made on the clock in place.
inline void fake_clock_install()
{
    fake_clock_detail::ticks = Clock::now().time_since_epoch().count();
    clock_use(fake_clock_detail::now);
}

inline void fake_clock_remove() { clock_use(nullptr); }

// Moves the clock on by `by` in steps of at most `step`, running what falls
// due at each, and letting the events that causes (a received line, a
// repaint) through in between.
inline void fake_clock_pass(std::chrono::milliseconds by, std::chrono::milliseconds step = std::chrono::milliseconds(50))
{
    while (by.count() > 0) {
        const auto now = std::min(by, step);
        fake_clock_detail::ticks += std::chrono::duration_cast<Clock::duration>(now).count();
        by -= now;
        clock_timers_fire_due();
        QCoreApplication::processEvents();
    }
}

// Moves the clock on until `done()` holds, or `most` has passed; the
// receive loop, which looks at the port on real time, gets a moment at each
// step. True when `done()` held.
template <typename Done>
bool fake_clock_until(Done done, std::chrono::milliseconds most = std::chrono::seconds(30))
{
    constexpr std::chrono::milliseconds step(50);
    for (std::chrono::milliseconds passed(0);; passed += step) {
        if (done())
            return true;
        if (passed >= most)
            return false;
        fake_clock_pass(step);
        QTest::qWait(5);
    }
}
