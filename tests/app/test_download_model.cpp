// The download against a small account of what it should be, taken from
// what download.h and reception.h say of it: a reproducible random mix of
// what the receive loop tells (bytes before and after the command, lines and
// the rest of lines, quiet, a lost port, a download not kept), of the
// followed connection and of others, of Read (also pressed twice), Open,
// Clear and Save while it runs, and of time on the test's clock.
// The test plays the receive loop: it queues what the loop would tell
// (reception_events.h), so that the connection filter and the text feed
// stand between it and the download as in the program. No receive thread
// runs, and every run of a start value is the same.
// After every step and every tick of the clock, the download's state, its
// running, unanswered and waiting for an earlier answer, its count of lines,
// the Clear midway, the failed Read and the kept file's fate are the
// account's; the command goes out once per Read, when the line is quiet; the
// listeners have seen every change, those that come with bytes and time
// within a quarter second, and they are told at least four times a second
// while a download runs.
//   DATAMANAGE_MODEL_START  the generator's start value (default: a new one, printed)
//   DATAMANAGE_MODEL_STEPS  how many steps (default 4000)
#include "app/download.h"
#include "app/text_feed.h"
#include "com/com.h"
#include "com/fake_ports.h"  // tests/com
#include "com/protocol.h"
#include "reception/reception.h"
#include "reception/reception_events.h"
#include "support/capture_stdout.h"
#include "support/fake_clock.h"
#include "support/model_run.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QRandomGenerator>
#include <QtTest>

#include <chrono>
#include <deque>
#include <optional>

namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using Kind = ReceptionEvent::Kind;
using S = DownloadState;

const PortListEntry instrument{"/dev/ttyACM0", "USB VID:PID=0483:5740 SER=1"};

// The clock moves on in ticks this long; the account is held against the
// download after each.
constexpr milliseconds tick{10};
// "At least four times a second".
constexpr milliseconds quarter_second{250};
// The download notices its own deadlines (the quiet line with an unanswered
// command three seconds old) within this, though nothing is told then.
constexpr milliseconds noticed_within{100};

const char *name_of(S state)
{
    switch (state) {
    case S::idle: return "idle";
    case S::waiting_for_quiet: return "waiting_for_quiet";
    case S::asked: return "asked";
    case S::receiving: return "receiving";
    case S::ended: return "ended";
    case S::lost: return "lost";
    }
    return "?";
}

const char *name_of(Kind kind)
{
    switch (kind) {
    case Kind::bytes: return "bytes";
    case Kind::early_bytes: return "early_bytes";
    case Kind::line: return "line";
    case Kind::rest_of_line: return "rest_of_line";
    case Kind::quiet: return "quiet";
    case Kind::lost: return "lost";
    case Kind::not_kept: return "not_kept";
    }
    return "?";
}

bool running_state(S state) { return state == S::waiting_for_quiet || state == S::asked || state == S::receiving; }

// What a listener read of the download when it was last called.
struct Seen {
    Clock::time_point at;
    S state = S::idle;
    bool running = false, unanswered = false, waits = false, cleared_midway = false, read_failed = false;
    qsizetype lines = 0;
    QString not_kept;
    PortResult port = PortResult::not_found;
};
Seen seen;

void listener()
{
    seen.at = clock_now();
    seen.state = download_state();
    seen.running = download_running();
    seen.unanswered = download_unanswered();
    seen.waits = download_waits_for_earlier_answer();
    seen.cleared_midway = download_cleared_midway();
    seen.read_failed = download_read_failed();
    seen.lines = download_lines();
    seen.not_kept = download_not_kept_folder();
    seen.port = download_port().result;
}

QString shown_lines;  // what the text feed handed over
void sink(const QString &lines) { shown_lines += lines; }

// What the download should be, by what its header says.
struct Account {
    S state = S::idle;
    std::uint64_t followed = 0;  // the connection the last Read opened; 0: none
    bool port_failed = false;    // told of the followed connection
    Clock::time_point read_at{};
    // The line told quiet since the Read and since the last bytes, and when.
    bool line_quiet = false;
    Clock::time_point quiet_at{};
    std::optional<Clock::time_point> last_bytes_at;  // told, of whichever connection was followed then
    // The last command of all, whether bytes came after it, and whether the
    // followed connection has had its command.
    std::optional<Clock::time_point> command_at;
    bool answer_began = false, asked_here = false;
    qsizetype lines = 0;
    bool cleared_midway = false, read_failed = false;
    bool dropping = false;  // after a Clear: the rest of a line begun before it
    QString not_kept;
    PortResult port = PortResult::not_found;
    std::optional<Clock::time_point> pressed_at;
    struct {
        bool pending = false;
        qsizetype lines_then = 0;
        QString path;
    } save;

    bool unanswered(Clock::time_point now) const
    {
        return state == S::asked && !answer_began && now - *command_at >= ANSWER_STARTS_WITHIN;
    }
    bool running(Clock::time_point now) const { return running_state(state) && !unanswered(now); }
    // Bytes of an earlier answer within the quiet time before the Read, or since.
    bool waits() const
    {
        return state == S::waiting_for_quiet && last_bytes_at && read_at - *last_bytes_at < ANSWER_OVER_AFTER;
    }
    // The command may go out: the line is quiet, and no command of ours may
    // still be about to be answered.
    std::optional<Clock::time_point> may_ask_since() const
    {
        if (state != S::waiting_for_quiet || !line_quiet)
            return std::nullopt;
        if (!command_at || answer_began)
            return quiet_at;
        return std::max(quiet_at, *command_at + ANSWER_STARTS_WITHIN);
    }
    bool may_ask(Clock::time_point now) const
    {
        const auto since = may_ask_since();
        return since && now >= *since;
    }
    void ask(Clock::time_point now)
    {
        state = S::asked;
        command_at = now;
        answer_began = false;
        asked_here = true;
    }
    bool may_still_bring_lines() const { return followed != 0 && !port_failed; }
};

struct Queued {
    std::uint64_t connection;
    ReceptionEvent event;
};

} // namespace

class DownloadModelTest : public QObject {
    Q_OBJECT
    FakeSystem system;
    QObject *owner = nullptr;
    QTemporaryDir folder;

    QRandomGenerator random;
    quint32 start_value = 0;
    int step_number = 0;
    Clock::time_point began{};
    std::deque<QString> trace;  // the last steps, for a failure's report

    Account account;
    std::deque<Queued> queued;  // told, not yet taken by the text feed
    QString expected_lines;     // what the feed should have handed over
    std::string expected_error; // part of what standard error should say
    std::string error_said;
    std::optional<Clock::time_point> stale_since;    // a listener has yet to see a change
    std::optional<Clock::time_point> running_since;  // the account's download runs since

    // The receive loop's side of the followed connection.
    struct {
        FakePort *port = nullptr;
        std::uint64_t connection = 0;
        bool held = false;       // bytes of an unfinished line, not told yet
        bool open_line = false;  // the last text told has no line end
        bool quiet_told = false;
        bool lost = false;
        bool answered = false;   // bytes came after the command
        Clock::time_point last_bytes{};
        int record = 0;
        int saves = 0;
    } loop;

    Clock::time_point now() const { return clock_now(); }
    QString at() const { return QString::number(std::chrono::duration<double>(now() - began).count(), 'f', 2) + " s"; }

    void note(const QString &what)
    {
        trace.push_back(QString("step %1 at %2: %3").arg(step_number).arg(at(), what));
        if (trace.size() > 30)
            trace.pop_front();
    }

    QString where() const
    {
        QString text = QString("start value %1 (DATAMANAGE_MODEL_START=%1), step %2 at %3").arg(start_value).arg(step_number).arg(at());
        const Account &a = account;
        text += QString("\nthe account: %1, connection %2%3, %4 lines, the line %5quiet, ")
                    .arg(name_of(a.state))
                    .arg(a.followed)
                    .arg(a.port_failed ? " (failed)" : "")
                    .arg(a.lines)
                    .arg(a.line_quiet ? "" : "not ");
        text += a.command_at ? QString("the last command %1 ms ago, %2")
                                   .arg(std::chrono::duration_cast<milliseconds>(now() - *a.command_at).count())
                                   .arg(a.answer_began ? "answered" : "no byte since")
                             : QString("no command yet");
        text += "\nthe last steps:";
        for (const QString &step : trace)
            text += "\n  " + step;
        return text;
    }

    bool expect(bool ok, const QString &what)
    {
        if (!ok && !QTest::currentTestFailed())
            QTest::qFail(qPrintable(what + "\n" + where()), __FILE__, __LINE__);
        return ok;
    }

    template <typename T> bool same(const char *what, const T &got, const T &wanted)
    {
        return expect(got == wanted, QString("%1 is %2, the account says %3").arg(what, show(got), show(wanted)));
    }
    static QString show(bool b) { return b ? "true" : "false"; }
    static QString show(qsizetype n) { return QString::number(n); }
    static QString show(S s) { return name_of(s); }
    static QString show(const QString &s) { return '"' + s + '"'; }
    static QString show(PortResult r) { return QString::number(int(r)); }

    // --- the receive loop's telling --------------------------------------

    void tell(std::uint64_t connection, ReceptionEvent event)
    {
        queued.push_back({connection, event});
        reception_tell(connection, std::move(event));
    }

    void tell_text(Kind kind, const QString &text)
    {
        tell(loop.connection, {kind, text});
        loop.open_line = !text.endsWith('\n');
    }

    // The queue taken by the text feed, and the account told the same.
    void take()
    {
        // The feed is woken through the system (on Windows from a thread of
        // its own) and takes a slice of a few milliseconds at a time: it has
        // its turns until it took every event, or plainly stopped taking.
        error_said += capture_stderr([] {
            for (int i = 0; i < 2; ++i)
                QCoreApplication::processEvents();
            const QDeadlineTimer deadline(std::chrono::seconds(30));
            while (reception_waiting() && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        });
        for (const Queued &q : queued)
            if (q.connection != 0 && q.connection == account.followed)
                account_told(q.event);
        queued.clear();
        std::vector<ReceptionEvent> left;
        reception_take(left, 1);
        expect(left.empty(), "the text feed left events in the queue");
    }

    void account_told(const ReceptionEvent &event)
    {
        Account &a = account;
        switch (event.kind) {
        case Kind::bytes:
        case Kind::early_bytes:
            a.last_bytes_at = now();
            a.line_quiet = false;
            // Bytes after this connection's command answer it; bytes before it
            // are the rest of an answer to the command before.
            if (event.kind == Kind::bytes || (!a.asked_here && a.command_at))
                a.answer_began = true;
            break;
        case Kind::quiet:
            a.line_quiet = true;
            a.quiet_at = now();
            if (a.may_ask(now())) {
                a.ask(now());
            } else if (a.state == S::receiving) {
                a.state = S::ended;
                if (a.save.pending && a.lines == a.save.lines_then)
                    expected_error += QDir::toNativeSeparators(a.save.path).toStdString();
                a.save.pending = false;
            }
            break;
        case Kind::lost:
            a.port_failed = true;
            if (running_state(a.state))
                a.state = S::lost;
            break;
        case Kind::not_kept:
            a.not_kept = event.text;
            break;
        case Kind::line:
        case Kind::rest_of_line:
            if (event.kind == Kind::rest_of_line && a.dropping)
                break;
            a.dropping = false;
            expected_lines += event.text;
            a.lines += event.kind == Kind::line;
            // Lines arrive; after a failure of the port they are what was on
            // its way, and nothing goes on.
            if (!a.port_failed && (a.state == S::asked || a.state == S::ended || a.state == S::idle))
                a.state = S::receiving;
            break;
        }
    }

    QString record_line() { return QString("%1,1.5,2.5\n").arg(++loop.record); }

    // Bytes come on the followed connection: before the command they are
    // dropped, after it they bring lines, maybe ending inside one.
    void bytes_come()
    {
        if (!loop.connection || loop.lost) {
            note("no bytes: nothing is followed or the port failed");
            return;
        }
        loop.last_bytes = now();
        loop.quiet_told = false;
        if (loop.port->writes.empty()) {
            note("early bytes");
            tell(loop.connection, {Kind::early_bytes});
            return;
        }
        loop.answered = true;
        tell(loop.connection, {Kind::bytes});
        QStringList told;
        bool first = true;
        for (int n = random.bounded(4); n > 0; --n) {
            const QString line = record_line();
            if (first && loop.open_line) {
                tell_text(Kind::rest_of_line, line.mid(2));
                told << "rest " + line.mid(2).trimmed();
            } else {
                tell_text(Kind::line, line);
                told << "line " + line.trimmed();
            }
            first = false;
            loop.held = false;
        }
        switch (random.bounded(6)) {
        case 0:
            loop.held = true;  // the piece ends inside a line
            told << "(a line begun)";
            break;
        case 1: {
            // A piece of a line too long to wait for its end.
            const QString piece = QString("%1,").arg(++loop.record) + QString(random.bounded(1, 5), u'7');
            tell_text(loop.open_line && first ? Kind::rest_of_line : Kind::line, piece);
            told << "piece " + piece;
            break;
        }
        default:
            break;
        }
        note("bytes: " + told.join(", "));
    }

    // The loop finds the line quiet for the quiet time: an unfinished line is
    // told as it came, then the quiet.
    void line_goes_quiet()
    {
        if (!loop.connection || loop.quiet_told) {
            pass(milliseconds(10 * random.bounded(1, 30)));
            return;
        }
        const auto due = loop.last_bytes + ANSWER_OVER_AFTER - now();
        if (due > Clock::duration::zero())
            pass(std::chrono::ceil<milliseconds>(due));
        pass(milliseconds(10 * random.bounded(0, 20)));
        if (QTest::currentTestFailed())
            return;
        QString what = "quiet";
        if (loop.held) {
            const QString rest = loop.open_line ? QString("5") : QString("%1,1.").arg(++loop.record);
            tell_text(loop.open_line ? Kind::rest_of_line : Kind::line, rest);
            loop.held = false;
            what = "the unfinished line " + rest + ", then quiet";
        }
        tell(loop.connection, {Kind::quiet});
        loop.quiet_told = true;
        note(what);
    }

    void port_fails()
    {
        if (!loop.connection || loop.lost)
            return;
        loop.lost = true;
        tell(loop.connection, {Kind::lost});
        note("the port fails");
    }

    void not_kept()
    {
        if (!loop.connection || !loop.answered)
            return;
        const QString where = QDir::toNativeSeparators(folder.filePath(QString("kept%1").arg(step_number)));
        tell(loop.connection, {Kind::not_kept, where});
        note("not kept in " + where);
    }

    // What the loop tells of a connection no Read follows: a closed one, none,
    // or one not opened yet.
    void stray()
    {
        const std::uint64_t last = com_connection();
        std::uint64_t connection = 0;
        switch (random.bounded(3)) {
        case 0: connection = 0; break;
        case 1: connection = last + 1 + std::uint64_t(random.bounded(3)); break;
        default: connection = last ? 1 + std::uint64_t(random.bounded(quint32(last))) : 0; break;
        }
        if (connection && connection == account.followed)
            connection = last + 1;
        static const Kind kinds[] = {Kind::bytes, Kind::early_bytes, Kind::line, Kind::rest_of_line,
                                     Kind::quiet, Kind::lost, Kind::not_kept};
        const Kind kind = kinds[random.bounded(7)];
        const QString text = kind == Kind::line || kind == Kind::rest_of_line ? QString("99,9.9,9.9\n")
                             : kind == Kind::not_kept                        ? QString("stray")
                                                                             : QString();
        tell(connection, {kind, text});
        note(QString("%1 of connection %2 (followed: %3)").arg(name_of(kind)).arg(connection).arg(account.followed));
    }

    // --- the user --------------------------------------------------------

    void read()
    {
        const bool begins = download_read_begins();
        const bool same_read = account.pressed_at && now() - *account.pressed_at < milliseconds(QApplication::doubleClickInterval());
        account.pressed_at = now();
        if (!same("download_read_begins()", begins, !same_read))
            return;
        if (!begins) {
            note("Read pressed again: the same Read");
            return;
        }
        // Sometimes no instrument, sometimes a port that will not open.
        const int fate = random.bounded(10);
        system.ports = fate == 0 ? std::vector<PortListEntry>{} : std::vector<PortListEntry>{instrument};
        system.failing_devices = fate == 1 ? std::vector<std::string>{instrument.device} : std::vector<std::string>{};
        bool opened = false;
        capture_stdout([&] { opened = download_read(); });
        Account &a = account;
        a.port = fate == 0 ? PortResult::not_found : fate == 1 ? PortResult::failed : PortResult::opened;
        if (!same("download_read()", opened, fate > 1))
            return;
        const bool old_lost = loop.lost || !loop.connection;
        queued.clear();  // the old connection's events still waiting are dropped
        a.state = opened ? S::waiting_for_quiet : S::idle;
        a.followed = opened ? com_connection() : 0;
        a.port_failed = false;
        a.read_at = now();
        a.line_quiet = false;
        a.asked_here = false;
        a.lines = 0;
        a.cleared_midway = false;
        a.read_failed = !opened;
        a.dropping = false;
        a.not_kept.clear();
        a.save.pending = false;
        loop.connection = a.followed;
        loop.port = opened ? system.last() : nullptr;
        loop.held = loop.open_line = loop.quiet_told = loop.lost = loop.answered = false;
        // The loop watches the quiet across a new open, unless the old port had failed.
        if (old_lost)
            loop.last_bytes = now();
        note(opened ? QString("Read: connection %1").arg(a.followed) : QString("Read: the port does not open"));
    }

    void open()
    {
        download_opened();
        Account &a = account;
        queued.clear();
        a.state = S::idle;
        a.followed = 0;
        a.line_quiet = false;
        a.lines = 0;
        a.cleared_midway = false;
        a.read_failed = false;
        a.dropping = false;
        a.save.pending = false;
        loop.connection = 0;
        loop.port = nullptr;
        note("Open");
    }

    void clear()
    {
        download_cleared();
        Account &a = account;
        if (a.lines > 0 && a.may_still_bring_lines())
            a.cleared_midway = true;
        a.lines = 0;
        a.read_failed = false;
        a.dropping = true;
        a.save.pending = false;
        if (!running_state(a.state))
            a.state = S::idle;
        note("Clear");
    }

    void save()
    {
        if (!account.running(now()))
            return;
        const QString path = folder.filePath(QString("saved%1.xls").arg(++loop.saves));
        download_saved_while_running(path, account.lines, 0);
        account.save = {true, account.lines, path};
        note("Save while running: " + path);
    }

    // Events wait in the queue while the user does something.
    void user_with_events_waiting()
    {
        if (!loop.connection || loop.lost)
            return;
        const int before = int(queued.size());
        bytes_come();
        const int held = int(queued.size()) - before;
        switch (random.bounded(3)) {
        case 0: read(); break;
        case 1: open(); break;
        default: clear(); break;
        }
        note(QString("(%1 events were waiting)").arg(held));
    }

    // --- time ------------------------------------------------------------

    void pass(milliseconds by)
    {
        for (; by > 0ms && !QTest::currentTestFailed(); by -= tick) {
            fake_clock_pass(tick, tick);
            take();
            noticed();
            check();
        }
    }

    // What the download does by itself as time passes: the command goes out
    // once the line is quiet and no earlier command may still be answered.
    void noticed()
    {
        Account &a = account;
        if (a.state == S::waiting_for_quiet && download_state() == S::asked) {
            if (expect(a.may_ask(now()), "the command went out before the line was quiet (or an earlier command's answer could still begin)"))
                a.ask(now());
        } else if (const auto since = a.may_ask_since(); since && now() - *since > noticed_within) {
            expect(false, "the line is quiet, yet the command has not gone out");
        }
    }

    // --- the account held against the download ---------------------------

    void check()
    {
        if (QTest::currentTestFailed())
            return;
        const Account &a = account;
        const auto t = now();
        const bool ok = same("download_state()", download_state(), a.state) &&
                        same("download_running()", download_running(), a.running(t)) &&
                        same("download_unanswered()", download_unanswered(), a.unanswered(t)) &&
                        same("download_waits_for_earlier_answer()", download_waits_for_earlier_answer(), a.waits()) &&
                        same("download_lines()", download_lines(), a.lines) &&
                        same("download_cleared_midway()", download_cleared_midway(), a.cleared_midway) &&
                        same("download_read_failed()", download_read_failed(), a.read_failed) &&
                        same("download_not_kept_folder()", download_not_kept_folder(), a.not_kept) &&
                        same("download_port().result", download_port().result, a.port);
        if (!ok)
            return;
        const std::size_t commands = a.followed && a.asked_here ? 1 : 0;
        if (!expect(!loop.port || loop.port->writes.size() == commands,
                    QString("%1 commands on the followed port, the account says %2").arg(loop.port ? loop.port->writes.size() : 0).arg(commands)))
            return;
        if (commands && !expect(loop.port->writes[0] == std::string{char(FRAME_HEAD), char(CMD_READ_RECORDS), char(FRAME_TAIL)},
                                "the command is not the read frame"))
            return;
        if (!expect(shown_lines == expected_lines, QString("the text feed handed over \"%1\", the account says \"%2\"").arg(shown_lines, expected_lines)))
            return;
        shown_lines.clear();
        expected_lines.clear();
        const bool error_ok = expected_error.empty() ? error_said.empty() : error_said.find(expected_error) != std::string::npos;
        if (!expect(error_ok, QString("standard error said \"%1\", the account expects %2")
                                  .arg(QString::fromStdString(error_said),
                                       expected_error.empty() ? QString("nothing") : "the saved file " + QString::fromStdString(expected_error))))
            return;
        error_said.clear();
        expected_error.clear();
        check_listeners();
    }

    void check_listeners()
    {
        const Account &a = account;
        const auto t = now();
        // Told at once: the state, the port's report, the kept file's fate and
        // what a Read or Clear decided.
        if (!same("the state the listeners saw", seen.state, a.state) ||
            !same("the port's report the listeners saw", seen.port, a.port) ||
            !same("the kept file's fate the listeners saw", seen.not_kept, a.not_kept) ||
            !same("the Clear midway the listeners saw", seen.cleared_midway, a.cleared_midway) ||
            !same("the failed Read the listeners saw", seen.read_failed, a.read_failed))
            return;
        // Told within a quarter second: what comes with bytes and time.
        const bool current = seen.running == a.running(t) && seen.unanswered == a.unanswered(t) &&
                             seen.waits == a.waits() && seen.lines == a.lines;
        // Stale since it was first found so, or since the listeners' last
        // call if that came later: what they saw then was new.
        if (current)
            stale_since.reset();
        else
            stale_since = stale_since ? std::max(*stale_since, seen.at) : t;
        if (stale_since && !expect(t - *stale_since <= quarter_second,
                                   QString("for %1 ms the listeners have not been told: they saw running %2, unanswered %3, "
                                           "waiting for an earlier answer %4, %5 lines")
                                       .arg(std::chrono::duration_cast<milliseconds>(t - *stale_since).count())
                                       .arg(show(seen.running), show(seen.unanswered), show(seen.waits))
                                       .arg(seen.lines)))
            return;
        if (!a.running(t)) {
            running_since.reset();
            return;
        }
        if (!running_since)
            running_since = t;
        const auto quiet_for = t - std::max(seen.at, *running_since);
        expect(quiet_for <= quarter_second, QString("the download runs, and its listeners were last told %1 ms ago")
                                                .arg(std::chrono::duration_cast<milliseconds>(quiet_for).count()));
    }

    void step()
    {
        const int kind = random.bounded(100);
        if (kind < 22) {
            const milliseconds by = random.bounded(8) == 0 ? milliseconds(10 * random.bounded(100, 400))
                                                           : milliseconds(10 * random.bounded(1, 30));
            note(QString("%1 ms pass").arg(by.count()));
            pass(by);
            return;
        }
        if (kind < 50)
            bytes_come();
        else if (kind < 64)
            line_goes_quiet();
        else if (kind < 66)
            port_fails();
        else if (kind < 68)
            not_kept();
        else if (kind < 76)
            stray();
        else if (kind < 83)
            read();
        else if (kind < 85)
            open();
        else if (kind < 90)
            clear();
        else if (kind < 93)
            save();
        else if (kind < 95)
            user_with_events_waiting();
        else {
            // Read pressed twice, the second time soon after.
            read();
            pass(milliseconds(10 * random.bounded(1, 2 * QApplication::doubleClickInterval() / 10)));
            read();
        }
        if (QTest::currentTestFailed())
            return;
        take();
        check();
    }

private slots:
    void init()
    {
        system = FakeSystem{};
        system.ports = {instrument};
        com_use_port_access(&fake_access(system));
        fake_clock_install();
        began = clock_now();
        owner = new QObject;
        download_build(owner);
        download_listen(listener);
        text_feed_attach_sink(owner, sink);
        seen = {};
        seen.at = clock_now();
        shown_lines.clear();
    }

    void cleanup()
    {
        text_feed_detach();
        com_close();
        delete owner;
        fake_clock_remove();
        com_use_port_access(nullptr);
    }

    void download_keeps_to_its_account()
    {
        const ModelRun run = model_run(4000);
        start_value = run.start_value;
        const int steps = run.steps;
        random = QRandomGenerator(start_value);
        for (step_number = 1; step_number <= steps; ++step_number) {
            step();
            if (QTest::currentTestFailed())
                return;
        }
    }
};

QTEST_MAIN(DownloadModelTest)
#include "test_download_model.moc"
