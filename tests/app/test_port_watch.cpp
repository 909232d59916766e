// The watching of the instrument's ports while the program waits: what the
// status line says when ports come and go, and which port Read then takes,
// over scripted serial ports in the real window (offscreen), on a clock the
// test moves on.
#include "app/download.h"
#include "app/port_status.h"
#include "app/port_watch.h"
#include "app/translations.h"
#include "app/status_line.h"
#include "window_fixture.h"
#include "com/protocol.h"
#include "support/fake_clock.h"

#include <QtTest>

#include <algorithm>

namespace {

PortListEntry instrument(const QString &name)
{
    return {"/dev/" + name.toStdString(), "USB VID:PID=0483:5740 SER=" + name.toStdString()};
}

// Each step changes the listed ports or does what a user does, then the
// watch looks once:
//   plug NAME [named|other]   a port with the instrument's ids (with USB strings,
//                             or another device's ids) is listed after the others
//   unplug NAME               it is listed no more
//   replug NAME               it went and came back between two looks
//   refused NAME / busy NAME  opening it fails so from now on
//   read / clear              Read or Clear is pressed
//   lose                      the open port fails, and the status says so
void run(FakeSystem &system, const QString &step, Window &w)
{
    const QStringList words = step.split(' ');
    const QString what = words.value(0), name = words.value(1), how = words.value(2);
    const std::string device = "/dev/" + name.toStdString();
    if (what == "plug") {
        PortListEntry entry = instrument(name);
        if (how == "named") {
            entry.product = "Virtual COM Port";
            entry.manufacturer = "Maker";
        } else if (how == "other") {
            entry.hwid = "USB VID:PID=1A86:7523";
        }
        system.ports.push_back(entry);
        // The system's own order, whatever the order of plugging.
        std::sort(system.ports.begin(), system.ports.end(),
                  [](const PortListEntry &a, const PortListEntry &b) { return a.device < b.device; });
    } else if (what == "unplug") {
        std::erase_if(system.ports, [&](const PortListEntry &p) { return p.device == device; });
    } else if (what == "replug") {  // out and in again between two looks: a new place on the bus
        for (PortListEntry &p : system.ports)
            if (p.device == device)
                p.plug_mark += "+";
    } else if (what == "refused" || what == "busy") {
        system.failing_devices.push_back(device);
        system.open_failure = {what == "busy" ? PortResult::busy : PortResult::refused, "the system's words"};
    } else if (what == "read") {
        QTest::mouseClick(w.button1, Qt::LeftButton);
    } else if (what == "clear") {
        w.menu->actions().at(1)->trigger();
    } else if (what == "over") {  // the fake instrument never answers: over once that is said
        QVERIFY(fake_clock_until([&] { return system.last() && !system.last()->writes.empty(); }));
        fake_clock_pass(ANSWER_STARTS_WITHIN);
        QVERIFY(!download_running());
    } else if (what == "lose") {
        system.last()->waiting_fails = true;
        QTRY_VERIFY(w.status->text().startsWith("Connection lost after"));
    } else {
        QFAIL(qPrintable("unknown step " + step));
    }
    port_watch_look();
}

// The whole status, also when the line shows it shortened in its middle.
QString status_whole(const Window &w)
{
    return w.status->text().contains(QChar(0x2026)) && !w.status->toolTip().isEmpty()
               ? w.status->toolTip().section('\n', 0, 0)
               : w.status->text();
}

} // namespace

class PortWatchTest : public QObject {
    Q_OBJECT
    FakeSystem system;
    Window w;

    void build(const QStringList &listed_at_start)
    {
        for (const QString &name : listed_at_start)
            system.ports.push_back(instrument(name));
        main_window_build();
        w = find_window();
        QVERIFY(w.root && w.status && w.button1);
        port_watch_look();  // the ports there at start-up
    }

private slots:
    void initTestCase() { fake_clock_install(); }
    void cleanupTestCase() { fake_clock_remove(); }

    void init()
    {
        system = FakeSystem{};
        com_use_port_access(&fake_access(system));
    }

    void cleanup()
    {
        main_window_destroy();
        com_use_port_access(nullptr);
    }

    void changes_data()
    {
        QTest::addColumn<QStringList>("at_start");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("status");    // its beginning, after the steps
        QTest::addColumn<QString>("read_opens");  // the port a Read then opens; empty: none

        const QString connected0 = "Instrument connected on ttyACM0 — press Read";
        QTest::newRow("nothing changes") << QStringList{"ttyACM0"} << QStringList{} << "" << "ttyACM0";
        QTest::newRow("plugged in") << QStringList{} << QStringList{"plug ttyACM0"} << connected0 << "ttyACM0";
        QTest::newRow("plugged in, with the USB strings")
            << QStringList{} << QStringList{"plug ttyACM0 named"}
            << "Instrument connected on ttyACM0 (Virtual COM Port, Maker) — press Read" << "ttyACM0";
        QTest::newRow("another device's ids") << QStringList{} << QStringList{"plug ttyUSB0 other"} << "" << "";
        QTest::newRow("unplugged") << QStringList{"ttyACM0"} << QStringList{"unplug ttyACM0"}
                                   << "Instrument unplugged" << "";
        QTest::newRow("plugged in and out again")
            << QStringList{} << QStringList{"plug ttyACM0", "unplug ttyACM0"} << "Instrument unplugged" << "";
        QTest::newRow("unplugged and plugged in again between two looks")
            << QStringList{"ttyACM0"} << QStringList{"replug ttyACM0"} << connected0 << "ttyACM0";
        QTest::newRow("plugged in again beside another: Read takes it")
            << QStringList{"ttyACM0", "ttyACM1"} << QStringList{"replug ttyACM1"}
            << "Instrument connected on ttyACM1 — press Read (2 instruments found: ttyACM0, ttyACM1; Read takes ttyACM1)"
            << "ttyACM1";
        QTest::newRow("a second one: it is named, and Read takes it")
            << QStringList{"ttyACM1"} << QStringList{"plug ttyACM0"}
            << connected0 + " (2 instruments found: ttyACM0, ttyACM1; Read takes ttyACM0)" << "ttyACM0";
        QTest::newRow("two there at start: Read takes the first listed")
            << QStringList{"ttyACM0", "ttyACM1"} << QStringList{} << "" << "ttyACM0";
        QTest::newRow("the one plugged in last, though listed second")
            << QStringList{} << QStringList{"plug ttyACM1", "plug ttyACM0", "unplug ttyACM0", "plug ttyACM2"}
            << "Instrument connected on ttyACM2 — press Read (2 instruments found: ttyACM1, ttyACM2; Read takes ttyACM2)"
            << "ttyACM2";
        QTest::newRow("the latest unplugged: the one plugged in before it")
            << QStringList{"ttyACM0"} << QStringList{"plug ttyACM2", "plug ttyACM1", "unplug ttyACM1"}
            << "Instrument unplugged (still connected: ttyACM0, ttyACM2; Read takes ttyACM2)" << "ttyACM2";
        QTest::newRow("plugged in, but the user may not open it")
            << QStringList{} << QStringList{"refused ttyACM0", "plug ttyACM0"}
            << "The instrument is on ttyACM0, but you may not open it — " << "";
        QTest::newRow("plugged in, but in use")
            << QStringList{} << QStringList{"busy ttyACM0", "plug ttyACM0"}
            << "ttyACM0 is in use by another program — close it and press Read again" << "";
        QTest::newRow("during a download the download's status stays")
            << QStringList{"ttyACM0"} << QStringList{"read", "plug ttyACM1", "unplug ttyACM1"}
            << "Waiting for the instrument on ttyACM0…" << "ttyACM0";
        QTest::newRow("plugged in during a download: told once it is over")
            << QStringList{"ttyACM0"} << QStringList{"read", "plug ttyACM1", "over"}
            << "Instrument connected on ttyACM1 — press Read (2 instruments found: ttyACM0, ttyACM1; Read takes ttyACM1)"
            << "ttyACM1";
        QTest::newRow("unplugged during a download: the connection lost says it")
            << QStringList{"ttyACM0"} << QStringList{"read", "unplug ttyACM0", "lose"} << "Connection lost after 0 lines"
            << "";
        QTest::newRow("after a download, changes are told again")
            << QStringList{"ttyACM0"} << QStringList{"read", "over", "unplug ttyACM0"} << "Instrument unplugged"
            << "";
        QTest::newRow("a failed Read: the next plug is told")
            << QStringList{} << QStringList{"read", "plug ttyACM0"} << connected0 << "ttyACM0";
    }

    // Chinese puts no space before its full-width bracket.
    void unplugged_with_another_left_in_chinese()
    {
        translations_install(true);
        QCOMPARE(port_unplugged_text("ttyACM0", "ttyACM0"),
                 QString::fromUtf8("仪器已拔出（仍在连接：ttyACM0，“读取记录”将使用 ttyACM0）"));
        translations_install(false);
    }

    void changes()
    {
        QFETCH(QStringList, at_start);
        QFETCH(QStringList, steps);
        QFETCH(QString, status);
        QFETCH(QString, read_opens);
        build(at_start);
        for (const QString &step : steps) {
            run(system, step, w);
            if (QTest::currentTestFailed())
                return;
        }
        const QString shown = status_whole(w);
        if (status.isEmpty())
            QCOMPARE(shown, QString());
        else
            QVERIFY2(shown.startsWith(status), qPrintable(shown));

        // Read then takes the port named, or finds none to open (pressed
        // apart from a Read among the steps: within the double-click
        // interval it would be the same Read).
        fake_clock_pass(std::chrono::milliseconds(QApplication::doubleClickInterval() + 1));
        const std::size_t opens_before = system.opened.size();
        QTest::mouseClick(w.button1, Qt::LeftButton);
        if (read_opens.isEmpty()) {
            QCOMPARE(text_whole(), QString("Device not connected"));
            return;
        }
        QCOMPARE(system.opened.size(), opens_before + 1);
        QCOMPARE(QString::fromStdString(system.opened.back()), "/dev/" + read_opens);
    }

    void read_says_which_port_it_took()
    {
        build({"ttyACM1"});
        run(system, "plug ttyACM0", w);
        QTest::mouseClick(w.button1, Qt::LeftButton);
        QCOMPARE(status_whole(w),
                 "Waiting for the instrument on ttyACM0… (2 instruments found: ttyACM0, ttyACM1; reading the one "
                 "plugged in last)");
    }

    // Copy's message is held for a while, after which a download still
    // running shows its count again; a port gone meanwhile stays told.
    void unplugged_after_a_download_and_a_copy()
    {
        build({"ttyACM0"});
        run(system, "read", w);
        QVERIFY(fake_clock_until([&] { return system.last() && !system.last()->writes.empty(); }));
        system.last()->deliver("title\n1,2.000,3.000\n");
        QTRY_COMPARE(text_whole(), "title\n1,2.000,3.000\n");
        QTest::mouseClick(w.button2, Qt::LeftButton);
        QVERIFY(fake_clock_until([] { return !download_running(); }));
        run(system, "unplug ttyACM0", w);
        QCOMPARE(w.status->text(), "Instrument unplugged");
        fake_clock_pass(std::chrono::milliseconds(3500));
        QCOMPARE(w.status->text(), "Instrument unplugged");
    }

    void looks_by_itself_once_a_second()
    {
        main_window_build();
        w = find_window();
        port_watch_start(w.root);
        system.ports.push_back(instrument("ttyACM0"));
        fake_clock_pass(std::chrono::milliseconds(999));
        QCOMPARE(w.status->text(), QString());
        fake_clock_pass(std::chrono::milliseconds(1));
        QCOMPARE(w.status->text(), "Instrument connected on ttyACM0 — press Read");
        system.ports.clear();
        fake_clock_pass(std::chrono::seconds(1));
        QCOMPARE(w.status->text(), "Instrument unplugged");
    }

    // Where the system has a cheap mark of its port list (Windows), the list
    // itself is taken only when the mark changes.
    void lists_the_ports_only_when_their_mark_changes()
    {
        system.list_mark = "COM1";
        main_window_build();
        w = find_window();
        port_watch_start(w.root);
        const int calls = system.list_calls;
        const int marks = system.mark_calls;
        fake_clock_pass(std::chrono::milliseconds(2500));
        QCOMPARE(system.mark_calls, marks + 2);  // it looked, twice
        QCOMPARE(system.list_calls, calls);
        system.ports.push_back(instrument("ttyACM0"));
        system.list_mark = "COM1 COM5";
        fake_clock_pass(std::chrono::seconds(1));
        QCOMPARE(w.status->text(), "Instrument connected on ttyACM0 — press Read");
        QCOMPARE(system.list_calls, calls + 1);
    }
};

QTEST_MAIN(PortWatchTest)
#include "test_port_watch.moc"
