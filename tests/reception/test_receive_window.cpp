// The receive loop feeding the real window (offscreen) from scripted ports.
#include "app/window_fixture.h"
#include "support/capture_stdout.h"
#include "support/thread_names.h"
#include "app/open_text.h"
#include "app/save.h"
#include "app/save_while_receiving.h"
#include "com/gb2312.h"

#include <QMessageBox>
#include <QRegularExpression>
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

// A title line and records 1 to 200, each with its line feed.
QString answer_of_200_records()
{
    QString lines = "No.,H,D\n";
    for (int i = 1; i <= 200; ++i)
        lines += QString("%1,1.5,2.5\n").arg(i);
    return lines;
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

    // The lines go at the end of the received text; the user's selection
    // and view stay, and what the user types after the received text stays
    // after it, so a key typed while they arrive never lands in a record.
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
            QTRY_COMPARE(text_whole(), sent + "Z");
        };
        QTest::keyClicks(w.T, "Z");  // after Read: the user's own line, after whatever comes
        deliver_lines(0, 300);
        QCOMPARE(w.T->textCursor().position(), int(sent.size()) + 1);
        put_cursor_at(5, 2);
        w.S->setValue(7);
        deliver_lines(300, 600);
        QCOMPARE(w.T->textCursor().anchor(), 2);
        QCOMPARE(w.T->textCursor().position(), 5);
        QCOMPARE(w.S->value(), 7);
        QCOMPARE(w.T->verticalScrollBar()->value(), 7);
        QTest::keyClicks(w.T, "Q");
        QVERIFY(text_whole().startsWith("0,Q,2.5\n1,1.5,2.5\n"));
        QVERIFY(text_whole().endsWith("599,1.5,2.5\nZ"));
    }

    void cursor_at_the_end_of_the_received_text_data()
    {
        QTest::addColumn<int>("anchor");    // from the end of the received text
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");  // the text once "3,1.5,2.5\n" came and "k" was typed
        const QString a = "1,1.5,2.5\n2,1.5,2.5\n", b = "3,1.5,2.5\n";
        QTest::newRow("cursor at the end follows it") << 0 << 0 << QString() << a + b + "k";
        QTest::newRow("cursor in the user's line moves with it") << 1 << 1 << "xy" << a + b + "xky";
        QTest::newRow("selection ending there keeps its characters") << -4 << 0 << QString() << a.chopped(4) + "k" + b;
        QTest::newRow("selection of the user's text moves with it") << 0 << 2 << "xy" << a + b + "k";
    }

    void cursor_at_the_end_of_the_received_text()
    {
        QFETCH(int, anchor);
        QFETCH(int, position);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        FakePort *port = read_pressed();
        port->deliver("1,1.5,2.5\n2,1.5,2.5\n");
        QTRY_COMPARE(text_whole().size(), 20);
        QTest::keyClick(w.T, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(w.T, typed);
        put_cursor_at(20 + position, 20 + anchor);
        port->deliver("3,1.5,2.5\n");
        QTRY_COMPARE(text_whole().size(), 30 + typed.size());
        QTest::keyClicks(w.T, "k");
        QCOMPARE(text_whole(), after);
    }

    // Undo puts back exactly what each step changed: a line deleted around
    // an earlier edit comes back whole, and that edit is then undone where it was.
    void undo_of_a_line_that_held_an_edit()
    {
        const QString text = "N,H,D\n1,1.5,2\n2,2.5,4\n";
        text_append(text);
        put_cursor_at(9);  // 1,1|.5,2
        QTest::keyClicks(w.T, "9");
        QCOMPARE(text_whole(), QString("N,H,D\n1,19.5,2\n2,2.5,4\n"));
        QTest::keyClick(w.T, Qt::Key_Home);
        QTest::keyClick(w.T, Qt::Key_End, Qt::ShiftModifier);
        QTest::keyClick(w.T, Qt::Key_Delete);
        QCOMPARE(text_whole(), QString("N,H,D\n\n2,2.5,4\n"));
        QTest::keySequence(w.T, QKeySequence::Undo);
        QCOMPARE(text_whole(), QString("N,H,D\n1,19.5,2\n2,2.5,4\n"));
        QTest::keySequence(w.T, QKeySequence::Undo);
        QCOMPARE(text_whole(), text);
        QTest::keySequence(w.T, QKeySequence::Redo);
        QTest::keySequence(w.T, QKeySequence::Redo);
        QCOMPARE(text_whole(), QString("N,H,D\n\n2,2.5,4\n"));
    }

    void deleted_while_lines_arrive_undo_puts_back_in_order_data()
    {
        QTest::addColumn<QString>("deletion");  // all: Ctrl+A; last: the last received line
        QTest::newRow("everything") << "all";
        QTest::newRow("the last received line") << "last";
    }

    // Whatever was deleted while lines came comes back where it was, before
    // the lines that came since.
    void deleted_while_lines_arrive_undo_puts_back_in_order()
    {
        QFETCH(QString, deletion);
        FakePort *port = read_pressed();
        QString sent = "No.,H,D\n";
        for (int i = 1; i <= 3; ++i)
            sent += QString("%1,%1.5,%2\n").arg(i).arg(2 * i);
        port->deliver(sent.toStdString());
        QTRY_COMPARE(text_whole(), sent);
        if (deletion == "all") {
            QTest::keySequence(w.T, QKeySequence::SelectAll);
        } else {
            QTest::keyClick(w.T, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(w.T, Qt::Key_Up, Qt::ShiftModifier);
        }
        QTest::keyClick(w.T, Qt::Key_Delete);
        QString later;
        for (int i = 4; i <= 12; ++i)
            later += QString("%1,%1.5,%2\n").arg(i).arg(2 * i);
        port->deliver(later.toStdString());
        QTRY_VERIFY(text_whole().endsWith(later));
        QTest::keySequence(w.T, QKeySequence::Undo);
        QCOMPARE(text_whole(), sent + later);
        port->deliver("13,13.5,26\n");
        QTRY_COMPARE(text_whole(), sent + later + "13,13.5,26\n");
    }

    // Backspace where the records come, as they come: the line feed that ends
    // the last record stays, and the next record begins a line of its own.
    void backspace_at_the_end_while_records_come()
    {
        FakePort *port = read_pressed();
        const QString sent = "No.,H,D\n1,1.5,2\n2,2.5,4\n3,3.5,6\n";
        port->deliver(sent.toStdString());
        QTRY_COMPARE(text_whole(), sent);
        QTest::keyClick(w.T, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(w.T, Qt::Key_Backspace);
        port->deliver("4,4.5,8\n");
        QTRY_COMPARE(text_whole(), sent + "4,4.5,8\n");
        QTest::keySequence(w.T, QKeySequence::Undo);
        QCOMPARE(text_whole(), sent + "4,4.5,8\n");
        // A record's end typed over: the record keeps its line feed.
        put_cursor_at(int(text_whole().size()), int(text_whole().size()) - 2);
        QTest::keyClicks(w.T, "9");
        port->deliver("5,5.5,10\n");
        QTRY_COMPARE(text_whole(), sent + "4,4.5,9\n5,5.5,10\n");
        QTest::keySequence(w.T, QKeySequence::Undo);
        QCOMPARE(text_whole(), sent + "4,4.5,8\n5,5.5,10\n");
    }

    void a_pause_inside_a_character_data()
    {
        QTest::addColumn<QByteArray>("before");  // then a pause past the quiet time
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("in the title") << QByteArray("\xD0") << QByteArray("\xF2\xBA\xC5,H,D\n1,2,3\n");
        QTest::newRow("in a record") << QByteArray("N,H,D\n3,\xB2\xE2\xD5") << QByteArray("\xBE,5\n");
    }

    // The line shown at a pause holds back a lead byte until its partner
    // comes: the text is the decoding of the bytes, however they came.
    void a_pause_inside_a_character()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        FakePort *port = read_pressed();
        port->deliver(before.toStdString());
        QTest::qWait(1600);  // past the quiet time: the unfinished line shows
        QVERIFY2(!text_whole().contains(QChar(0xFFFD)), qPrintable(text_whole()));
        port->deliver(after.toStdString());
        const QByteArray all = before + after;
        QTRY_COMPARE(text_whole(), gb2312_decode(std::string_view(all.constData(), std::size_t(all.size()))));
        QVERIFY(!text_whole().contains(QChar(0xFFFD)));
    }

    // A line longer than the receive buffer is one line, decoded whole.
    void a_line_longer_than_the_buffer()
    {
        FakePort *port = read_pressed();
        std::string line = "1,2,3";  // odd: a piece of the buffer's size would end inside a character
        for (int i = 0; i < 50000; ++i)
            line += "\xB2\xE2";
        line += "\n";
        const std::string all = "N,H,D\n" + line + "2,1,1\n";
        capture_stderr([&] {
            port->deliver(all);
            QTRY_COMPARE_WITH_TIMEOUT(text_whole().size(), qsizetype(6 + 5 + 50000 + 1 + 6), 5000);
        });
        QCOMPARE(text_whole(), gb2312_decode(all));
        QTRY_VERIFY_WITH_TIMEOUT(w.status->text().startsWith("3 lines received"), 3000);
        capture_stdout([this] { QTest::mouseClick(w.button2, Qt::LeftButton); });
        QCOMPARE(w.status->text(), QString("Copied 3 lines"));
    }

    // An unfinished last line shows once the line is quiet, counted once;
    // bytes that come later on the same connection go on with it.
    void unfinished_last_line_shows_when_quiet()
    {
        FakePort *port = read_pressed();
        port->deliver("No.,H,D\r\n1,1.253,336.70\r\n2,-0.5,125");
        QTRY_COMPARE(text_whole(), QString("No.,H,D\r\n1,1.253,336.70\r\n"));
        QTRY_COMPARE_WITH_TIMEOUT(text_whole(), QString("No.,H,D\r\n1,1.253,336.70\r\n2,-0.5,125"), 2000);
        QTRY_COMPARE_WITH_TIMEOUT(w.status->text(), QString("3 lines received"), 2000);
        port->deliver(".5\r\n3,1,2\r\n");
        QTRY_COMPARE(text_whole(), QString("No.,H,D\r\n1,1.253,336.70\r\n2,-0.5,125.5\r\n3,1,2\r\n"));
        QTRY_COMPARE_WITH_TIMEOUT(w.status->text(), QString("4 lines received"), 3000);
    }

    // A message on the line as the download ends (Copy's here) gives way to
    // the download's end once it has been read, though no line follows.
    void the_end_of_a_download_shows_after_a_message()
    {
        FakePort *port = read_pressed();
        port->deliver("No.,H,D\n1,1.5,2.5\n");
        QTRY_COMPARE(text_whole().size(), 18);
        capture_stdout([this] { QTest::mouseClick(w.button2, Qt::LeftButton); });
        QCOMPARE(w.status->text(), QString("Copied 2 lines"));
        QTRY_COMPARE_WITH_TIMEOUT(w.status->text(), QString("2 lines received"), 5000);
    }

    // Clear while lines arrive: the text is emptied and goes on with the next
    // whole line, never the tail of one begun before; the status says the
    // text has no title line.
    void clear_midway_goes_on_with_the_next_whole_line()
    {
        FakePort *port = read_pressed();
        port->deliver("No.,H,D\n1,1.5,2.5\n");
        QTRY_COMPARE(text_whole(), QString("No.,H,D\n1,1.5,2.5\n"));
        w.menu->actions().at(1)->trigger();  // Clear
        QCOMPARE(text_whole(), QString());
        QCOMPARE(w.status->text(), QString("Cleared — the download goes on with its next line"));
        port->deliver("2,1.5");
        QTRY_COMPARE_WITH_TIMEOUT(text_whole(), QString("2,1.5"), 2000);
        // (" — 1 to check (F8)" may follow: the line lacks a field.)
        QTRY_VERIFY_WITH_TIMEOUT(w.status->text().startsWith("1 line received since Clear — no title line"), 2000);
        // Cleared again in the middle of that line: its tail is no line of the text.
        w.menu->actions().at(1)->trigger();
        QCOMPARE(w.status->text(), QString());
        port->deliver(",2.5\n3,1.5,2.5\n");
        QTRY_COMPARE(text_whole(), QString("3,1.5,2.5\n"));
        QCOMPARE(w.status->text(), QString("Receiving… 1 line since Clear — no title line"));
        QTRY_VERIFY_WITH_TIMEOUT(w.status->text().startsWith("1 line received since Clear — no title line"), 3000);
    }

    // Read twice within the double-click interval is one Read.
    void a_double_click_on_read_is_one_read()
    {
        QTest::mouseClick(w.button1, Qt::LeftButton);
        QTest::mouseClick(w.button1, Qt::LeftButton);
        QCOMPARE(system.handles.size(), std::size_t(1));
        QTRY_COMPARE_WITH_TIMEOUT(system.last()->writes.size(), std::size_t(1), 2000);
        QTest::qWait(QApplication::doubleClickInterval());
        FakePort *again = read_pressed();  // later: a Read of its own
        QCOMPARE(system.handles.size(), std::size_t(2));
        QCOMPARE(again->writes.size(), std::size_t(1));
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
        const QString lines = answer_of_200_records();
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

    void save_question_counts_what_has_arrived_data()
    {
        QTest::addColumn<int>("records");  // -1: Read waits for an earlier answer to end
        QTest::addColumn<QString>("question");
        QTest::newRow("waiting for the earlier answer")
            << -1 << "The instrument's answer has not begun yet. A file saved now lacks all of its lines.";
        QTest::newRow("the title line alone")
            << 0 << "The instrument is still sending: 1 line has arrived so far. A file saved now lacks the lines "
                    "still to come.";
        QTest::newRow("title and 200 records")
            << 200 << "The instrument is still sending: 201 lines have arrived so far. A file saved now lacks the "
                      "lines still to come.";
    }

    // The box itself, as the user reads it, then Cancel.
    void save_question_counts_what_has_arrived()
    {
        QFETCH(int, records);
        QFETCH(QString, question);
        FakePort *port = read_pressed();
        if (records < 0) {
            port->deliver("7,1.5,2.5\n");
            QTRY_COMPARE(text_whole(), QString("7,1.5,2.5\n"));
            QTest::mouseClick(w.button1, Qt::LeftButton);  // within the second after that line
            QCOMPARE(w.status->text(), QString("Waiting for the earlier answer to end…"));
        } else {
            const QString lines = answer_of_200_records().section('\n', 0, records) + '\n';
            port->deliver(lines.toStdString());
            QTRY_COMPARE(text_whole(), lines);
        }
        QString asked;
        QTimer look;
        connect(&look, &QTimer::timeout, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                asked = box->text();
                box->reject();
            }
        });
        look.start(20);
        save_use_file_name_reader([] { return QString(); });
        capture_stdout([&] { QTest::mouseClick(w.button4, Qt::LeftButton); });
        save_use_file_name_reader(nullptr);
        QCOMPARE(asked, question);
    }

    // A Save during the quiet second after the last line warns that lines
    // may be missing; once the answer has ended with no line after the Save,
    // the warning gives way to the plain report, and stays when lines came.
    void partial_save_warning_withdrawn_data()
    {
        QTest::addColumn<bool>("more");
        QTest::addColumn<QString>("status");
        QTest::newRow("no line after the Save") << false << "Saved 200 records to partial.xls";
        QTest::newRow("lines after the Save")
            << true << "Saved partial.xls while the download was still running — later lines are missing";
    }

    void partial_save_warning_withdrawn()
    {
        QFETCH(bool, more);
        QFETCH(QString, status);
        static QString path;
        QTemporaryDir folder;
        path = folder.filePath("partial.xls");
        save_use_file_name_reader([] { return path; });
        save_use_receiving_question([](qsizetype) { return true; });
        FakePort *port = read_pressed();
        const QString lines = answer_of_200_records();
        port->deliver(lines.toStdString());
        QTRY_COMPARE(text_whole(), lines);
        std::string err;
        capture_stdout([&] { err = capture_stderr([&] { QTest::mouseClick(w.button4, Qt::LeftButton); }); });
        save_use_file_name_reader(nullptr);
        save_use_receiving_question(nullptr);
        QVERIFY(QFile::exists(path));
        if (more)
            for (int i = 201; i <= 210; ++i)
                port->deliver(QString("%1,1.5,2.5\n").arg(i).toStdString());
        // The file's name is a link.
        const auto shown = [&] { return w.status->text().remove(QRegularExpression("<[^>]*>")); };
        err = capture_stderr([&] { QTRY_COMPARE_WITH_TIMEOUT(shown(), status, 6000); });
        QCOMPARE(QString::fromStdString(err).contains("the file is complete"), !more);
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
