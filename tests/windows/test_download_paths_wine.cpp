// The paths through a download that used to mix, glue or lose records, in the
// Windows build on a COM port that wine makes of the simulator's pty. Each
// case runs on a simulator of its own, which download_paths_test.py starts
// with the answer the case needs: DM_ANSWER names a file with the bytes it
// sends, DM_RX_LOG its log of the bytes it received. The simulator goes on
// sending while the program has the port closed: its bytes wait in the line.
#include "app/open_text.h"
#include "app/receipt_log.h"
#include "app/window_fixture.h"
#include "support/capture_stdout.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray file_bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString answer() { return QString::fromLatin1(file_bytes(qEnvironmentVariable("DM_ANSWER"))); }

QString ending_of(const QString &text)
{
    return QString("%1 characters, ending in \"%2\"").arg(text.size()).arg(text.right(40));
}

} // namespace

class DownloadPathsWineTest : public QObject {
    Q_OBJECT
    Window w;
    QTemporaryDir folder;

    void press_read() { QTest::mouseClick(w.button1, Qt::LeftButton); }

    void build()
    {
        capture_stdout([] { main_window_build(); });
        w = find_window();
    }

private slots:
    void init()
    {
        QVERIFY2(!answer().isEmpty(), "DM_ANSWER names no answer");
        // The counts alone: no earlier case's download of the simulator to tell what is new against.
        QFile::remove(receipt_log_path());
        build();
        QVERIFY(w.root);
    }

    void cleanup()
    {
        main_window_destroy();
        com_close();
    }

    // Open closes the port in the middle of an answer that goes on; a Read
    // after it hears the rest waiting in the line and asks only once it has
    // ended: one whole answer, never the old one's tail before the new one.
    void open_then_read_during_an_answer()
    {
        const QString all = answer();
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
            QTRY_VERIFY_WITH_TIMEOUT(text_whole().size() >= all.size(), 30000);
            QTest::qWait(1200);
        });
        QVERIFY2(text_whole() == all, qPrintable(ending_of(text_whole())));
    }

    // The first Read of a program started while the instrument still sends
    // an answer asked by the program that ran before.
    void first_read_after_start_during_an_answer()
    {
        const QString all = answer();
        press_read();
        QTRY_VERIFY_WITH_TIMEOUT(text_whole().count('\n') > 20, 10000);
        main_window_destroy();
        com_close();
        build();
        capture_stderr([&] {
            press_read();
            QTRY_VERIFY_WITH_TIMEOUT(text_whole().size() >= all.size(), 30000);
            QTest::qWait(1200);
        });
        QVERIFY2(text_whole() == all, qPrintable(ending_of(text_whole())));
    }

    // A key typed at the end while records arrive stays the user's own line
    // after them, never part of a record.
    void typed_at_the_end_stays_after_the_records()
    {
        const QString all = answer();
        press_read();
        QTRY_VERIFY_WITH_TIMEOUT(text_whole().count('\n') > 10, 10000);
        QTest::keyClick(w.T, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(w.T, "7");
        // The line typed is no record: " — 1 to check (F8)" follows.
        const QString received = QString("%1 lines received").arg(all.count('\n'));
        QTRY_VERIFY_WITH_TIMEOUT(w.status->text().startsWith(received), 30000);
        QVERIFY2(text_whole() == all + "7", qPrintable(ending_of(text_whole())));
        QCOMPARE(w.T->textCursor().position(), int(all.size()) + 1);
        QTest::keySequence(w.T, QKeySequence::Undo);
        QCOMPARE(text_whole(), all);
    }

    // An answer whose last line has no line feed: shown and counted once the
    // line is quiet, and the next Read finds nothing left to drop.
    void last_line_without_a_line_feed()
    {
        const QString all = answer();
        QVERIFY(!all.endsWith('\n'));
        press_read();
        QTRY_COMPARE_WITH_TIMEOUT(text_whole(), all, 5000);
        const QString received = QString("%1 lines received").arg(all.count('\n') + 1);
        QTRY_COMPARE_WITH_TIMEOUT(w.status->text(), received, 3000);
        const std::string reported = capture_stderr([&] {
            press_read();
            QTRY_COMPARE_WITH_TIMEOUT(text_whole(), all, 5000);
        });
        // Nothing but the receipt of a download that ended meanwhile.
        QStringList said = QString::fromStdString(reported).split(u'\n', Qt::SkipEmptyParts);
        said.removeIf([](const QString &line) { return line.startsWith("receipt: "); });
        QCOMPARE(said, QStringList());
    }

    // A double click on Read asks once: one read-records frame reaches the
    // instrument.
    void double_click_on_read_asks_once()
    {
        const QString all = answer();
        QTest::mouseClick(w.button1, Qt::LeftButton);
        QTest::mouseClick(w.button1, Qt::LeftButton);
        const QString received = QString("%1 lines received").arg(all.count('\n'));
        QTRY_COMPARE_WITH_TIMEOUT(w.status->text(), received, 10000);
        QTest::qWait(QApplication::doubleClickInterval() + 3500);
        const QString rx_log = QString::fromLatin1(file_bytes(qEnvironmentVariable("DM_RX_LOG")));
        QCOMPARE(int(rx_log.count("5A\nBB\n35\n")), 1);
        QCOMPARE(text_whole(), all);
    }
};

QTEST_MAIN(DownloadPathsWineTest)
#include "test_download_paths_wine.moc"
