#include "app/text_feed.h"
#include "app/text_area.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <deque>
#include <mutex>

namespace {

// One GUI slice appends at most this much before letting other events in.
constexpr qint64 slice_ms = 8;
constexpr std::size_t batch_lines = 256;

QPointer<QPlainTextEdit> area;      // GUI thread only
QPointer<QSocketNotifier> waker;    // GUI thread only

std::mutex queue_mutex;
std::deque<QString> queue;
bool drain_posted = false;
int wake_fd = -1;  // an eventfd: the receive thread wakes the GUI thread through it

// The GUI thread is woken through a file descriptor rather than a posted
// call: nothing allocated on the receive thread crosses over, and the
// hand-off is one write whatever the rate of lines. Caller holds queue_mutex.
void wake_gui()
{
    const std::uint64_t one = 1;
    if (write(wake_fd, &one, sizeof one) < 0)
        drain_posted = false;  // counter full: cannot happen below 2^64 wakes
}

// Takes up to batch_lines texts joined; empty when the queue is empty, in
// which case the next append wakes the GUI thread again.
QString take_batch()
{
    std::lock_guard lock(queue_mutex);
    QString joined;
    for (std::size_t n = 0; n < batch_lines && !queue.empty(); ++n) {
        joined += queue.front();
        queue.pop_front();
    }
    if (joined.isEmpty())
        drain_posted = false;
    return joined;
}

void drain()
{
    std::uint64_t count;
    if (read(wake_fd, &count, sizeof count) < 0) {
        // Nothing to clear (EAGAIN): the queue is looked at all the same.
    }
    QElapsedTimer slice;
    slice.start();
    for (;;) {
        const QString batch = take_batch();
        if (batch.isEmpty())
            return;
        if (area)
            append_shown(area, batch);
        if (slice.elapsed() >= slice_ms) {
            std::lock_guard lock(queue_mutex);
            wake_gui();  // the rest after the events that waited meanwhile
            return;
        }
    }
}

} // namespace

void text_feed_attach(QPlainTextEdit *text_area)
{
    area = text_area;
    std::lock_guard lock(queue_mutex);
    wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake_fd < 0) {
        qWarning("cannot create the wake-up descriptor for received lines");
        return;
    }
    waker = new QSocketNotifier(wake_fd, QSocketNotifier::Read, text_area);
    QObject::connect(waker, &QSocketNotifier::activated, text_area, drain);
}

void text_feed_detach()
{
    std::lock_guard lock(queue_mutex);
    queue.clear();
    drain_posted = false;
    area = nullptr;
    delete waker;
    if (wake_fd >= 0)
        close(wake_fd);
    wake_fd = -1;
}

void text_feed_append(const QString &text)
{
    if (QThread::currentThread() == qApp->thread()) {
        if (area && !text.isEmpty())
            append_shown(area, text);
        return;
    }
    std::lock_guard lock(queue_mutex);
    if (wake_fd < 0 || text.isEmpty())
        return;
    queue.push_back(text);
    if (!drain_posted) {
        drain_posted = true;
        wake_gui();
    }
}
