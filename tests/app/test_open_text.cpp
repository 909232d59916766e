// Open in the real window (offscreen): Ctrl+O and a dropped file replace the
// text with a file's text, decoded as a download is; a file that is no text,
// too large or unreadable is refused and the text stays.
#include "app/open_text.h"
#include "app/text_area.h"
#include "app/translations.h"
#include "app/text_model.h"
#include "reception/download_keep.h"
#include "support/capture_stdout.h"
#include "window_fixture.h"

#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

// Stands in for the answer of the file dialog. The hooks take plain functions, so what they share
// with the tests lives at file scope; an empty path means the dialog was cancelled.
QString chosen_path;
QString chosen() { return chosen_path; }
QStringList refusals;
void note_refusal(const QString &reason) { refusals << reason; }

// Ends in a line break because init types the words and then presses Return; both must agree for
// the "text stays" checks.
const QString earlier_text = QStringLiteral("typed before\n");

} // namespace

class OpenTextTest : public QObject {
    Q_OBJECT
    FakeSystem system;
    Window w;
    QTemporaryDir folder;

    // Gives an empty path if the file could not be written in full. The file is closed on return,
    // so its bytes are on disk before the window reads it. A name used twice is overwritten, as
    // the folder outlives the single test.
    QString file_with(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return path;
    }

private slots:
    void init()
    {
        system = FakeSystem{};
        // The fake ports, the file name reader and the refusal notifier are in place before the
        // window is built, so no test waits on a real dialog.
        com_use_port_access(&fake_access(system));
        open_use_file_name_reader(chosen);
        open_use_refusal_notifier(note_refusal);
        refusals.clear();
        capture_stdout([] { main_window_build(); });
        w = find_window();
        QVERIFY(w.T && w.status);
        // Something to undo, and to keep.
        QTest::keyClicks(w.T, earlier_text.trimmed());
        QTest::keyClick(w.T, Qt::Key_Return);
        // Without this check, a later "no undo available" could pass just because there had never
        // been anything to undo.
        QVERIFY(text_model_undo_available());
    }

    void cleanup()
    {
        main_window_destroy();
        open_use_file_name_reader(nullptr);
        open_use_refusal_notifier(nullptr);
        com_use_port_access(nullptr);
    }

    // A long file shows in slices: the window answers meanwhile, the status
    // tells how far, Copy and Save would take the whole text at once, and
    // keys wait for the end. A Clear meanwhile ends it.
    void a_long_file_shows_in_slices_the_window_answering()
    {
        // About 7.4 million bytes: enough to need many slices, yet under the size limit. It is all
        // ASCII, so bytes and characters count the same.
        QByteArray content = "No.,H,D\n";
        for (int i = 1; i <= 500000; ++i)
            content += QByteArray::number(i) + ",1.5,2.5\n";
        const QString path = file_with("long.txt", content);
        const QString whole = QString::fromLatin1(content);
        // The checks up to the timer run before the event loop turns again: the model already
        // holds the whole text while the document shows only a part.
        QVERIFY(open_file(w.T, path));
        QCOMPARE(text_whole(), whole);
        // characterCount includes the closing paragraph separator, hence the minus one.
        QVERIFY(w.T->document()->characterCount() - 1 < whole.size());
        QVERIFY(w.T->isReadOnly());
        QVERIFY2(shown_text(w.status).startsWith("Opening long.txt… "), qPrintable(shown_text(w.status)));
        bool answered_meanwhile = false;
        // A zero timer fires only from the event loop. Finding the document still short at that
        // moment shows that other events get their turn between slices.
        QTimer::singleShot(0, w.T, [&] { answered_meanwhile = w.T->document()->characterCount() - 1 < whole.size(); });
        // "Opening long.txt…" does not begin with "Opened", so the wait ends only with the final
        // status.
        QTRY_VERIFY_WITH_TIMEOUT(shown_text(w.status).startsWith("Opened long.txt"), 20000);
        QVERIFY(answered_meanwhile);
        QCOMPARE(whole_text(w.T->document()), whole);
        QVERIFY(!w.T->isReadOnly());
        QVERIFY(!text_model_undo_available());

        QVERIFY(open_file(w.T, path));
        // Clear is found by its place in the menu, so reordering the actions breaks this. It is
        // triggered before the event loop turns, while the opening is still under way.
        w.menu->actions().at(1)->trigger();  // Clear
        QCOMPARE(text_whole(), QString());
        // Gives a slice left in the queue time to run; if Clear had not ended the opening, text
        // would come back here.
        QTest::qWait(200);
        QCOMPARE(whole_text(w.T->document()), QString());
        QVERIFY(!w.T->isReadOnly());
    }

    void opens_as_a_download_shows_or_as_utf8_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("status");
        // The status names the file without its folder. The test writes every row to this same
        // name, so the two must change together.
        const QString opened = "Opened 2026-12-15 10.02.33.txt";
        // Its bad byte stops Save, and its unfinished line gives no row.
        QTest::newRow("GB2312 download: CR LF, a bad byte, an unfinished last line")
            << QByteArray("\xD0\xF2\xBA\xC5,a\r\n1,\x80,3\r\n4,5") << QString::fromUtf8("序号,a\r\n1,\uFFFD,3\r\n4,5")
            << opened + " — 2 to check (F8)";
        QTest::newRow("UTF-8") << QString::fromUtf8("序号,a\r\n1,2,3\n").toUtf8()
                               << QString::fromUtf8("序号,a\r\n1,2,3\n") << opened;
        // The byte order mark is dropped and does not become a character of the text.
        QTest::newRow("UTF-8 with a BOM") << QByteArray("\xEF\xBB\xBF") + QString::fromUtf8("高度\n").toUtf8()
                                          << QString::fromUtf8("高度\n") << opened;
        // An empty file is not refused: it replaces the earlier text with nothing.
        QTest::newRow("empty") << QByteArray() << QString() << opened;
    }

    void opens_as_a_download_shows_or_as_utf8()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QFETCH(QString, status);
        chosen_path = file_with("2026-12-15 10.02.33.txt", bytes);
        QTest::keyClick(w.T, Qt::Key_O, Qt::ControlModifier);
        // Compared first, so that a refused file fails with its reason and not with a puzzling
        // text difference.
        QCOMPARE(refusals, QStringList());
        QCOMPARE(text_whole(), shown);
        // Carriage returns stand in the area as they do after a download.
        QCOMPARE(w.T->toPlainText().count(CR_STAND_IN), shown.count('\r'));
        // Opening drops the undo history, so Undo cannot bring back what init typed.
        QVERIFY(!text_model_undo_available());
        QCOMPARE(w.status->text(), status);
        // Typing after it is undone back to the opened text, no further.
        QTest::keyClicks(w.T, "x");
        QTest::keySequence(w.T, QKeySequence::Undo);
        QCOMPARE(text_whole(), shown);
        QVERIFY(!text_model_undo_available());
    }

    void refuses_and_keeps_the_text_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        // The length is given because the bytes hold NULs: six characters and three NULs make 9,
        // where a plain literal would end at the first NUL.
        QTest::newRow("NUL bytes") << QByteArray("1,2,3\n\0\0\0", 9) << "is not opened: it is not a text file";
        // Neither this row nor the picture holds a NUL, so looking for NULs alone would not refuse
        // them.
        QTest::newRow("a workbook") << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\x01\x02")
                                    << "is not opened: it is not a text file";
        QTest::newRow("a picture") << QByteArray("\x89PNG\r\n\x1A\n\x01") << "is not opened: it is not a text file";
        // One byte over the limit, and plain letters, so that only the size can be the reason. The
        // message's 16 MB has to follow OPEN_LIMIT.
        QTest::newRow("too large") << QByteArray(OPEN_LIMIT + 1, 'a') << "is not opened: it is larger than 16 MB";
        // The bytes go unused, as this row's file is never written. Only the start of the reason
        // is given; the rest comes from the system.
        QTest::newRow("missing") << QByteArray() << "cannot be read:";
    }

    void refuses_and_keeps_the_text()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString path = QString(QTest::currentDataTag()) == "missing" ? folder.filePath("gone.txt")
                                                                          : file_with("refused.txt", bytes);
        chosen_path = path;
        // The refusal is told twice: the notifier gets the bare file name, standard error the full
        // path with native separators.
        const std::string reported = capture_stderr([&] { QTest::keyClick(w.T, Qt::Key_O, Qt::ControlModifier); });
        QCOMPARE(refusals.size(), 1);
        QVERIFY2(refusals[0].startsWith(QFileInfo(path).fileName() + ' ' + reason), qPrintable(refusals[0]));
        QVERIFY(reported.starts_with("open: " + QDir::toNativeSeparators(path).toStdString() + " refused: "));
        QCOMPARE(text_whole(), earlier_text);
        QVERIFY(text_model_undo_available());
    }

    // The program's own kept downloads open whatever bytes the instrument
    // sent, NUL included; the same bytes under another name or folder do not.
    void opens_its_own_kept_download_with_nul_bytes()
    {
        static const char kept_bytes[] = "No.,H,D\r\n1,\0\0,3\r\n";
        // sizeof counts the literal's closing NUL, which is not part of the file; the two NULs
        // inside stay.
        const QByteArray bytes(kept_bytes, sizeof kept_bytes - 1);
        QVERIFY(QDir().mkpath(download_folder()));
        const QString kept = download_folder() + "/2026-12-15 10.02.33 (2).txt";
        QFile file(kept);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        // Closing writes out the buffered bytes before the window opens the same file.
        file.close();
        chosen_path = kept;
        QTest::keyClick(w.T, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(refusals, QStringList());
        QCOMPARE(text_whole(), received_text(std::string_view(bytes.constData(), std::size_t(bytes.size()))));
        QVERIFY(text_whole().startsWith("No.,H,D\r\n1,"));
        // The downloads folder lies outside the temporary one, so nothing else deletes this file.
        QVERIFY(QFile::remove(kept));

        chosen_path = file_with("2026-12-15 10.02.33.txt", bytes);  // not in the downloads folder
        capture_stderr([&] { QTest::keyClick(w.T, Qt::Key_O, Qt::ControlModifier); });
        QCOMPARE(refusals.size(), 1);
    }

    // The reason on standard error is English under zh_CN, the message box's Chinese.
    void refusal_on_standard_error_is_english_under_chinese()
    {
        translations_install(true);
        chosen_path = folder.path();  // a folder cannot be read as a file
        const std::string reported = capture_stderr([&] { QTest::keyClick(w.T, Qt::Key_O, Qt::ControlModifier); });
        // Removed before the checks, because a failing one returns at once and would leave later
        // tests in Chinese.
        translations_remove();
        QCOMPARE(refusals.size(), 1);
        QVERIFY2(refusals[0].contains(QString::fromUtf8("无法")), qPrintable(refusals[0]));
        const QString english = QString::fromStdString(reported);
        // The system's own reason, which differs between systems, in English: plain ASCII.
        const qsizetype reason = english.indexOf(" cannot be read: ");
        QVERIFY2(reason > 0 && english.endsWith('\n'), qPrintable(english));
        // 17 is the length of " cannot be read: " with both its outer spaces, so the system's
        // reason starts right after it.
        const QString why = english.mid(reason + 17).trimmed();
        // The empty case is checked apart, since all_of is true for no characters at all.
        QVERIFY2(!why.isEmpty() && std::all_of(why.begin(), why.end(), [](QChar c) { return c.unicode() < 128; }),
                 qPrintable(english));
    }

    void cancelled_dialog_changes_nothing()
    {
        // The path of an earlier test would still be here; empty is what a cancelled dialog
        // returns.
        chosen_path.clear();
        QTest::keyClick(w.T, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(text_whole(), earlier_text);
        QCOMPARE(refusals, QStringList());
    }

    void a_dropped_file_is_opened_and_dropped_text_still_inserted()
    {
        const QString path = file_with("dropped.txt", "1,2,3\r\n");
        QMimeData file;
        file.setUrls({QUrl::fromLocalFile(path)});
        const QPoint middle = w.T->viewport()->rect().center();
        // The events are sent straight to the viewport, in the order of a real drag: enter, then
        // drop.
        QDragEnterEvent enter(middle, Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.T->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(middle), Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.T->viewport(), &drop);
        QVERIFY(drop.isAccepted());
        // Polls, so the file may also be opened after the drop event has returned.
        QTRY_COMPARE(text_whole(), QString("1,2,3\r\n"));
        QCOMPARE(w.status->text(), QString("Opened dropped.txt — 1 to check (F8)"));  // no title line

        QMimeData text;
        text.setText("9");
        QDragEnterEvent text_enter(QPoint(0, 0), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.T->viewport(), &text_enter);
        QDragMoveEvent text_move(QPoint(0, 0), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.T->viewport(), &text_move);
        // Dropped at the top left corner, the 9 lands before the first character: "1,2,3" becomes
        // "91,2,3".
        QDropEvent text_drop(QPointF(0, 0), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.T->viewport(), &text_drop);
        QCOMPARE(text_whole(), QString("91,2,3\r\n"));
    }
};

// Widgets and key events need a full QApplication, which this macro creates.
QTEST_MAIN(OpenTextTest)
#include "test_open_text.moc"
