#include "app/download.h"
#include "com/standard_streams.h"
#include "app/status_line.h"
#include "app/text_feed.h"
#include "com/protocol.h"
#include "reception/download_keep.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <chrono>

namespace {

using steady = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The receive loop looks at the port every 0.1 s at the most; the ticker
// looks at the loop's findings twice as often, so a quiet line is asked
// within a second and a fifth of Read's press.
constexpr int look_ms = 50;
constexpr milliseconds redraw_every{250};

// Shared with the receive loop.
std::atomic<steady::rep> last_bytes_at{steady::time_point::min().time_since_epoch().count()};  // min: none yet
std::atomic<std::uint64_t> looked_connection{0};
std::atomic<bool> holding_partial{false};

// GUI thread.
QPointer<QTimer> ticker;
DownloadState state = DownloadState::idle;
PortReport port;
std::uint64_t connection = 0;
bool port_open = false;
steady::time_point watched_since, read_at, command_at, pressed_at, redrawn_at;
bool commanded = false, pressed = false, read_failed = false;
qsizetype lines = 0;
bool cleared_midway = false;
QString not_kept_folder;
struct {
    bool pending = false;
    QString path;
    qsizetype lines_then = 0, records = 0, lines_without_row = 0;
} partial_save;

constexpr steady::rep never = steady::time_point::min().time_since_epoch().count();

steady::time_point last_bytes() { return steady::time_point(steady::duration(last_bytes_at.load())); }

bool running(DownloadState s)
{
    return s == DownloadState::waiting_for_quiet || s == DownloadState::asked || s == DownloadState::receiving;
}

void redraw()
{
    redrawn_at = steady::now();
    status_show_download();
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
        ticker->start();
    else
        ticker->stop();
}

void on(DownloadEvent event) { become(download_next(state, event)); }

// A second without bytes, watched throughout on this connection or on the
// one it replaced without a gap; and no command of ours whose answer may
// still be about to start.
bool quiet_to_ask()
{
    if (looked_connection.load() != connection)
        return false;  // bytes that came while the port was closed are not read yet
    const auto now = steady::now();
    if (now - std::max(watched_since, last_bytes()) < ANSWER_OVER_AFTER)
        return false;
    const bool unanswered = commanded && last_bytes() < command_at;
    return !unanswered || now - command_at >= ANSWER_STARTS_WITHIN;
}

void ask()
{
    com_write_cmd(CMD_READ_RECORDS);
    commanded = true;
    command_at = steady::now();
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
    if (running(state) && com_lost()) {
        on(DownloadEvent::port_failed);
        return;
    }
    switch (state) {
    case DownloadState::waiting_for_quiet:
        if (quiet_to_ask())
            ask();
        break;
    case DownloadState::asked:
        if (download_unanswered()) {
            redraw();
            ticker->stop();  // the first line starts it again
            return;
        }
        break;
    case DownloadState::receiving:
        if (download_line_quiet() && !holding_partial.load() && text_feed_idle()) {
            on(DownloadEvent::answer_over);
            withdraw_partial_save_warning();
        }
        break;
    default:
        break;
    }
    if (running(state) && steady::now() - redrawn_at >= redraw_every)
        redraw();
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
    return state == DownloadState::asked && last_bytes() < command_at &&
           steady::now() - command_at >= ANSWER_STARTS_WITHIN;
}

bool download_waits_for_earlier_answer()
{
    return state == DownloadState::waiting_for_quiet && last_bytes() > read_at - ANSWER_OVER_AFTER;
}

qsizetype download_lines() { return lines; }

bool download_cleared_midway() { return cleared_midway; }

bool download_read_failed() { return read_failed; }

const PortReport &download_port() { return port; }

QString download_not_kept_folder() { return not_kept_folder; }

void download_build(QObject *owner)
{
    state = DownloadState::idle;
    port = {};
    connection = 0;
    port_open = false;
    commanded = pressed = read_failed = false;
    lines = 0;
    cleared_midway = false;
    not_kept_folder.clear();
    partial_save.pending = false;
    last_bytes_at = never;
    looked_connection = 0;
    holding_partial = false;
    ticker = new QTimer(owner);
    ticker->setInterval(look_ms);
    ticker->setTimerType(Qt::PreciseTimer);
    QObject::connect(ticker, &QTimer::timeout, owner, look);
}

bool download_read_begins()
{
    const auto now = steady::now();
    const bool same_read = pressed && now - pressed_at < milliseconds(QApplication::doubleClickInterval());
    pressed = true;
    pressed_at = now;
    return !same_read;
}

bool download_read()
{
    const QDateTime read_time = QDateTime::currentDateTime();
    // The loop has been looking at the old port without a gap: what it saw
    // counts for the new one, which it looks at again before the command.
    const bool watched = port_open && !com_lost() && looked_connection.load() == connection;
    com_close();
    status_new_text();
    lines = 0;
    cleared_midway = false;
    not_kept_folder.clear();
    partial_save.pending = false;
    read_at = steady::now();
    const bool opened = com_init(&port) != 0;
    port_open = opened;
    connection = opened ? com_connection() : 0;
    text_feed_restart(connection);
    read_failed = !opened;
    if (!opened) {
        on(DownloadEvent::read_failed);
        redraw();
        return false;
    }
    // Before the command: the first byte of the answer may come at once.
    download_keep_read(connection, read_time);
    if (!watched)
        watched_since = read_at;
    on(DownloadEvent::read_opened);
    redraw();
    return true;
}

void download_opened()
{
    read_failed = false;
    com_close();
    port_open = false;
    text_feed_restart(0);
    lines = 0;
    cleared_midway = false;
    partial_save.pending = false;
    on(DownloadEvent::opened);
}

void download_cleared()
{
    // Lines from here on are counted afresh; a line begun before the Clear
    // would begin the text with its tail, so the text starts at the next one.
    if (lines > 0 && port_open && state != DownloadState::lost)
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
    on(DownloadEvent::line);
    if (state == before && steady::now() - redrawn_at >= redraw_every)
        redraw();
    if (running(state) && ticker && !ticker->isActive())
        ticker->start();
}

void download_not_kept(const QString &folder)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return;
    QMetaObject::invokeMethod(
        application,
        [folder] {
            not_kept_folder = QDir::toNativeSeparators(folder);
            redraw();
        },
        Qt::QueuedConnection);
}

void download_port_looked(std::uint64_t on_connection, bool bytes)
{
    if (bytes)
        last_bytes_at = steady::now().time_since_epoch().count();
    looked_connection = on_connection;
}

void download_holding_partial(bool holding) { holding_partial = holding; }

namespace {

bool line_quiet_for(steady::duration quiet)
{
    const steady::rep last = last_bytes_at.load();
    return last == never || steady::now() - last_bytes() >= quiet;
}

} // namespace

bool download_line_quiet() { return line_quiet_for(ANSWER_OVER_AFTER); }

bool download_line_quiet_twice() { return line_quiet_for(2 * ANSWER_OVER_AFTER); }
