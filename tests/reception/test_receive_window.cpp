// The receive loop feeding the real window (offscreen) from scripted ports.
#include "app/window_fixture.h"
#include "support/capture_stdout.h"
#include "support/thread_names.h"

#include <QtTest>

#include <atomic>
#include <thread>

namespace {

const PortListEntry instrument{"/dev/ttyACM0", "USB VID:PID=0483:5740"};

// True when `text` is whole lines "<n>,1.5,2.5\n" with n rising by one.
bool consecutive_lines(const QString &text, int *last = nullptr)
{
    if (text.isEmpty() || !text.endsWith('\n'))
        return false;
    int previous = -1;
    for (const QString &line : text.chopped(1).split('\n')) {
        const QStringList fields = line.split(',');
        bool ok = false;
        const int n = fields.value(0).toInt(&ok);
        if (fields.size() != 3 || !ok || fields[1] != "1.5" || fields[2] != "2.5" ||
            (previous >= 0 && n != previous + 1))
            return false;
        previous = n;
    }
    if (last)
        *last = previous;
    return true;
}

} // namespace

class ReceiveWindowTest : public QObject {
    Q_OBJECT
    FakeSystem system;
    Window w;

    FakePort *read_pressed()
    {
        QTest::mouseClick(w.button1, Qt::LeftButton);
        return system.last();
    }

private slots:
    void init()
    {
        system = FakeSystem{};
        system.ports = {instrument};
        com_use_port_access(&fake_access(system));
        capture_stdout([] { main_window_build(); });
        w = find_window();
        QVERIFY(w.root && w.T);
    }

    void cleanup()
    {
        main_window_destroy();
        com_use_port_access(nullptr);
    }

    void threads_carry_their_names()
    {
        QTRY_VERIFY(thread_names().contains("daemon_loop") && thread_names().contains("figure_loop"));
    }

    void lines_appear_decoded_in_order()
    {
        FakePort *port = read_pressed();
        QVERIFY(port);
        port->deliver("\xB5\xE3\xBA\xC5,\xB8\xDF");
        port->deliver("\xB3\xCC,\xBE\xE0\xC0\xEB\r\n1,12.345,20.5\r\n\n2,\x80,3\n");
        port->deliver("3,4.0");
        const QString expected = QString::fromUtf8("点号,高程,距离\r\n1,12.345,20.5\r\n\n2,\uFFFD,3\n");
        QTRY_COMPARE(text_whole(), expected);
        QTest::qWait(250);  // the unfinished "3,4.0" must not show
        QCOMPARE(text_whole(), expected);
        port->deliver("\n");
        QTRY_COMPARE(text_whole(), expected + "3,4.0\n");
    }

    // Clear leaves the receive loop alone; a Read opens a new connection, and
    // the rest of a line from the old one is dropped rather than glued to the
    // first line of the new answer.
    void unfinished_line_survives_clear_not_read()
    {
        FakePort *first = read_pressed();
        first->deliver("7,8");
        QTest::qWait(250);
        QCOMPARE(text_whole(), QString());
        w.menu->actions().at(1)->trigger();  // Clear
        first->deliver(".5,9\n4,5");
        QTRY_COMPARE(text_whole(), QString("7,8.5,9\n"));

        FakePort *second = nullptr;
        const std::string reported = capture_stderr([&] {
            second = read_pressed();
            QTest::qWait(250);  // the loop polls the new connection
        });
        QVERIFY(second && second != first);
        QCOMPARE(second->writes.size(), std::size_t(1));
        QCOMPARE(reported, std::string("receive: 3 bytes of an unfinished line from the previous connection dropped\n"));
        second->deliver("No.,H,D\n");
        QTRY_COMPARE(text_whole(), QString("No.,H,D\n"));
    }

    void clear_and_read_while_lines_arrive_data()
    {
        QTest::addColumn<int>("command");  // 1 Clear, 2 Read
        QTest::newRow("Clear") << 1;
        QTest::newRow("Read") << 2;
    }

    void clear_and_read_while_lines_arrive()
    {
        QFETCH(int, command);
        FakePort *port = read_pressed();
        std::atomic<FakePort *> target = port;
        std::atomic<bool> commanded = false;
        std::thread instrument_side([&] {
            for (int i = 0; i < 4000; ++i) {
                if (i == 2000)
                    while (!commanded)
                        std::this_thread::yield();
                target.load()->deliver(QString("%1,1.5,2.5\n").arg(i).toStdString());
            }
        });
        QTRY_VERIFY(!text_whole().isEmpty());  // lines are arriving
        if (command == 1)
            w.menu->actions().at(1)->trigger();
        else
            target = read_pressed();
        commanded = true;
        instrument_side.join();
        int last = -1;
        QTRY_VERIFY(consecutive_lines(text_whole(), &last) && last == 3999);
        QVERIFY(text_whole().section(',', 0, 0).toInt() <= 2000);
    }

    void port_vanishing_mid_answer_keeps_what_was_shown()
    {
        FakePort *port = read_pressed();
        port->deliver("1,1.5,2.5\n2,1.5");
        QTRY_COMPARE(text_whole(), QString("1,1.5,2.5\n"));
        {
            std::lock_guard lock(port->incoming_lock);
            port->waiting_fails = true;
        }
        QTest::qWait(300);
        QCOMPARE(text_whole(), QString("1,1.5,2.5\n"));
        // The instrument comes back under another name: the next Read finds it.
        system.ports = {{"/dev/ttyACM1", instrument.hwid}};
        FakePort *back = read_pressed();
        QCOMPARE(back->device, std::string("/dev/ttyACM1"));
        back->deliver("No.,H,D\n");  // the unfinished "2,1.5" stayed with the old connection
        QTRY_COMPARE(text_whole(), QString("No.,H,D\n"));
    }

    void nothing_arrives_before_read()
    {
        QTest::qWait(250);
        QCOMPARE(text_whole(), QString());
        QVERIFY(system.handles.empty());
    }
};

QTEST_MAIN(ReceiveWindowTest)
#include "test_receive_window.moc"
