// The marked lines in the real window (offscreen): the tint at the flagged
// lines only, the marks following every kind of change (held against the
// checks of the whole text), F8 and Shift+F8, the tooltip, the status's
// count after Open, Save's count and link, and Copy's two formats.
#include "app/text_model.h"
#include "app/line_marks.h"
#include "app/open_text.h"
#include "app/status_line.h"
#include "export/line_checks.h"
#include "app/save.h"
#include "support/capture_stdout.h"
#include "marks_seen.h"
#include "window_fixture.h"

#include <QClipboard>
#include <QMimeData>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QToolTip>
#include <QtTest>

namespace {

QString chosen_path;
QString chosen() { return chosen_path; }

// The lines the window marks, counted from 1.
QList<int> marked(QPlainTextEdit *area)
{
    QList<int> lines;
    for (QTextBlock block = area->document()->firstBlock(); block.isValid(); block = block.next())
        if (line_marked(block))
            lines << block.blockNumber() + 1;
    return lines;
}

int line_of_cursor(QPlainTextEdit *area) { return area->textCursor().blockNumber() + 1; }

const QString sample = QStringLiteral("No.,H(m),D(m)\n"   // 1
                                      "1,1.5,20\n"        // 2
                                      "2,x,20\n"          // 3  stops Save
                                      "3,1.5,20\n"        // 4
                                      "\n"                // 5
                                      "4,1.5\n"           // 6  no row
                                      "3,2.5,20\n"        // 7  repeats 4
                                      "5,1.5,20");        // 8

} // namespace

class LineMarksTest : public QObject {
    Q_OBJECT
    FakeSystem system;
    Window w;
    QTemporaryDir folder;

private slots:
    void init()
    {
        system = FakeSystem{};
        com_use_port_access(&fake_access(system));
        capture_stdout([] { main_window_build(); });
        w = find_window();
        QVERIFY(w.T && w.status);
        QVERIFY(QTest::qWaitForWindowExposed(w.root));
    }

    void cleanup() { main_window_destroy(); }

    void tint_at_the_flagged_lines_only()
    {
        text_append(sample);
        QCOMPARE(marked(w.T), (QList<int>{3, 6, 7}));
        // The cursor on a clean line: no current-line highlight either.
        w.T->setTextCursor(QTextCursor(w.T->document()->findBlockByNumber(1)));
        const QImage shot = w.T->viewport()->grab().toImage();
        const QColor base = w.T->palette().color(QPalette::Base);
        for (QTextBlock block = w.T->document()->firstBlock(); block.isValid(); block = block.next()) {
            const QRect shape = w.T->cursorRect(QTextCursor(block));
            // Beyond the text, at the right edge: the line's background.
            const QColor seen = shot.pixelColor(shot.width() - 3, shape.center().y());
            if (line_marked(block))
                QVERIFY2(seen != base && seen.red() > seen.blue(), qPrintable(QString::number(block.blockNumber() + 1)));
            else
                QVERIFY2(seen == base, qPrintable(QString::number(block.blockNumber() + 1)));
        }
        // The mark is no part of the text: no format, no undo step.
        QCOMPARE(text_whole(), sample);
        QVERIFY(!text_model_undo_available());
    }

    // Whatever the change, the marks are what the checks of the whole text find.
    void marks_follow_every_change()
    {
        const auto agree = [this](const char *after) {
            const QString text = text_whole();
            QCOMPARE(shown_reasons(w.T), expected_reasons(text));
            QCOMPARE(marked_lines(), qsizetype(check_text(text).size()));
            if (QTest::currentTestFailed())
                qWarning() << after << text;
        };
        w.T->setPlainText(sample);
        agree("open");

        // A flagged line edited into a good one loses its mark, and back.
        QTextCursor cursor(w.T->document()->findBlockByNumber(2));
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        w.T->setTextCursor(cursor);
        QTest::keyClicks(w.T, "9,1.5,20");
        QCOMPARE(marked(w.T), (QList<int>{6, 7}));
        agree("mended");
        text_model_undo();
        QCOMPARE(marked(w.T), (QList<int>{3, 6, 7}));
        agree("undone");

        // The first of a repeated number goes: the repeat is the first now.
        cursor = QTextCursor(w.T->document()->findBlockByNumber(3));
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        agree("first of a number removed");
        QCOMPARE(marked(w.T), (QList<int>{3, 5}));

        // An earlier record takes the number: the later one is the repeat.
        cursor = QTextCursor(w.T->document()->findBlockByNumber(1));
        cursor.insertText("3,0,0\n");
        agree("earlier record with the number");

        // The title line deleted: the first record becomes the title.
        cursor = QTextCursor(w.T->document()->firstBlock());
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        agree("title removed");
        QCOMPARE(marked(w.T).value(0), 1);

        // Lines arrive at the end, one broken across two appends.
        text_append("\n6,1,1\n3,1,");
        agree("received");
        text_append("1\n\xEF\xBF\xBD");
        agree("received the rest");

        // Random edits: pieces of lines typed, pasted and deleted anywhere.
        const QStringList pieces{"1", ",", "\n", "2.5", "x", "3,1,1\n", "\r", "", "7,7,7", QString(QChar(0xFFFD))};
        QRandomGenerator random(22);
        for (int round = 0; round < 300; ++round) {
            QTextCursor at(w.T->document());
            const int size = w.T->document()->characterCount() - 1;
            at.setPosition(random.bounded(size + 1));
            at.setPosition(std::min(size, at.position() + int(random.bounded(4)) * int(random.bounded(3))),
                           QTextCursor::KeepAnchor);
            at.insertText(pieces[random.bounded(int(pieces.size()))]);
            if (round % 50 == 49)
                text_model_undo();
            agree("random edit");
            if (QTest::currentTestFailed())
                return;
        }
        text_clear();
        QCOMPARE(marked_lines(), qsizetype(0));
        text_append("1,2,3\n1,2,3");
        QCOMPARE(marked(w.T), (QList<int>{1}));  // no title line; the second is no repeat of a title
    }

    // The marks leave the document's other followers alone: the undo
    // history still sees the user's edits after they follow the text again.
    void attached_again_the_undo_history_still_follows()
    {
        QPlainTextEdit elsewhere;
        marks_attach(&elsewhere);
        marks_attach(w.T);
        text_append(sample);
        QCOMPARE(marked(w.T), (QList<int>{3, 6, 7}));
        w.T->setTextCursor(QTextCursor(w.T->document()));
        QTest::keyClicks(w.T, "X");
        QVERIFY(text_model_undo());
        QCOMPARE(text_whole(), sample);
    }

    void f8_goes_to_the_next_mark_and_round()
    {
        w.T->setPlainText(sample);
        w.T->setTextCursor(QTextCursor(w.T->document()->findBlockByNumber(3)));
        QList<int> visited;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(w.T, Qt::Key_F8);
            visited << line_of_cursor(w.T);
            QCOMPARE(w.T->textCursor().positionInBlock(), 0);
        }
        QCOMPARE(visited, (QList<int>{6, 7, 3, 6}));
        visited.clear();
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(w.T, Qt::Key_F8, Qt::ShiftModifier);
            visited << line_of_cursor(w.T);
        }
        QCOMPARE(visited, (QList<int>{3, 7, 6, 3}));
        QCOMPARE(text_whole(), sample);  // F8 types nothing

        // Far down a long text: the line is scrolled into view.
        w.T->setPlainText("h\n" + QStringList(3000, "1,1,1").join('\n'));
        QVERIFY(w.T->cursorRect().top() < w.T->viewport()->height());
        QTest::keyClick(w.T, Qt::Key_F8);
        QCOMPARE(line_of_cursor(w.T), 3);
        QTest::keyClick(w.T, Qt::Key_F8, Qt::ShiftModifier);
        QTest::keyClick(w.T, Qt::Key_F8, Qt::ShiftModifier);
        QCOMPARE(line_of_cursor(w.T), 3000);
        QVERIFY(w.T->viewport()->rect().contains(w.T->cursorRect()));

        w.T->setPlainText("h\n1,2,3");
        QTest::keyClick(w.T, Qt::Key_F8);
        QCOMPARE(line_of_cursor(w.T), 1);  // nothing marked: the cursor stays
    }

    void hovering_a_marked_line_shows_why()
    {
        w.T->setPlainText(sample);
        const auto tip_at_line = [this](int line) {
            QToolTip::hideText();
            if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
                return QStringLiteral("the earlier tooltip stays");
            const QRect shape = w.T->cursorRect(QTextCursor(w.T->document()->findBlockByNumber(line - 1)));
            const QPoint at(w.T->viewport()->width() / 2, shape.center().y());
            QHelpEvent help(QEvent::ToolTip, at, w.T->viewport()->mapToGlobal(at));
            QCoreApplication::sendEvent(w.T->viewport(), &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        QCOMPARE(tip_at_line(3), QString("Save stops here: the height does not read as a number"));
        QCOMPARE(tip_at_line(7), QString("Record number 3 again: line 4 has it too"));
        QCOMPARE(tip_at_line(2), QString());
    }

    void status_counts_after_open()
    {
        const QString path = folder.filePath("kept.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(sample.toUtf8());
        file.close();
        QVERIFY(open_file(w.T, path));
        QCOMPARE(w.status->text(), QString("Opened kept.txt — 3 to check (F8)"));
        QCOMPARE(w.status->toolTip(), QString("Line 3: Save stops here: the height does not read as a number\n"
                                              "Line 6: Gives no row: 2 fields, where a record has 3\n"
                                              "Line 7: Record number 3 again: line 4 has it too"));
        // Mended lines take their count along.
        QTextCursor cursor(w.T->document()->findBlockByNumber(5));
        cursor.insertText("9,");
        QCOMPARE(w.status->text(), QString("Opened kept.txt — 2 to check (F8)"));
        text_clear();
        QCOMPARE(w.status->text(), QString());

        // The tooltip lists the first 20 only.
        file.open(QIODevice::WriteOnly);
        file.write("h\n" + QByteArray("x\n").repeated(30));
        file.close();
        QVERIFY(open_file(w.T, path));
        QCOMPARE(w.status->text(), QString("Opened kept.txt — 30 to check (F8)"));
        QCOMPARE(w.status->toolTip().count('\n'), 19);
        QVERIFY(w.status->toolTip().endsWith("Line 21: Gives no row: 1 fields, where a record has 3"));
    }

    void save_counts_records_and_links_the_file()
    {
        w.T->setPlainText("No.,H(m),D(m)\n1,1.5,20\n\n4,1.5\n2,1.5,20\nnote\n3,1.5,20");
        chosen_path = folder.filePath("levels.xls");
        save_use_file_name_reader(chosen);
        capture_stdout([] { save_to_file(); });
        save_use_file_name_reader(nullptr);
        QVERIFY(QFile::exists(chosen_path));
        QCOMPARE(w.status->textFormat(), Qt::RichText);
        QCOMPARE(w.status->text(), QString("Saved 3 records to <a href=\"open\">levels.xls</a> — 2 lines gave no row"));
        QVERIFY(w.status->textInteractionFlags().testFlag(Qt::LinksAccessibleByMouse));

        // A name that reads as markup stays a name (and one Windows takes).
        w.T->setPlainText("h\n1,2,3");
        chosen_path = folder.filePath("&lt;b&gt;.xls");
        save_use_file_name_reader(chosen);
        capture_stdout([] { save_to_file(); });
        save_use_file_name_reader(nullptr);
        QCOMPARE(w.status->text(), QString("Saved 1 record to <a href=\"open\">&amp;lt;b&amp;gt;.xls</a>"));
    }

    void copy_gives_plain_text_and_a_table()
    {
        const QString text = "No.,H(m),D(m)\r\n1,1.5,2e1\r\n\r\n4,x\r\n2,y,20";
        w.T->setPlainText("");
        text_append(text);
        capture_stdout([this] { QTest::mouseClick(w.button2, Qt::LeftButton); });
        const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(copied->text(), text);
        QVERIFY(copied->hasHtml());
        const QString html = copied->html();
        QCOMPARE(html.count("<tr>"), 5);
        QVERIFY(html.contains("x:str style=\"mso-number-format:'\\@'\">D(m)</td></tr>"));  // the CR stays out
        QVERIFY(html.contains("x:num=\"20\">20</td></tr>"));
        QVERIFY(html.contains("<tr></tr>\n<tr></tr>\n<tr><td align=center sdval=\"2\""));
        // Of a line that stops Save, the fields that read are numbers still.
        QVERIFY(html.contains(QRegularExpression(">2</td><td align=center [^>]*x:str[^>]*>y</td><td align=right [^>]*x:num=\"20\">20</td></tr>\n</table>")));

        // A selection is plain text only.
        w.T->selectAll();
        QTest::keyClick(w.T, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasHtml());
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
    }
};

QTEST_MAIN(LineMarksTest)
#include "test_line_marks.moc"
