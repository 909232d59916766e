// The serial link against scripted ports: discovery, every state change and
// every failure of the port.
#include "com/com.h"
#include "com/protocol.h"
#include "fake_ports.h"
#include "support/capture_stdout.h"

#include <QtTest>

// Lets the data tables below carry port lists as a column.
Q_DECLARE_METATYPE(std::vector<PortListEntry>)

namespace {

// The search goes by "VID:PID=0483:5740" inside the second field. The two entries after this one
// lack it and serve as ports to be passed over.
const PortListEntry instrument{"/dev/ttyACM0", "USB VID:PID=0483:5740 SER=A1 LOCATION=1-1:1.0"};
const PortListEntry other_usb{"/dev/ttyUSB0", "USB VID:PID=0403:6001 SER=FT1"};
const PortListEntry native{"/dev/ttyS0", "ttyS0"};

} // namespace

// Each test scripts the system, calls the link and then looks at what reached the fake ports. The
// link keeps its state between calls, so the order of steps within a test matters.
class ComLinkTest : public QObject {
    Q_OBJECT
    FakeSystem system;

    // Assigning a new system clears the counts, failure flags and handles of the last one.
    // Anything else a test scripts must therefore be set after this call, and pointers to earlier
    // ports are no longer valid.
    void install(std::vector<PortListEntry> ports)
    {
        system = FakeSystem{};
        system.ports = std::move(ports);
        com_use_port_access(&fake_access(system));
    }

    // Brings the link to the open state on `instrument`.
    FakePort *connect_instrument()
    {
        install({instrument});
        if (com_init() != 1)
            return nullptr;
        // The port belongs to the system. The pointer stays good through closing and reopening,
        // because handles are added there and not removed until the next install.
        return system.last();
    }

private slots:
    // Takes the link off the fake ports, so that the next test starts unopened: one of them
    // expects connection number 0 although earlier tests have opened ports.
    void cleanup() { com_use_port_access(nullptr); }

    void find_data()
    {
        QTest::addColumn<std::vector<PortListEntry>>("ports");
        QTest::addColumn<bool>("listing_fails");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("output");

        const QString none;
        QTest::newRow("no ports at all") << std::vector<PortListEntry>{} << false << none
                                         << QString("The Serial port can't find!\n");
        // The message is printed for an empty list only. With ports listed but none of them the
        // instrument, the search gives an empty name and prints nothing.
        QTest::newRow("ports without the tag") << std::vector{native, other_usb} << false << none << none;
        QTest::newRow("tag amid other text") << std::vector{native, instrument} << false
                                             << QString("/dev/ttyACM0") << none;
        // The order of the list decides, not the number in the name: ttyACM7 comes before ttyACM0
        // here and is taken.
        QTest::newRow("two tagged ports: first listed wins")
            << std::vector{other_usb, PortListEntry{"/dev/ttyACM7", "VID:PID=0483:5740"}, instrument} << false
            << QString("/dev/ttyACM7") << none;
        QTest::newRow("lower-case tag does not match")
            << std::vector{PortListEntry{"/dev/ttyACM0", "usb vid:pid=0483:5740"}} << false << none << none;
        QTest::newRow("other product of the vendor")
            << std::vector{PortListEntry{"/dev/ttyACM0", "USB VID:PID=0483:5741"}} << false << none << none;
        // Also an empty result, but without the message: a failed listing does not show that there
        // are no ports.
        QTest::newRow("listing itself fails") << std::vector<PortListEntry>{} << true << none << none;
    }

    void find()
    {
        QFETCH(std::vector<PortListEntry>, ports);
        QFETCH(bool, listing_fails);
        QFETCH(QString, device);
        QFETCH(QString, output);
        install(ports);
        system.listing_fails = listing_fails;
        std::string found;
        const std::string printed = capture_stdout([&] { found = serial_ports_find(); });
        QCOMPARE(QString::fromStdString(found), device);
        QCOMPARE(QString::fromStdString(printed), output);

        // com_init goes by the same search and opens what it found.
        int result = -1;
        capture_stdout([&] { result = com_init(); });
        QCOMPARE(result, device.isEmpty() ? 0 : 1);
        // Compares the whole list of attempts, so a second attempt or another device would fail as
        // well.
        QCOMPARE(system.opened, device.isEmpty() ? std::vector<std::string>{}
                                                 : std::vector<std::string>{device.toStdString()});
    }

    // What com_init tells of each attempt: the status line's cases.
    void report_data()
    {
        QTest::addColumn<std::vector<PortListEntry>>("ports");
        QTest::addColumn<int>("failure");  // a PortResult the open fails with; opened: it does not fail
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("instruments");

        // The only entry with product and manufacturer filled in, which lets the report's copies
        // of them be checked against something other than empty strings.
        const PortListEntry named{"/dev/ttyACM3", "USB VID:PID=0483:5740", "Virtual COM Port", "Maker"};
        const PortListEntry windows{"COM3", "USB VID:PID=0483:5740 SER=7"};
        // The enum travels through the table as an int, and `opened` doubles as "the open does not
        // fail" in the failure column.
        const int opened = int(PortResult::opened);
        QTest::newRow("none listed") << std::vector<PortListEntry>{} << opened << int(PortResult::not_found)
                                     << QString() << 0;
        QTest::newRow("none with the ids") << std::vector{native, other_usb} << opened
                                           << int(PortResult::not_found) << QString() << 0;
        // Each failure must come out as the result unchanged, with the instrument still named and
        // counted.
        for (PortResult failure : {PortResult::refused, PortResult::busy, PortResult::failed})
            QTest::addRow("open fails: %d", int(failure))
                << std::vector{instrument} << int(failure) << int(failure) << QString("ttyACM0") << 1;
        QTest::newRow("opened") << std::vector{native, instrument} << opened << opened << QString("ttyACM0") << 1;
        // Without a folder in front, name and device are the same; "/dev/ttyACM0" is shortened to
        // "ttyACM0".
        QTest::newRow("a Windows name stays as it is") << std::vector{windows} << opened << opened << QString("COM3")
                                                       << 1;
        QTest::newRow("two instruments: the first listed")
            << std::vector{named, other_usb, instrument} << opened << opened << QString("ttyACM3") << 2;
        // A busy first instrument ends the attempt, even though a second one is listed and
        // counted.
        QTest::newRow("two instruments, the first busy")
            << std::vector{named, instrument} << int(PortResult::busy) << int(PortResult::busy) << QString("ttyACM3")
            << 2;
    }

    void report()
    {
        QFETCH(std::vector<PortListEntry>, ports);
        QFETCH(int, failure);
        QFETCH(int, result);
        QFETCH(QString, name);
        QFETCH(int, instruments);
        install(ports);
        if (PortResult(failure) != PortResult::opened) {
            // All listed devices are made to fail, not just the first, and each attempt is
            // recorded. A move on to the second instrument would thus show in `opened`.
            for (const PortListEntry &port : ports)
                system.failing_devices.push_back(port.device);
            system.open_failure = {PortResult(failure), "the system's words"};
        }
        PortReport report;
        // The return value only tells open from not open; the reason for a failure is in the
        // report.
        capture_stdout([&] { QCOMPARE(com_init(&report), result == int(PortResult::opened) ? 1 : 0); });
        QCOMPARE(int(report.result), result);
        QCOMPARE(QString::fromStdString(report.name), name);
        QCOMPARE(report.instruments, instruments);
        // With no instrument found there was no attempt, and the checks below have no port to look
        // at.
        if (name.isEmpty())
            return;
        QCOMPARE(system.opened, std::vector<std::string>{report.device});
        QVERIFY(report.device.ends_with(name.toStdString()));
        // The USB strings of the port used, as listed.
        const auto used = std::find_if(ports.begin(), ports.end(), [&](auto &p) { return p.device == report.device; });
        QCOMPARE(report.product, used->product);
        QCOMPARE(report.manufacturer, used->manufacturer);
        // The system's words are passed on as they are, and a successful open leaves the reason
        // empty.
        QCOMPARE(report.reason, PortResult(result) == PortResult::opened ? std::string() : "the system's words");

        // Read again while the port is open: it stays open, and the report says so.
        if (PortResult(result) == PortResult::opened) {
            PortReport again;
            QCOMPARE(com_init(&again), 1);
            QCOMPARE(int(again.result), int(PortResult::opened));
            QCOMPARE(again.name, report.name);
            // Still the one attempt of the first call: the second reported success without opening
            // anything.
            QCOMPARE(system.opened.size(), std::size_t(1));
        }
    }

    void init_from_unopened_or_closed_data()
    {
        QTest::addColumn<bool>("closed_before");  // else never opened
        QTest::newRow("unopened") << false;
        QTest::newRow("closed") << true;
    }

    void init_from_unopened_or_closed()
    {
        QFETCH(bool, closed_before);
        install({instrument});
        FakePort *old = nullptr;
        // Both rows go through the same steps. The closed one has an old handle to follow, and one
        // more open in each count.
        if (closed_before) {
            QCOMPARE(com_init(), 1);
            old = system.last();
            com_close();
        }

        // Instrument not listed: nothing is opened.
        system.ports = {native};
        QCOMPARE(com_init(), 0);
        QCOMPARE(system.opened.size(), std::size_t(closed_before ? 1 : 0));

        // Listed but the open fails: the old handle stays, closed, not released.
        system.ports = {instrument};
        system.failing_devices = {instrument.device};
        QCOMPARE(com_init(), 0);
        // A failed open adds no handle, so the count stays at 1 after an earlier connection and at
        // 0 without one.
        QCOMPARE(system.handles.size(), std::size_t(closed_before ? 1 : 0));
        if (old) {
            QVERIFY(!old->released);
            // Put on the closed port to show that com_read does not take bytes from it.
            old->incoming = "late";
        }
        QCOMPARE(com_read(), std::string());

        // Open succeeds: a new handle replaces the old one, which is released.
        system.failing_devices.clear();
        QCOMPARE(com_init(), 1);
        FakePort *now = system.last();
        // The old port still exists in the system's list, so the new one cannot have the same
        // address, and different pointers do mean different ports.
        QVERIFY(now != old);
        QVERIFY(now->open);
        if (old)
            QVERIFY(old->released);
        now->incoming = "abc";
        QCOMPARE(com_read(), std::string("abc"));
    }

    void init_while_open()
    {
        FakePort *port = connect_instrument();
        QVERIFY(port);

        // Listed under another name: nothing is reopened or compared.
        system.ports = {PortListEntry{"/dev/ttyACM3", instrument.hwid}};
        // The instrument only has to be listed somewhere; the device name is not checked against
        // the open port's.
        QCOMPARE(com_init(), 1);
        QCOMPARE(system.opened.size(), std::size_t(1));

        // Not listed any more: 0, and the open port stays open.
        system.ports = {};
        // The result tells whether the instrument is listed, even while a port is open. 0
        // therefore does not mean that the link is closed, as the read below shows.
        capture_stdout([] { QCOMPARE(com_init(), 0); });
        QVERIFY(port->open);
        port->incoming = "still here";
        QCOMPARE(com_read(), std::string("still here"));
    }

    void close_twice_and_before_open()
    {
        install({instrument});
        com_close();  // never opened: nothing to do, no failure
        QCOMPARE(com_init(), 1);
        FakePort *port = system.last();
        com_close();
        com_close();
        // The second close must stop in the link and not reach the port again.
        QCOMPARE(port->close_calls, 1);
        QVERIFY(!port->open);
        QCOMPARE(com_read(), std::string());
    }

    void read_data()
    {
        QTest::addColumn<QByteArray>("waiting");
        QTest::addColumn<bool>("waiting_fails");
        QTest::addColumn<bool>("read_fails");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("read_calls");

        QTest::newRow("5 bytes waiting") << QByteArray("1,2\r\n") << false << false << QByteArray("1,2\r\n") << 1;
        // The length is given because the bytes include a zero, at which a plain C string would
        // end.
        QTest::newRow("high bytes unchanged") << QByteArray("\xB2\xE2\xFF\x00\x11", 5) << false << false
                                              << QByteArray("\xB2\xE2\xFF\x00\x11", 5) << 1;
        // The number of read calls is part of the expectation: the link asks how much is waiting
        // first, and reads only when the answer is above zero.
        QTest::newRow("nothing waiting: no read") << QByteArray() << false << false << QByteArray() << 0;
        // A failed count is treated like an empty port: no read, an empty result and no error to
        // the caller.
        QTest::newRow("count fails") << QByteArray("abc") << true << false << QByteArray() << 0;
        QTest::newRow("read fails") << QByteArray("abc") << false << true << QByteArray() << 1;
    }

    void read()
    {
        QFETCH(QByteArray, waiting);
        QFETCH(bool, waiting_fails);
        QFETCH(bool, read_fails);
        QFETCH(QByteArray, expected);
        QFETCH(int, read_calls);
        FakePort *port = connect_instrument();
        QVERIFY(port);
        port->incoming = waiting.toStdString();
        port->waiting_fails = waiting_fails;
        port->read_fails = read_fails;
        QCOMPARE(QByteArray::fromStdString(com_read()), expected);
        QCOMPARE(port->read_calls, read_calls);
    }

    // The receive loop tells connections apart by their number: a new one
    // with every successful open, whatever led to it, and no other.
    void connection_number_changes_with_each_open()
    {
        install({instrument});
        // Any value but 0 would do. It shows that com_read writes the number even when no port has
        // been opened.
        std::uint64_t number = 99;
        QCOMPARE(com_read(&number), std::string());
        QCOMPARE(number, std::uint64_t(0));

        std::uint64_t seen[3] = {};
        QCOMPARE(com_init(), 1);
        system.last()->incoming = "abc";
        QCOMPARE(com_read(&seen[0]), std::string("abc"));
        QVERIFY(seen[0] != 0);
        QCOMPARE(com_init(), 1);  // open already: the same connection
        com_close();
        system.failing_devices = {instrument.device};
        QCOMPARE(com_init(), 0);
        QCOMPARE(com_read(&number), std::string());
        // Neither the close nor the failed open changes the number, so a closed link still gives
        // that of its last connection.
        QCOMPARE(number, seen[0]);

        system.failing_devices.clear();
        QCOMPARE(com_init(), 1);
        // Called for the number alone; it is given even when there is nothing to read.
        com_read(&seen[1]);
        com_close();
        // The third open comes from the write's own reconnection, not from a call to com_init in
        // the test.
        com_write("frame");  // fails on the closed port and reconnects
        com_read(&seen[2]);
        // All three pairs are compared, so going back to an earlier number would fail too.
        QVERIFY(seen[1] != seen[0] && seen[2] != seen[1] && seen[2] != seen[0]);
    }

    void read_before_any_open() {
        install({instrument});
        QCOMPARE(com_read(), std::string());
        QVERIFY(system.handles.empty());
    }

    void frame_is_three_bytes_in_one_write()
    {
        FakePort *port = connect_instrument();
        QVERIFY(port);
        com_write_cmd(CMD_READ_RECORDS);
        // The fake port keeps one entry per write call, so a frame sent in two parts would give
        // two entries and fail.
        QCOMPARE(port->writes, std::vector<std::string>{std::string("\x5A\xBB\x35", 3)});
    }

    void write_failure_reconnects_once_and_drops_the_bytes_data()
    {
        QTest::addColumn<bool>("closed");  // else the write itself fails
        QTest::addColumn<bool>("listed");
        QTest::newRow("closed handle, instrument listed") << true << true;
        QTest::newRow("closed handle, instrument gone") << true << false;
        QTest::newRow("device error while open") << false << true;
    }

    void write_failure_reconnects_once_and_drops_the_bytes()
    {
        QFETCH(bool, closed);
        QFETCH(bool, listed);
        FakePort *port = connect_instrument();
        QVERIFY(port);
        // Two ways to make the write fail: a handle that was closed before, or an open one that
        // reports an error.
        if (closed)
            com_close();
        else
            port->write_fails = true;
        if (!listed)
            system.ports = {native};
        // Connecting has already listed the ports once, so only the increase is compared.
        const int lists_before = system.list_calls;

        com_write("frame");

        QCOMPARE(system.list_calls, lists_before + 1);  // exactly one com_init
        // A handle that still reports open is kept; a closed one is replaced
        // when the instrument is listed.
        const std::size_t expected_handles = closed && listed ? 2 : 1;
        QCOMPARE(system.handles.size(), expected_handles);
        for (const auto &handle : system.handles)
            QVERIFY(handle->writes.empty());  // never sent again
    }

    void write_without_any_open_port()
    {
        install({});
        const std::string printed = capture_stdout([] { com_write("x"); });
        // The single listing is the failed write's attempt to reconnect, which finds no ports and
        // prints the message.
        QCOMPARE(system.list_calls, 1);
        QCOMPARE(printed, std::string("The Serial port can't find!\n"));
    }
};

// No widgets are used here, so the test runs without a display.
QTEST_GUILESS_MAIN(ComLinkTest)
#include "test_com_link.moc"
