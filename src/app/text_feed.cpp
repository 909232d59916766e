#include "app/text_feed.h"
#include "app/text_area.h"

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

QPointer<QPlainTextEdit> area;  // GUI thread only

std::mutex queue_mutex;
std::deque<QString> queue;
bool drain_posted = false;
bool attached = false;

void drain();

void post_drain() { QMetaObject::invokeMethod(qApp, drain, Qt::QueuedConnection); }

// Takes up to batch_lines texts joined; empty when the queue is empty, in
// which case the next append posts a new drain.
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
    QElapsedTimer slice;
    slice.start();
    for (;;) {
        const QString batch = take_batch();
        if (batch.isEmpty())
            return;
        if (area)
            append_shown(area, batch);
        if (slice.elapsed() >= slice_ms) {
            post_drain();
            return;
        }
    }
}

} // namespace

void text_feed_attach(QPlainTextEdit *text_area)
{
    area = text_area;
    std::lock_guard lock(queue_mutex);
    attached = true;
}

void text_feed_detach()
{
    std::lock_guard lock(queue_mutex);
    attached = false;
    queue.clear();
    area = nullptr;
}

void text_feed_append(const QString &text)
{
    if (QThread::currentThread() == qApp->thread()) {
        if (area && !text.isEmpty())
            append_shown(area, text);
        return;
    }
    std::lock_guard lock(queue_mutex);
    if (!attached || text.isEmpty())
        return;
    queue.push_back(text);
    if (!drain_posted) {
        drain_posted = true;
        post_drain();
    }
}
