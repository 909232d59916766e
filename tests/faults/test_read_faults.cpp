// The port failing at each step of a Read, with the real window (offscreen)
// and receive loop over scripted ports. Whatever fails, the window shows
// only whole lines that were received, keeps every line it has shown, and
// the next Read, with the instrument back under another name, downloads the
// whole answer.
#include "app/window_fixture.h"
#include "fault_ports.h"
#include "support/capture_stdout.h"

#include <QtTest>

namespace {

const PortListEntry instrument{"/dev/ttyACM0", "USB VID:PID=0483:5740"};
const PortListEntry instrument_elsewhere{"/dev/ttyACM1", "USB VID:PID=0483:5740"};
const std::string frame = "\x5A\xBB\x35";
const QString answer = QStringLiteral("No.,H(m),D(m)\r\n1,12.345,20.5\r\n2,-0.5,125\r\n");

// Where in a Read the port fails.
enum class Step {
    listing,            // the system cannot list its ports
    opening,            // listed, but it will not open
    before_frame,       // opened, then gone before the frame is written
    frame_refused,      // opened, but the write of the frame fails
    mid_answer,         // gone after part of a line came
    between_polls,      // gone after whole lines came
    between_count_and_read, // the count of waiting bytes works, the read fails
};

} // namespace

Q_DECLARE_METATYPE(Step)

class ReadFaultsTest : public QObject {
    Q_OBJECT
    FakeSystem system;
    OpenFault open_fault;
    Window w;

    // Read, and the command once the new port has been quiet for a second
    // (none when the port fails first). A press apart from the last one:
    // within the double-click interval it would be the same Read.
    FakePort *press_read()
    {
        QTest::qWait(QApplication::doubleClickInterval() + 1);
        const std::size_t handles = system.handles.size();
        QTest::mouseClick(w.button1, Qt::LeftButton);
        FakePort *port = system.handles.size() > handles ? system.last() : nullptr;
        if (port)
            QTest::qWaitFor([port] { return !port->writes.empty(); }, 1500);
        return port;
    }

    // Polls come every 0.1 s while the port is quiet: three of them.
    void let_polls_pass() { QTest::qWait(350); }

private slots:
    void init()
    {
        system = FakeSystem{};
        system.ports = {instrument};
        open_fault = {};
        com_use_port_access(&faulty_access(system, open_fault));
        capture_stdout([] { main_window_build(); });
        w = find_window();
        QVERIFY(w.root && w.button1);
    }

    void cleanup()
    {
        main_window_destroy();
        com_use_port_access(nullptr);
    }

    void port_fails_data()
    {
        QTest::addColumn<Step>("step");
        QTest::addColumn<QByteArray>("before");  // delivered before the fault
        QTest::addColumn<QByteArray>("after");   // arrives at the dead port
        QTest::addColumn<QString>("shown");      // what the window shows then
        QTest::addColumn<int>("unfinished");     // bytes of a line left over when the port went

        const QString not_connected = QStringLiteral("Device not connected");
        QTest::newRow("listing fails") << Step::listing << QByteArray() << QByteArray() << not_connected << 0;
        QTest::newRow("open fails") << Step::opening << QByteArray() << QByteArray() << not_connected << 0;
        QTest::newRow("gone before the frame") << Step::before_frame << QByteArray() << QByteArray("T\n")
                                               << QString() << 0;
        QTest::newRow("frame refused") << Step::frame_refused << QByteArray() << QByteArray() << QString() << 0;
        QTest::newRow("gone mid-answer") << Step::mid_answer << QByteArray("T\n1,1.5,2.5\n2,1.")
                                         << QByteArray("5,2.5\n3,1.5,2.5\n") << QString("T\n1,1.5,2.5\n") << 4;
        QTest::newRow("gone between two polls") << Step::between_polls << QByteArray("T\n1,1.5,2.5\n")
                                                << QByteArray("2,1.5,2.5\n") << QString("T\n1,1.5,2.5\n") << 0;
        QTest::newRow("count works, read fails") << Step::between_count_and_read << QByteArray("T\n1,1.5,2.5\n")
                                                 << QByteArray("2,1.5,2.5\n") << QString("T\n1,1.5,2.5\n") << 0;
    }

    void port_fails()
    {
        QFETCH(Step, step);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(QString, shown);
        QFETCH(int, unfinished);

        system.listing_fails = step == Step::listing;
        if (step == Step::opening)
            system.failing_devices = {instrument.device};
        open_fault.vanishes = step == Step::before_frame;
        open_fault.write_fails = step == Step::frame_refused;

        FakePort *port = press_read();
        if (step == Step::listing || step == Step::opening) {
            QVERIFY(!port);
        } else {
            QVERIFY(port);
            QVERIFY(port->writes.empty() == (step == Step::before_frame || step == Step::frame_refused));
            port->deliver(before.toStdString());
            if (!before.isEmpty())
                QTRY_COMPARE(text_whole(), shown);
            if (step == Step::between_count_and_read) {
                std::lock_guard lock(port->incoming_lock);
                port->read_fails = true;
            } else if (step != Step::frame_refused) {
                vanish(system, *port);
            }
            port->deliver(after.toStdString());
        }
        let_polls_pass();
        QCOMPARE(text_whole(), shown);

        // Back, under another name: the next Read starts afresh, without
        // what was left of a line on the old connection.
        system.listing_fails = false;
        system.failing_devices.clear();
        open_fault = {};
        system.ports = {instrument_elsewhere};
        FakePort *back = nullptr;
        const std::string reported = capture_stderr([&] {
            back = press_read();
            // An earlier answer's end, or the time it had to begin, is
            // waited for before the command goes out.
            QTest::qWaitFor([&] { return back && !back->writes.empty(); }, 5000);
            let_polls_pass();
        });
        QVERIFY(back);
        QCOMPARE(back->device, instrument_elsewhere.device);
        QCOMPARE(back->writes, std::vector<std::string>{frame});
        QCOMPARE(text_whole(), QString());
        QCOMPARE(QString::fromStdString(reported),
                 unfinished ? QString("receive: %1 bytes of an unfinished line from the previous connection dropped\n")
                                  .arg(unfinished)
                            : QString());
        back->deliver(answer.toStdString());
        QTRY_COMPARE(text_whole(), answer);
    }
};

QTEST_MAIN(ReadFaultsTest)
#include "test_read_faults.moc"
