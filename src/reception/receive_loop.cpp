#include "reception/reception.h"
#include "reception/download_keep.h"
#include "reception/received_text.h"
#include "reception/thread_name.h"
#include "app/download.h"
#include "app/main_window.h"
#include "com/standard_streams.h"
#include "com/com.h"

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

// Sleeps the idle pause, or less when a stop is asked. True when asked.
bool sleep_or_stop()
{
    std::unique_lock lock(stop_mutex);
    return stop_signal.wait_for(lock, idle_sleep, [] { return stop_requested; });
}

bool stopping()
{
    std::lock_guard lock(stop_mutex);
    return stop_requested;
}

} // namespace

void read_datax()
{
    ReceivedStream stream;
    std::vector<ReceivedText> texts;
    std::uint64_t connection = 0;
    std::size_t dropped = 0;
    const auto hand_over = [&] {
        for (const ReceivedText &received : texts)
            text_append_received(received.text, connection, received.new_line);
        texts.clear();
        download_holding_partial(!stream.unfinished.empty());
    };
    for (;;) {
        std::uint64_t came_on = 0;
        bool asked = false;
        const std::string piece = com_read(&came_on, &asked);
        download_port_looked(came_on, !piece.empty());
        if (came_on != connection) {
            // The port was opened anew (a Read): what is left of a line from
            // the old connection would be glued to the new answer's first line.
            if (const std::size_t left = receive_restart(stream))
                write_standard_error("receive: " + std::to_string(left) +
                                     " bytes of an unfinished line from the previous connection dropped\n");
            download_holding_partial(false);
            report_dropped_before_command(dropped);
            connection = came_on;
        }
        if (piece.empty()) {
            // The answer is over, or pauses: its last line is shown as it
            // came, up to its last whole character. A lead byte alone waits
            // for its partner another quiet time before it is taken for the end.
            if (!stream.unfinished.empty() && download_line_quiet()) {
                receive_pause(stream, download_line_quiet_twice(), texts);
                hand_over();
            }
            download_keep_idle(came_on);
            if (sleep_or_stop())
                return;
            continue;
        }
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
        download_keep_close();
    });
    figure_loop.join();
}

void start_thread()
{
    {
        std::lock_guard lock(stop_mutex);
        stop_requested = false;
    }
    daemon_loop = std::thread(daemon_thead);
}

void reception_stop()
{
    {
        std::lock_guard lock(stop_mutex);
        stop_requested = true;
    }
    stop_signal.notify_all();
    if (daemon_loop.joinable())
        daemon_loop.join();
}
