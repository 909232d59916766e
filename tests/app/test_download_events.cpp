// The download told of a few events in a row, over a scripted port and the
// test's clock, the test telling what the receive loop would: what its
// listeners are told and when, and what a failed port leaves of a download.
#include "app/download.h"
#include "app/text_feed.h"
#include "com/com.h"
#include "com/fake_ports.h"  // tests/com
#include "reception/reception.h"
#include "reception/reception_events.h"
#include "support/fake_clock.h"

#include <QtTest>

#include <chrono>
#include <vector>

Q_DECLARE_METATYPE(DownloadState)

namespace {

using namespace std::chrono_literals;
using Kind = ReceptionEvent::Kind;
using S = DownloadState;

const PortListEntry instrument{"/dev/ttyACM0", "USB VID:PID=0483:5740 SER=1"};

// When the listeners were called, and what they read the last time.
std::vector<Clock::time_point> calls;
struct {
    S state = S::idle;
    bool running = false, unanswered = false, cleared_midway = false, read_failed = false;
    qsizetype lines = 0;
} seen;

void listener()
{
    calls.push_back(clock_now());
    seen = {download_state(), download_running(), download_unanswered(), download_cleared_midway(),
            download_read_failed(), download_lines()};
}

void no_lines(const QString &) {}

// The longest time between two calls of the listeners from `from` on.
std::chrono::milliseconds longest_silence(Clock::time_point from)
{
    Clock::duration longest{};
    Clock::time_point last = from;
    for (const Clock::time_point at : calls)
        if (at >= from) {
            longest = std::max(longest, at - last);
            last = at;
        }
    longest = std::max(longest, clock_now() - last);
    return std::chrono::duration_cast<std::chrono::milliseconds>(longest);
}

} // namespace

class DownloadEventsTest : public QObject {
    Q_OBJECT
    FakeSystem system;
    QObject *owner = nullptr;

    // What the receive loop tells of the followed connection, taken at once.
    void tell(Kind kind, const QString &text = {})
    {
        reception_tell(com_connection(), {kind, text});
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }

    // A Read whose command has gone out.
    void asked()
    {
        QVERIFY(download_read());
        tell(Kind::quiet);
        QCOMPARE(download_state(), S::asked);
    }

private slots:
    void init()
    {
        system = FakeSystem{};
        system.ports = {instrument};
        com_use_port_access(&fake_access(system));
        fake_clock_install();
        owner = new QObject;
        download_build(owner);
        download_listen(listener);
        text_feed_attach_sink(owner, no_lines);
        calls.clear();
        seen = {};
    }

    void cleanup()
    {
        text_feed_detach();
        com_close();
        delete owner;
        fake_clock_remove();
        com_use_port_access(nullptr);
    }

    // The listeners are told at least four times a second while a download
    // runs, also after a change told between two of the download's looks.
    void told_four_times_a_second_after_a_change_between_looks()
    {
        QVERIFY(download_read());
        fake_clock_pass(30ms, 10ms);
        QVERIFY(download_read());  // a Read again, told at once, off the looks' beat
        const Clock::time_point from = clock_now();
        fake_clock_pass(2s, 10ms);
        QCOMPARE(download_state(), S::waiting_for_quiet);
        QVERIFY2(longest_silence(from) <= 250ms, qPrintable(QString::number(longest_silence(from).count()) + " ms"));
    }

    // Bytes after three seconds without an answer: the download runs again,
    // and its listeners know it before the first whole line.
    void an_answer_after_all_is_told_at_once()
    {
        asked();
        fake_clock_pass(3100ms, 10ms);
        QVERIFY(seen.unanswered && !seen.running);
        tell(Kind::bytes);
        QVERIFY(download_running());
        QVERIFY(!seen.unanswered && seen.running);
        const Clock::time_point from = clock_now();
        fake_clock_pass(1s, 10ms);
        QVERIFY2(longest_silence(from) <= 250ms, qPrintable(QString::number(longest_silence(from).count()) + " ms"));
    }

    // Open forgets a failed Read and a Clear midway, and says so, though the
    // state stays idle.
    void open_tells_what_it_forgets()
    {
        system.failing_devices = {instrument.device};
        QVERIFY(!download_read());
        QVERIFY(seen.read_failed);
        download_opened();
        QVERIFY(!seen.read_failed);

        system.failing_devices.clear();
        asked();
        tell(Kind::bytes);
        tell(Kind::line, "1,1.5,2.5\n");
        tell(Kind::quiet);
        download_cleared();  // after the end: idle, and a line that comes later has no title
        QCOMPARE(download_state(), S::idle);
        QVERIFY(seen.cleared_midway);
        download_opened();
        QVERIFY(!seen.cleared_midway);
    }

    // After the port failed, what was on its way is shown and counted, and
    // goes on no download: neither a Clear before it, nor one after it makes
    // a download of it that runs or that lost its title line.
    void after_a_port_failure_data()
    {
        QTest::addColumn<QString>("steps");  // b: bytes, l: a line, u: the unfinished line, q: quiet, x: the port fails, c: Clear
        QTest::addColumn<DownloadState>("state");
        QTest::addColumn<qsizetype>("lines");
        QTest::addColumn<bool>("cleared_midway");
        QTest::newRow("the port alive: a Clear midway") << "blc" << S::receiving << qsizetype(0) << true;
        QTest::newRow("the unfinished line after the failure") << "blxu" << S::lost << qsizetype(2) << false;
        QTest::newRow("the unfinished line after a Clear") << "blxcuq" << S::idle << qsizetype(1) << false;
        QTest::newRow("Clear after the end and a failure") << "blqxc" << S::idle << qsizetype(0) << false;
    }

    void after_a_port_failure()
    {
        QFETCH(QString, steps);
        QFETCH(DownloadState, state);
        QFETCH(qsizetype, lines);
        QFETCH(bool, cleared_midway);
        asked();
        for (const QChar step : steps) {
            switch (step.toLatin1()) {
            case 'b': tell(Kind::bytes); break;
            case 'l': tell(Kind::line, "1,1.5,2.5\n"); break;
            case 'u': tell(Kind::line, "2,1."); break;
            case 'q': tell(Kind::quiet); break;
            case 'x': tell(Kind::lost); break;
            default: download_cleared(); break;
            }
            fake_clock_pass(100ms, 10ms);
        }
        QCOMPARE(download_state(), state);
        QCOMPARE(download_lines(), lines);
        QCOMPARE(download_cleared_midway(), cleared_midway);
        // Told, also where no download runs that would tell it later.
        QCOMPARE(seen.state, state);
        QCOMPARE(seen.lines, lines);
    }
};

QTEST_MAIN(DownloadEventsTest)
#include "test_download_events.moc"
