#include "app/text_feed.h"
#include "app/gui_wakeup.h"
#include "com/standard_streams.h"
#include "app/download.h"
#include "app/text_model.h"
#include "reception/reception.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPointer>

#include <vector>

namespace {

// One GUI slice handles at most this much before letting other events in.
constexpr qint64 slice_ms = 8;
constexpr std::size_t batch_events = 256;

QPointer<QPlainTextEdit> area;
void (*sink)(const QString &lines) = nullptr;  // without a window
// After a Clear, the rest of a line already begun is no line of the text.
bool dropping_tail = false;
bool wakeup_open = false;

// The received texts of a batch joined, shown at once before any other event.
struct Shown {
    QString joined;
    qsizetype lines = 0;  // texts that begin a line
};

void show(Shown &shown)
{
    if ((area || sink) && !shown.joined.isEmpty()) {
        if (area)
            text_model_receive(shown.joined);
        else
            sink(shown.joined);
        download_lines_shown(shown.lines);
    }
    shown = {};
}

void handle(std::vector<ReceptionEvent> &events)
{
    using Kind = ReceptionEvent::Kind;
    Shown shown;
    for (ReceptionEvent &event : events) {
        if (event.kind == Kind::line || event.kind == Kind::rest_of_line) {
            dropping_tail = dropping_tail && event.kind == Kind::rest_of_line;
            if (!dropping_tail) {
                shown.joined += event.text;
                shown.lines += event.kind == Kind::line;
            }
            continue;
        }
        show(shown);
        download_told(event);
    }
    show(shown);
}

void drain()
{
    gui_wakeup_clear();
    QElapsedTimer slice;
    slice.start();
    std::vector<ReceptionEvent> events;
    for (;;) {
        events.clear();
        reception_take(events, batch_events);
        if (events.empty())
            return;
        handle(events);
        if (slice.elapsed() >= slice_ms) {
            gui_wakeup_ring();  // the rest after the events that waited meanwhile
            return;
        }
    }
}

} // namespace

namespace {

void attach(QObject *owner)
{
    dropping_tail = false;
    wakeup_open = gui_wakeup_open(owner, drain);
    if (!wakeup_open)
        write_standard_error("cannot create the wake-up for received lines\n");
    reception_use_wakeup(wakeup_open ? gui_wakeup_ring : nullptr);
}

} // namespace

void text_feed_attach(QPlainTextEdit *text_area)
{
    area = text_area;
    sink = nullptr;
    attach(text_area);
}

void text_feed_attach_sink(QObject *owner, void (*lines_sink)(const QString &lines))
{
    area = nullptr;
    sink = lines_sink;
    attach(owner);
}

void text_feed_detach()
{
    reception_use_wakeup(nullptr);
    reception_follow(0);
    area = nullptr;
    sink = nullptr;
    if (wakeup_open)
        gui_wakeup_close();
    wakeup_open = false;
}

void text_feed_restart(bool receiving)
{
    dropping_tail = false;
    text_model_set_receiving(receiving);
}

void text_feed_cleared() { dropping_tail = true; }

void text_feed_append(const QString &text)
{
    if (area && !text.isEmpty())
        text_model_append(text);
}
