// The receive loop feeding the real window (offscreen) from scripted ports.
#include "app/window_fixture.h"
#include "support/capture_stdout.h"
#include "support/thread_names.h"
#include "app/open_text.h"
#include "export/save.h"
#include "export/save_while_receiving.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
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

    void put_cursor_at(int position, int anchor = -1)
    {
        QTextCursor cursor = w.T->textCursor();
        cursor.setPosition(anchor < 0 ? position : anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        w.T->setTextCursor(cursor);
    }

    // Read, and the command on the port it opened: an instrument answers
    // only then, and what comes before it is no answer to it.
    FakePort *read_pressed()
    {
        QTest::mouseClick(w.button1, Qt::LeftButton);
        FakePort *port = system.last();
        if (port && !QTest::qWaitFor([port] { return port->writes.size() == 1; }, 5000))
            qWarning("no command on the port within 5 s");
        return port;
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
        const std::string reported = capture_stderr([&] { second = read_pressed(); });
        QVERIFY(second && second != first);
        QCOMPARE(reported, std::string("receive: 3 bytes of an unfinished line from the previous connection dropped\n"));
        second->deliver("No.,H,D\n");
        QTRY_COMPARE(text_whole(), QString("No.,H,D\n"));
    }

    void clear_while_lines_arrive()
    {
        FakePort *port = read_pressed();
        std::atomic<bool> cleared = false;
        std::thread instrument_side([&] {
            for (int i = 0; i < 4000; ++i) {
                if (i == 2000)
                    while (!cleared)
                        std::this_thread::yield();
                port->deliver(QString("%1,1.5,2.5\n").arg(i).toStdString());
            }
        });
        QTRY_VERIFY(!text_whole().isEmpty());  // lines are arriving
        w.menu->actions().at(1)->trigger();
        cleared = true;
        instrument_side.join();
        int last = -1;
        QTRY_VERIFY(consecutive_lines(text_whole(), &last) && last == 3999);
        QVERIFY(text_whole().section(',', 0, 0).toInt() <= 2000);
    }

    // Lines of the old answer that were read, queued for the window or still
    // come on the new connection are all left out: the text is the new
    // answer alone, asked for once the old one has ended.
    void read_while_lines_arrive_shows_only_the_new_answer()
    {
        FakePort *first = read_pressed();
        std::atomic<FakePort *> target = first;
        std::atomic<bool> stop = false;
        std::thread instrument_side([&] {
            for (int i = 0; i < 3000 && !stop; ++i) {
                target.load()->deliver(QString("%1,1.5,2.5\n").arg(i).toStdString());
                if (i % 100 == 99)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        QTRY_VERIFY(text_whole().size() > 100);
        QTest::mouseClick(w.button1, Qt::LeftButton);
        FakePort *second = system.last();
        QVERIFY(second != first);
        target = second;  // the rest of the old answer comes on the new connection
        QTest::qWait(300);
        QCOMPARE(second->writes.size(), std::size_t(0));  // not while the old answer goes on
        QCOMPARE(w.status->text(), QString("Waiting for the earlier answer to end…"));
        QCOMPARE(text_whole(), QString());
        stop = true;
        instrument_side.join();
        QTRY_COMPARE_WITH_TIMEOUT(second->writes.size(), std::size_t(1), 5000);
        QCOMPARE(second->writes[0], std::string("\x5A\xBB\x35"));
        QCOMPARE(text_whole(), QString());
        second->deliver("No.,H,D\n0,1.5,2.5\n");
        QTRY_COMPARE(text_whole(), QString("No.,H,D\n0,1.5,2.5\n"));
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

    void undo_takes_back_only_the_users_edits_data()
    {
        QTest::addColumn<QString>("steps");     // d: deliver a line, t: type X at the start, c: Clear,
                                                // r: Read, u: undo, y: redo
        QTest::addColumn<QStringList>("texts");  // the text after each u and y
        const QString a = "No.,H,D\n", b = "1,1.5,2.5\n", c = "2,1.5,2.5\n";
        QTest::newRow("lines only") << "dddu" << QStringList{a + b + c};
        QTest::newRow("typing between lines")
            << "dtddudyu" << QStringList{a + b + c, "X" + a + b + c + a, a + b + c + a};
        QTest::newRow("typing after the lines") << "ddtuy" << QStringList{a + b, "X" + a + b};
        QTest::newRow("Read empties the history") << "trdu" << QStringList{a};
        QTest::newRow("Clear empties the history") << "dtcu" << QStringList{QString()};
    }

    void undo_takes_back_only_the_users_edits()
    {
        QFETCH(QString, steps);
        QFETCH(QStringList, texts);
        const QStringList lines{"No.,H,D\n", "1,1.5,2.5\n", "2,1.5,2.5\n"};
        FakePort *port = read_pressed();
        int delivered = 0;
        QStringList seen;
        for (const QChar step : steps) {
            if (step == 'd') {
                const QString expected = text_whole() + lines[delivered % 3];
                port->deliver(lines[delivered++ % 3].toStdString());
                QTRY_COMPARE(text_whole(), expected);
            } else if (step == 't') {
                put_cursor_at(0);
                QTest::keyClicks(w.T, "X");
            } else if (step == 'c') {
                w.menu->actions().at(1)->trigger();
            } else if (step == 'r') {
                port = read_pressed();
                delivered = 0;
            } else {
                QTest::keyClick(w.T, Qt::Key_Z, step == 'u' ? Qt::ControlModifier
                                                            : Qt::ControlModifier | Qt::ShiftModifier);
                seen << text_whole();
            }
        }
        QCOMPARE(seen, texts);
    }

    // The lines go at the end; the user's cursor, selection and view stay,
    // so a key typed while they arrive lands where the user put the cursor.
    void cursor_selection_and_view_stay_while_lines_arrive()
    {
        FakePort *port = read_pressed();
        QString sent;
        auto deliver_lines = [&](int from, int to) {
            for (int i = from; i < to; ++i) {
                const QString line = QString("%1,1.5,2.5\n").arg(i);
                sent += line;
                port->deliver(line.toStdString());
            }
            QTRY_COMPARE(text_whole().size(), sent.size());
        };
        QTest::keyClicks(w.T, "Z");  // after Read: at the start of the empty text
        sent = "Z";
        deliver_lines(0, 300);
        QVERIFY(text_whole().startsWith("Z0,1.5,2.5\n"));
        QCOMPARE(text_whole().size(), sent.size());
        put_cursor_at(5, 2);
        w.S->setValue(7);
        deliver_lines(300, 600);
        QCOMPARE(w.T->textCursor().anchor(), 2);
        QCOMPARE(w.T->textCursor().position(), 5);
        QCOMPARE(w.S->value(), 7);
        QCOMPARE(w.T->verticalScrollBar()->value(), 7);
        QTest::keyClicks(w.T, "Q");
        QVERIFY(text_whole().startsWith("Z0Q5,2.5\n1,1.5,2.5\n"));
        QVERIFY(text_whole().endsWith("599,1.5,2.5\n"));
    }

    void save_while_lines_arrive_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("agreed");
        QTest::addColumn<QString>("status");
        QTest::newRow("running, cancelled") << true << false << QString();
        QTest::newRow("running, saved so far")
            << true << true << "Saved partial.xls while the download was still running — later lines are missing";
        QTest::newRow("over") << false << false << "Saved 200 records to partial.xls";
    }

    // A Save while the instrument still sends asks first, with Cancel the
    // default, and one made all the same never looks complete.
    void save_while_lines_arrive()
    {
        QFETCH(bool, running);
        QFETCH(bool, agreed);
        QFETCH(QString, status);
        static QString path;
        static bool answer;
        static qsizetype asked;
        QTemporaryDir folder;
        path = folder.filePath("partial.xls");
        answer = agreed;
        asked = -1;
        save_use_file_name_reader([] { return path; });
        save_use_receiving_question([](qsizetype lines) {
            asked = lines;
            return answer;
        });
        FakePort *port = read_pressed();
        QString lines = "No.,H,D\n";
        for (int i = 1; i <= 200; ++i)
            lines += QString("%1,1.5,2.5\n").arg(i);
        port->deliver(lines.toStdString());
        QTRY_COMPARE(text_whole(), lines);
        if (!running)
            QTRY_COMPARE_WITH_TIMEOUT(w.status->text(), QString("201 lines received"), 3000);
        std::string err;
        capture_stdout([&] { err = capture_stderr([&] { QTest::mouseClick(w.button4, Qt::LeftButton); }); });
        save_use_file_name_reader(nullptr);
        save_use_receiving_question(nullptr);
        QCOMPARE(asked, running ? qsizetype(201) : qsizetype(-1));
        QCOMPARE(QFile::exists(path), !running || agreed);
        const QString shown = w.status->toolTip().isEmpty() ? shown_text(w.status) : w.status->toolTip();
        if (status.isEmpty())
            QVERIFY2(!shown.startsWith("Saved"), qPrintable(shown));
        else
            QCOMPARE(shown, status);
        QCOMPARE(QString::fromStdString(err).contains("still running"), running && agreed);
    }

    // Open in the middle of a download: the file's text alone, without lines
    // of the download that were still on their way.
    void open_while_lines_arrive_shows_the_file_alone()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("kept.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("No.,H,D\n9,9.5,9.5\n") > 0);
        file.close();
        FakePort *port = read_pressed();
        std::atomic<bool> stop = false;
        std::thread instrument_side([&] {
            for (int i = 0; !stop && i < 100000; ++i)
                port->deliver(QString("%1,1.5,2.5\n").arg(i).toStdString());
        });
        QTRY_VERIFY(text_whole().size() > 1000);
        QVERIFY(open_file(w.T, path));
        QTest::qWait(300);
        stop = true;
        instrument_side.join();
        QCOMPARE(text_whole(), QString("No.,H,D\n9,9.5,9.5\n"));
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
