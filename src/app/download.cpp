#include "app/download.h"
#include "app/clock_timer.h"
#include "com/standard_streams.h"
#include "app/status_line.h"
#include "app/text_feed.h"
#include "com/clock.h"
#include "com/protocol.h"
#include "reception/reception.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>

#include <chrono>
#include <vector>

namespace {

using std::chrono::milliseconds;

// The download's own deadlines (an answer that does not start, a command
// that waits for an earlier one's answer, the elapsed time shown) are looked
// at this often while it runs.
constexpr milliseconds look_every{50};
constexpr milliseconds redraw_every{250};

ClockTimer ticker = 0;
std::vector<void (*)()> listeners;
DownloadState state = DownloadState::idle;
PortReport port;
bool port_open = false;
// What the receive loop told of the followed connection: the line has been
// quiet for the quiet time, and when bytes came last.
bool line_quiet = false;
Clock::time_point last_bytes_at = Clock::time_point::min();  // min: none yet
Clock::time_point read_at, command_at, pressed_at, redrawn_at;
bool commanded = false, pressed = false, read_failed = false;
bool answer_began = false;  // bytes came after the last command
// The followed connection's port failed: what still comes was on its way,
// and no download goes on with it.
bool port_failed = false;
qsizetype lines = 0;
bool cleared_midway = false;
QString not_kept_folder;
struct {
    bool pending = false;
    QString path;
    qsizetype lines_then = 0, records = 0, lines_without_row = 0;
} partial_save;

bool running(DownloadState s)
{
    return s == DownloadState::waiting_for_quiet || s == DownloadState::asked || s == DownloadState::receiving;
}

void redraw()
{
    redrawn_at = clock_now();
    for (void (*listener)() : listeners)
        listener();
}

void become(DownloadState next)
{
    if (next == state)
        return;
    state = next;
    redraw();
    if (!ticker)
        return;
    if (running(state))
        clock_timer_start(ticker);
    else
        clock_timer_stop(ticker);
}

void on(DownloadEvent event) { become(download_next(state, event)); }

// The line quiet, and no command of ours whose answer may still be about to start.
bool quiet_to_ask()
{
    return line_quiet && (!commanded || answer_began || clock_now() - command_at >= ANSWER_STARTS_WITHIN);
}

void ask()
{
    com_write_cmd(CMD_READ_RECORDS);
    commanded = true;
    answer_began = false;
    command_at = clock_now();
    on(DownloadEvent::sent);
}

void withdraw_partial_save_warning()
{
    if (!partial_save.pending)
        return;
    partial_save.pending = false;
    if (lines != partial_save.lines_then)
        return;
    write_standard_error("The download had ended when " + QDir::toNativeSeparators(partial_save.path).toStdString() +
                         " was saved: no line came later, the file is complete\n");
    status_saved(partial_save.records, partial_save.lines_without_row, partial_save.path);
}

void look()
{
    switch (state) {
    case DownloadState::waiting_for_quiet:
        if (quiet_to_ask())
            ask();
        break;
    case DownloadState::asked:
        if (download_unanswered()) {
            redraw();
            clock_timer_stop(ticker);  // the first line starts it again
            return;
        }
        break;
    default:
        break;
    }
    // At the last look before the redraw would be late, also after a redraw
    // between looks.
    if (running(state) && clock_now() - redrawn_at + look_every > redraw_every)
        redraw();
}

void line_went_quiet()
{
    line_quiet = true;
    if (state == DownloadState::waiting_for_quiet && quiet_to_ask()) {
        ask();
    } else if (state == DownloadState::receiving) {
        // Every line told before the quiet is in the text by now.
        on(DownloadEvent::answer_over);
        withdraw_partial_save_warning();
    }
}

} // namespace

DownloadState download_next(DownloadState s, DownloadEvent event)
{
    using S = DownloadState;
    switch (event) {
    case DownloadEvent::read_opened:
        return S::waiting_for_quiet;
    case DownloadEvent::read_failed:
    case DownloadEvent::opened:
        return S::idle;
    case DownloadEvent::sent:
        return s == S::waiting_for_quiet ? S::asked : s;
    case DownloadEvent::line:
        // Lines already on their way when the port failed are shown; the failure stays.
        return s == S::waiting_for_quiet || s == S::lost ? s : S::receiving;
    case DownloadEvent::answer_over:
        return s == S::receiving ? S::ended : s;
    case DownloadEvent::port_failed:
        return running(s) ? S::lost : s;
    case DownloadEvent::cleared:
        return running(s) ? s : S::idle;
    }
    return s;
}

DownloadState download_state() { return state; }

// Three seconds without an answer: the download is over, though an answer
// that comes after all still shows as it arrives.
bool download_running() { return running(state) && !download_unanswered(); }

bool download_unanswered()
{
    return state == DownloadState::asked && !answer_began && clock_now() - command_at >= ANSWER_STARTS_WITHIN;
}

bool download_waits_for_earlier_answer()
{
    return state == DownloadState::waiting_for_quiet && last_bytes_at > read_at - ANSWER_OVER_AFTER;
}

qsizetype download_lines() { return lines; }

bool download_cleared_midway() { return cleared_midway; }

bool download_read_failed() { return read_failed; }

const PortReport &download_port() { return port; }

QString download_not_kept_folder() { return not_kept_folder; }

void download_build(QObject *owner)
{
    state = DownloadState::idle;
    listeners.clear();
    port = {};
    port_open = false;
    line_quiet = answer_began = port_failed = false;
    commanded = pressed = read_failed = false;
    lines = 0;
    cleared_midway = false;
    not_kept_folder.clear();
    partial_save.pending = false;
    last_bytes_at = Clock::time_point::min();
    ticker = clock_timer(owner, look_every, look);
}

bool download_read_begins()
{
    const auto now = clock_now();
    const bool same_read = pressed && now - pressed_at < milliseconds(QApplication::doubleClickInterval());
    pressed = true;
    pressed_at = now;
    return !same_read;
}

bool download_read()
{
    const QDateTime read_time = QDateTime::currentDateTime();
    com_close();
    status_new_text();
    lines = 0;
    cleared_midway = false;
    not_kept_folder.clear();
    partial_save.pending = false;
    read_at = clock_now();
    line_quiet = port_failed = false;
    const bool opened = com_init(&port) != 0;
    port_open = opened;
    // Before the command: the first byte of the answer may come at once.
    reception_follow(opened ? com_connection() : 0, read_time);
    text_feed_restart(opened);
    read_failed = !opened;
    if (!opened) {
        on(DownloadEvent::read_failed);
        redraw();
        return false;
    }
    on(DownloadEvent::read_opened);
    redraw();
    return true;
}

void download_opened()
{
    read_failed = false;
    com_close();
    port_open = false;
    line_quiet = port_failed = false;
    reception_follow(0);
    text_feed_restart(false);
    lines = 0;
    cleared_midway = false;
    partial_save.pending = false;
    on(DownloadEvent::opened);
    redraw();  // the failed Read or the Clear midway is forgotten even when the state stays idle
}

void download_cleared()
{
    // Lines from here on are counted afresh; a line begun before the Clear
    // would begin the text with its tail, so the text starts at the next one.
    if (lines > 0 && port_open && !port_failed)
        cleared_midway = true;
    lines = 0;
    read_failed = false;
    partial_save.pending = false;
    status_new_text();
    text_feed_cleared();
    on(DownloadEvent::cleared);
    redraw();
}

void download_saved_while_running(const QString &path, qsizetype records, qsizetype lines_without_row)
{
    partial_save = {true, path, lines, records, lines_without_row};
}

void download_lines_shown(qsizetype count)
{
    lines += count;
    const DownloadState before = state;
    if (!port_failed)
        on(DownloadEvent::line);
    // A running download's ticker tells the count within a quarter second,
    // so that a flood of lines is not told line by line; else nothing would.
    if (state == before && ((count && !running(state)) || clock_now() - redrawn_at >= redraw_every))
        redraw();
    if (running(state) && ticker && !clock_timer_active(ticker))
        clock_timer_start(ticker);
}

void download_told(const ReceptionEvent &event)
{
    using Kind = ReceptionEvent::Kind;
    switch (event.kind) {
    case Kind::bytes:
    case Kind::early_bytes: {
        const bool was_unanswered = download_unanswered();
        line_quiet = false;
        last_bytes_at = clock_now();
        // Before the next command goes out, any bytes answer the last one.
        answer_began = answer_began ||
                       (commanded && (event.kind == Kind::bytes || state == DownloadState::waiting_for_quiet));
        if (was_unanswered && answer_began) {
            // An answer after all: the download runs again, and its ticker with it.
            redraw();
            clock_timer_start(ticker);
        }
        break;
    }
    case Kind::quiet:
        line_went_quiet();
        break;
    case Kind::lost:
        port_failed = true;
        on(DownloadEvent::port_failed);
        break;
    case Kind::not_kept:
        not_kept_folder = event.text;
        redraw();
        break;
    case Kind::line:
    case Kind::rest_of_line:
        break;  // the text feed shows them and counts them in
    }
}

void download_listen(void (*listener)()) { listeners.push_back(listener); }
