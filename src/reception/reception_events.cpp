#include "reception/reception_events.h"
#include "reception/download_keep.h"

#include <deque>
#include <mutex>

namespace {

// Following a connection and dropping the old one's waiting events happen
// under the same lock as every queueing: no event of an earlier connection
// can slip in after a Read.
std::mutex queue_mutex;
std::deque<ReceptionEvent> queue;
std::uint64_t followed = 0;
Clock::time_point followed_since;
void (*wakeup)() = nullptr;
bool rung = false;  // the GUI thread was rung and has not found the queue empty since

} // namespace

void reception_use_wakeup(void (*wake)())
{
    std::lock_guard lock(queue_mutex);
    wakeup = wake;
    rung = false;
}

void reception_follow(std::uint64_t connection, const QDateTime &read_at)
{
    if (connection)
        download_keep_read(connection, read_at);
    {
        std::lock_guard lock(queue_mutex);
        followed = connection;
        followed_since = clock_now();
        queue.clear();
    }
    receive_loop_wake();
}

Followed reception_followed()
{
    std::lock_guard lock(queue_mutex);
    return {followed, followed_since};
}

void reception_tell(std::uint64_t connection, ReceptionEvent event)
{
    std::lock_guard lock(queue_mutex);
    if (connection == 0 || connection != followed)
        return;
    queue.push_back(std::move(event));
    if (!rung && wakeup) {
        rung = true;
        wakeup();
    }
}

bool reception_waiting()
{
    std::lock_guard lock(queue_mutex);
    return !queue.empty();
}

void reception_take(std::vector<ReceptionEvent> &out, std::size_t most)
{
    std::lock_guard lock(queue_mutex);
    if (queue.empty()) {
        rung = false;
        return;
    }
    for (std::size_t taken = 0; taken < most && !queue.empty(); ++taken) {
        out.push_back(std::move(queue.front()));
        queue.pop_front();
    }
}
