// The paths through a download that used to mix, glue or lose records, on
// the real window (offscreen), libserialport and the receive loop against the
// simulated instrument plugged in as the USB port (run under in-usb-ns.sh).
// The simulator goes on sending while the program has the port closed: its
// bytes wait in the line for the next open, as an earlier answer's rest does.
#include "app/receipt_log.h"
#include "app/open_text.h"
#include "app/window_fixture.h"
#include "support/capture_stdout.h"
#include "support/instrument.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

QString ending_of(const QString &text)
{
    return QString("%1 characters, ending in \"%2\"").arg(text.size()).arg(text.right(40));
}

// Read-records frames the simulator received, from its --rx-log.
int frames_in(const QString &rx_log)
{
    QFile log(rx_log);
    if (!log.open(QIODevice::ReadOnly))
        return -1;
    return int(QString::fromLatin1(log.readAll()).count("5A\nBB\n35\n"));
}

} // namespace

class DownloadPathsSimTest : public QObject {
    Q_OBJECT
    Window w;
    Instrument instrument;
    QTemporaryDir folder;

    void plug_in(const QStringList &options)
    {
        QVERIFY(start_instrument(instrument, options));
        QVERIFY(plug(instrument, "ttyACM0"));
    }

    void press_read() { QTest::mouseClick(w.button1, Qt::LeftButton); }

    void build()
    {
        capture_stdout([] { main_window_build(); });
        w = find_window();
    }

private slots:
    void init()
    {
        QVERIFY(!qEnvironmentVariable("USB_NS_HOLDER").isEmpty());
        // The counts alone: no earlier case's download of the simulator to tell what is new against.
        QFile::remove(receipt_log_path());
        build();
        QVERIFY(w.root);
    }

    void cleanup()
    {
        main_window_destroy();
        com_close();
        stop_instrument(instrument);
        unplug(instrument);
    }

    // Open closes the port in the middle of an answer that goes on; a Read
    // after it hears the rest waiting in the line and asks only once it has
    // ended: one whole answer, never the old one's tail before the new one.
    void open_then_read_during_an_answer()
    {
        const QStringList options{"--records", "500", "--rate", "3000"};
        const QString all = QString::fromLatin1(answer_bytes(options));
        plug_in(options);
        press_read();
        QTRY_VERIFY_WITH_TIMEOUT(text_whole().count('\n') > 20, 10000);
        const QString other = folder.filePath("other.txt");
        QFile file(other);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("notes\n") == 6);
        file.close();
        QVERIFY(open_file(w.T, other));
        QTest::qWait(1500);
        capture_stderr([&] {
            press_read();
            QTRY_VERIFY_WITH_TIMEOUT(text_whole().size() >= all.size(), 20000);
            QTest::qWait(1200);
        });
        QVERIFY2(text_whole() == all, qPrintable(ending_of(text_whole())));
    }

    // The first Read of a program started while the instrument still sends
    // an answer asked by the program that ran before.
    void first_read_after_start_during_an_answer()
    {
        const QStringList options{"--records", "500", "--rate", "3000"};
        const QString all = QString::fromLatin1(answer_bytes(options));
        plug_in(options);
        press_read();
        QTRY_VERIFY_WITH_TIMEOUT(text_whole().count('\n') > 20, 10000);
        main_window_destroy();
        com_close();
        build();
        capture_stderr([&] {
            press_read();
            QTRY_VERIFY_WITH_TIMEOUT(text_whole().size() >= all.size(), 20000);
            QTest::qWait(1200);
        });
        QVERIFY2(text_whole() == all, qPrintable(ending_of(text_whole())));
    }

    // A key typed at the end while records arrive stays the user's own line
    // after them, never part of a record.
    void typed_at_the_end_stays_after_the_records()
    {
        const QStringList options{"--records", "300", "--rate", "3000"};
        const QString all = QString::fromLatin1(answer_bytes(options));
        plug_in(options);
        press_read();
        QTRY_VERIFY_WITH_TIMEOUT(text_whole().count('\n') > 10, 10000);
        QTest::keyClick(w.T, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(w.T, "7");
        // The line typed is no record: " — 1 to check (F8)" follows.
        QTRY_VERIFY_WITH_TIMEOUT(w.status->text().startsWith("301 lines received"), 20000);
        QVERIFY2(text_whole() == all + "7", qPrintable(ending_of(text_whole())));
        QCOMPARE(w.T->textCursor().position(), int(all.size()) + 1);
        QTest::keySequence(w.T, QKeySequence::Undo);
        QCOMPARE(text_whole(), all);
    }

    // An answer whose last line has no line feed: shown, counted and copied
    // once the line is quiet, and the next Read finds nothing left to drop.
    void last_line_without_a_line_feed()
    {
        const QByteArray bytes("No.,H,D\r\n1,1.253,336.70\r\n2,-0.5,125");
        const QString answer = folder.filePath("answer.txt");
        QFile file(answer);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        plug_in({"--file", answer});
        press_read();
        QTRY_COMPARE_WITH_TIMEOUT(text_whole(), QString::fromLatin1(bytes), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(w.status->text(), QString("3 lines received"), 3000);
        const std::string reported = capture_stderr([&] {
            press_read();
            QTRY_COMPARE_WITH_TIMEOUT(text_whole(), QString::fromLatin1(bytes), 5000);
        });
        // Nothing but the receipt of a download that ended meanwhile.
        QStringList said = QString::fromStdString(reported).split(u'\n', Qt::SkipEmptyParts);
        said.removeIf([](const QString &line) { return line.startsWith("receipt: "); });
        QCOMPARE(said, QStringList());
    }

    // A double click on Read asks once.
    void double_click_on_read_asks_once()
    {
        const QString rx_log = folder.filePath("rx.log");
        const QStringList options{"--records", "200", "--rx-log", rx_log};
        const QString all = QString::fromLatin1(answer_bytes({"--records", "200"}));
        plug_in(options);
        QTest::mouseClick(w.button1, Qt::LeftButton);
        QTest::mouseClick(w.button1, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(w.status->text(), QString("201 lines received"), 10000);
        QTest::qWait(QApplication::doubleClickInterval() + 3500);
        QCOMPARE(frames_in(rx_log), 1);
        QCOMPARE(text_whole(), all);
    }
};

QTEST_MAIN(DownloadPathsSimTest)
#include "test_download_paths_sim.moc"
