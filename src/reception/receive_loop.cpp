#include "reception/reception.h"
#include "reception/gb2312.h"
#include "reception/line_cutter.h"
#include "reception/thread_name.h"
#include "app/main_window.h"
#include "app/standard_streams.h"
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
    std::string buffer;
    std::vector<std::string> lines;
    std::uint64_t connection = 0;
    for (;;) {
        std::uint64_t came_on = 0;
        const std::string piece = com_read(&came_on);
        if (came_on != connection) {
            // The port was opened anew (a Read): what is left of a line from
            // the old connection would be glued to the new answer's first line.
            if (!buffer.empty())
                write_standard_error("receive: " + std::to_string(buffer.size()) +
                                     " bytes of an unfinished line from the previous connection dropped\n");
            buffer.clear();
            connection = came_on;
        }
        if (piece.empty()) {
            if (sleep_or_stop())
                return;
            continue;
        }
        std::size_t overflows = 0;
        cut_lines(buffer, piece, lines, overflows);
        if (overflows)
            write_standard_error("receive buffer full: " + std::to_string(overflows * RECEIVE_BUFFER_LIMIT / 1024) +
                                 " KiB without a line feed handed over as is\n");
        for (const std::string &line : lines)
            text_append(gb2312_decode(line));
        lines.clear();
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
