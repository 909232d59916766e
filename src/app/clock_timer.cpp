/*
 * Keeps timers in one list under numbers, and runs them either through a QTimer or, under a test's
 * clock, by comparing due times when asked. Both ways end in fire, which looks the timer up by
 * number again, so a timer that has gone meanwhile is passed over. The kind of clock is asked when
 * a timer is added, and that timer stays of that kind.
 */
#include "app/clock_timer.h"
#include "com/clock.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <list>

namespace {

struct Timer {
    std::uint64_t id;
    std::chrono::milliseconds interval;
    std::function<void()> call;
    bool single;
    // Clears itself when the owner deletes its child timer, so it does not dangle.
    QPointer<QTimer> qt;  // with the real clock
    bool active = false;  // with a test's clock
    Clock::time_point due = {};
};

// Every timer, until its owner goes or, of a single shot, until it has run;
// a list, so that a timer stays where it is while others come and go.
std::list<Timer> timers;
// Counted up before use and not reused: the first timer is 1, and an old number cannot name a
// newer timer.
std::uint64_t last_id = 0;

Timer *find(std::uint64_t id)
{
    for (Timer &timer : timers)
        if (timer.id == id)
            return &timer;
    return nullptr;
}

void forget(std::uint64_t id)
{
    timers.remove_if([id](const Timer &timer) { return timer.id == id; });
}

void fire(std::uint64_t id)
{
    Timer *timer = find(id);
    if (!timer)
        return;
    if (!timer->single) {
        timer->call();
        return;
    }
    // The call is moved out and the entry removed before it runs, so it may add timers or delete
    // the owner without touching an entry in use. The QTimer is deleted later because its own
    // timeout signal may still be running.
    const std::function<void()> call = std::move(timer->call);
    if (timer->qt)
        timer->qt->deleteLater();
    forget(id);
    call();
}

ClockTimer add(QObject *owner, std::chrono::milliseconds interval, std::function<void()> call, bool single)
{
    const std::uint64_t id = ++last_id;
    Timer &timer = timers.emplace_back(Timer{.id = id, .interval = interval, .call = std::move(call), .single = single, .qt = {}});
    if (clock_is_real()) {
        timer.qt = new QTimer(owner);
        timer.qt->setInterval(interval);
        timer.qt->setSingleShot(single);
        timer.qt->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer.qt, &QTimer::timeout, timer.qt, [id] { fire(id); });
    }
    // The entry goes with the owner under either clock. For a single shot that has already run,
    // this finds nothing to remove.
    QObject::connect(owner, &QObject::destroyed, [id] { forget(id); });
    return id;
}

} // namespace

ClockTimer clock_timer(QObject *owner, std::chrono::milliseconds interval, std::function<void()> call)
{
    return add(owner, interval, std::move(call), false);
}

void clock_timer_start(ClockTimer id)
{
    Timer *timer = find(id);
    if (!timer)
        return;
    if (timer->qt) {
        timer->qt->start();
        return;
    }
    timer->active = true;
    // Starting a running timer again counts its interval afresh from now, as QTimer's start does.
    timer->due = clock_now() + timer->interval;
}

void clock_timer_stop(ClockTimer id)
{
    Timer *timer = find(id);
    if (!timer)
        return;
    if (timer->qt)
        timer->qt->stop();
    timer->active = false;
}

bool clock_timer_active(ClockTimer id)
{
    const Timer *timer = find(id);
    return timer && (timer->qt ? timer->qt->isActive() : timer->active);
}

void clock_single_shot(QObject *owner, std::chrono::milliseconds after, std::function<void()> call)
{
    clock_timer_start(add(owner, after, std::move(call), true));
}

void clock_timers_fire_due()
{
    // The clock and the list are looked at afresh in each round, because a call may add, stop or
    // remove timers. Of timers due at the same moment, the one added first runs first.
    for (;;) {
        const Clock::time_point now = clock_now();
        Timer *next = nullptr;
        for (Timer &timer : timers)
            if (!timer.qt && timer.active && timer.due <= now && (!next || timer.due < next->due))
                next = &timer;
        if (!next)
            return;
        // The next due time is set before the call, which may stop, restart or remove the timer.
        // It counts from the old due time, not from now: with an interval of 100 due at 100 and
        // the clock at 350, it runs for 100, 200 and 300 and is next due at 400.
        if (!next->single)
            next->due += next->interval;
        fire(next->id);
    }
}
