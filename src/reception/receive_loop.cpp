#include "reception/reception.h"
#include "reception/download_keep.h"
#include "reception/received_text.h"
#include "reception/reception_events.h"
#include "reception/thread_name.h"
#include "com/clock.h"
#include "com/standard_streams.h"
#include "com/com.h"
#include "com/protocol.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <string>
#include <mutex>
#include <thread>

namespace {

constexpr auto idle_sleep = std::chrono::milliseconds(100);

std::thread daemon_loop;
std::mutex stop_mutex;
std::condition_variable stop_signal;
bool stop_requested = false;

void report_dropped_before_command(std::size_t &dropped)
{
    if (dropped)
        write_standard_error("receive: " + std::to_string(dropped) + " bytes that came before the command dropped\n");
    dropped = 0;
}

bool wake_requested = false;  // under stop_mutex

// Sleeps the idle pause, or up to `until` by the clock if that comes first,
// or less when a stop or a look is asked. True when a stop is asked.
bool sleep_or_stop(Clock::time_point until)
{
    const auto pause = std::clamp(std::chrono::duration_cast<std::chrono::milliseconds>(until - clock_now()),
                                  std::chrono::milliseconds(1), idle_sleep);
    std::unique_lock lock(stop_mutex);
    const bool stop = stop_signal.wait_for(lock, pause, [] { return stop_requested || wake_requested; }) &&
                      stop_requested;
    wake_requested = false;
    return stop;
}

bool stopping()
{
    std::lock_guard lock(stop_mutex);
    return stop_requested;
}

} // namespace

void read_datax()
{
    using Kind = ReceptionEvent::Kind;
    ReceivedStream stream;
    std::vector<ReceivedText> texts;
    std::uint64_t connection = 0;
    std::size_t dropped = 0;
    // Quiet since the last byte, or since the loop began to look at the port.
    Clock::time_point quiet_since = clock_now();
    // The connection a quiet line or a lost port was told to: a Read may
    // follow the port only after the loop found it quiet, and is told again.
    std::uint64_t quiet_told = 0, lost_told = 0;
    bool lost = false;  // the port failed under the loop's last look
    const auto hand_over = [&] {
        for (ReceivedText &received : texts)
            reception_tell(connection, {received.new_line ? Kind::line : Kind::rest_of_line, std::move(received.text)});
        texts.clear();
    };
    for (;;) {
        std::uint64_t came_on = 0;
        bool asked = false;
        const std::string piece = com_read(&came_on, &asked);
        const Clock::time_point now = clock_now();
        if (came_on != connection) {
            // The port was opened anew (a Read): what is left of a line from
            // the old connection would be glued to the new answer's first line.
            if (const std::size_t left = receive_restart(stream))
                write_standard_error("receive: " + std::to_string(left) +
                                     " bytes of an unfinished line from the previous connection dropped\n");
            report_dropped_before_command(dropped);
            // Opened again right after the old one was looked at: the quiet
            // watched on the old connection counts for the new one.
            // Else the quiet counts from when the Read followed the port:
            // bytes that came since wait in it and are taken now.
            if (connection == 0 || came_on == 0 || lost) {
                const Followed followed = reception_followed();
                quiet_since = came_on && came_on == followed.connection ? std::min(now, followed.since) : now;
            }
            connection = came_on;
            quiet_told = lost_told = 0;
        }
        if (piece.empty()) {
            // The answer is over, or pauses: its last line is shown as it
            // came, up to its last whole character. A lead byte alone waits
            // for its partner another quiet time before it is taken for the end.
            const Clock::duration quiet = now - quiet_since;
            if (!stream.unfinished.empty() && quiet >= ANSWER_OVER_AFTER) {
                receive_pause(stream, quiet >= 2 * ANSWER_OVER_AFTER, texts);
                hand_over();
            }
            lost = com_lost();
            const std::uint64_t followed = reception_followed().connection;
            if (connection && connection == followed) {
                if (quiet_told != followed && stream.unfinished.empty() && quiet >= ANSWER_OVER_AFTER) {
                    quiet_told = followed;
                    download_keep_flush();
                    reception_tell(connection, {Kind::quiet});
                }
                if (lost_told != followed && lost) {
                    lost_told = followed;
                    download_keep_flush();
                    reception_tell(connection, {Kind::lost});
                }
            }
            download_keep_idle(came_on);
            // A quiet line is told when its time is up, not at the next look.
            const bool quiet_due = connection && connection == followed && quiet_told != followed;
            if (sleep_or_stop(quiet_due ? quiet_since + ANSWER_OVER_AFTER : Clock::time_point::max()))
                return;
            continue;
        }
        quiet_since = now;
        quiet_told = 0;
        reception_tell(connection, {asked ? Kind::bytes : Kind::early_bytes});
        if (!asked) {
            dropped += piece.size();
            continue;
        }
        report_dropped_before_command(dropped);
        std::size_t overflows = 0;
        download_keep(came_on, piece);
        receive_bytes(stream, piece, texts, overflows);
        if (overflows)
            write_standard_error("receive buffer full: " + std::to_string(overflows) +
                                 " pieces of a line without a line feed handed over as they are\n");
        hand_over();
        if (stopping())
            return;
    }
}

void daemon_thead()
{
    name_this_thread("daemon_loop");
    std::thread figure_loop([] {
        name_this_thread("figure_loop");
        read_datax();
        // Runs on the loop's own thread after its last read, so the open file needs no lock.
        download_keep_close();
    });
    figure_loop.join();
}

void receive_loop_wake()
{
    {
        std::lock_guard lock(stop_mutex);
        wake_requested = true;
    }
    stop_signal.notify_all();
}

void start_thread()
{
    {
        std::lock_guard lock(stop_mutex);
        stop_requested = false;
    }
    // The previous thread must have been joined: assigning over a joinable std::thread ends the
    // program.
    daemon_loop = std::thread(daemon_thead);
}

void reception_stop()
{
    {
        std::lock_guard lock(stop_mutex);
        stop_requested = true;
    }
    stop_signal.notify_all();
    // False when no thread was started, which makes a stop without a start harmless.
    if (daemon_loop.joinable())
        daemon_loop.join();
}
