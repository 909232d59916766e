#include "app/text_feed.h"
#include "app/gui_wakeup.h"
#include "com/standard_streams.h"
#include "app/download.h"
#include "app/text_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QThread>

#include <deque>
#include <mutex>

namespace {

// One GUI slice appends at most this much before letting other events in.
constexpr qint64 slice_ms = 8;
constexpr std::size_t batch_lines = 256;

QPointer<QPlainTextEdit> area;      // GUI thread only
// After a Clear, the rest of a line already begun is no line of the text.
bool dropping_tail = false;         // GUI thread only

struct Queued {
    QString text;
    std::uint64_t connection;
    bool new_line;  // false: goes on with the unfinished line shown last
};

std::mutex queue_mutex;
std::deque<Queued> queue;
std::uint64_t accepted_connection = 0;  // under queue_mutex
bool drain_posted = false;
// The GUI thread is rung rather than sent a posted call: nothing allocated
// on the receive thread crosses over, and the hand-off is one ring whatever
// the rate of lines.
bool wakeup_open = false;

struct Batch {
    QString joined;
    qsizetype taken = 0;
    qsizetype lines = 0;  // queued texts that begin a line
};

// Takes up to batch_lines texts joined; empty when the queue is empty, in
// which case the next append wakes the GUI thread again.
Batch take_batch()
{
    std::lock_guard lock(queue_mutex);
    Batch batch;
    for (; std::size_t(batch.taken) < batch_lines && !queue.empty(); ++batch.taken) {
        const Queued &queued = queue.front();
        dropping_tail = dropping_tail && !queued.new_line;
        if (!dropping_tail) {
            batch.joined += queued.text;
            batch.lines += queued.new_line;
        }
        queue.pop_front();
    }
    if (batch.taken == 0)
        drain_posted = false;
    return batch;
}

void drain()
{
    gui_wakeup_clear();
    QElapsedTimer slice;
    slice.start();
    for (;;) {
        const Batch batch = take_batch();
        if (batch.taken == 0)
            return;
        if (area && !batch.joined.isEmpty()) {
            text_model_receive(batch.joined);
            download_lines_shown(batch.lines);
        }
        if (slice.elapsed() >= slice_ms) {
            std::lock_guard lock(queue_mutex);
            gui_wakeup_ring();  // the rest after the events that waited meanwhile
            return;
        }
    }
}

} // namespace

void text_feed_attach(QPlainTextEdit *text_area)
{
    area = text_area;
    dropping_tail = false;
    std::lock_guard lock(queue_mutex);
    wakeup_open = gui_wakeup_open(text_area, drain);
    if (!wakeup_open)
        write_standard_error("cannot create the wake-up for received lines\n");
}

void text_feed_detach()
{
    std::lock_guard lock(queue_mutex);
    queue.clear();
    drain_posted = false;
    area = nullptr;
    if (wakeup_open)
        gui_wakeup_close();
    wakeup_open = false;
}

void text_feed_restart(std::uint64_t connection)
{
    dropping_tail = false;
    text_model_set_receiving(connection != 0);
    std::lock_guard lock(queue_mutex);
    queue.clear();
    accepted_connection = connection;
}

void text_feed_cleared() { dropping_tail = true; }

bool text_feed_idle()
{
    std::lock_guard lock(queue_mutex);
    return queue.empty();
}

void text_feed_append(const QString &text, std::uint64_t connection, bool new_line)
{
    if (QThread::currentThread() == qApp->thread()) {
        if (area && !text.isEmpty())
            text_model_append(text);
        return;
    }
    std::lock_guard lock(queue_mutex);
    if (!wakeup_open || text.isEmpty() || (connection && connection != accepted_connection))
        return;
    queue.push_back({text, connection, new_line});
    if (!drain_posted) {
        drain_posted = true;
        gui_wakeup_ring();
    }
}
