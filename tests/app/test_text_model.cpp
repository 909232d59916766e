// The text and its history against a simple account of them, in the real
// window (offscreen): a reproducible random stream of keys, pastes, undo and redo, Clear,
// Open and Read mixed with an answer's bytes, cut anywhere (inside
// characters too), with pauses, CR LF and lines longer than the receive
// buffer. After every step: the text is the document's; every record that
// came began a line of its own; undoing all the user's steps gives exactly
// what was received, the decoding of the bytes shown, and redoing them all
// gives back the text before; the marks are what a fresh check finds.
//   DATAMANAGE_MODEL_START  the generator's start value (default: a new one, printed)
//   DATAMANAGE_MODEL_STEPS  how many steps (default 2500)
#include "app/line_marks.h"
#include "app/open_text.h"
#include "app/text_area.h"
#include "app/text_model.h"
#include "export/line_checks.h"
#include "com/gb2312.h"
#include "reception/line_cutter.h"
#include "reception/received_text.h"
#include "support/capture_stdout.h"
#include "support/model_run.h"
#include "marks_seen.h"
#include "window_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

namespace {

QString decoded(const std::string &bytes, std::size_t from, std::size_t to)
{
    return gb2312_decode(std::string_view(bytes).substr(from, to - from));
}

// An instrument's answer: a Chinese title, records with and without CR,
// now and then a bad byte, an empty line or a line longer than the buffer.
std::string answer(QRandomGenerator &random)
{
    static const char *const words[] = {"\xD0\xF2\xBA\xC5", "\xB2\xE2", "\xD5\xBE", "\xB8\xDF\xB6\xC8", "\xBE\xE0\xC0\xEB"};
    std::string bytes = std::string(words[0]) + ",H(m),D(m)\r\n";
    const int records = random.bounded(3, 40);
    for (int n = 1; n <= records; ++n) {
        std::string line = std::to_string(n) + "," + std::to_string(random.bounded(100)) + ".5,";
        switch (random.bounded(12)) {
        case 0: line += words[random.bounded(5)]; break;
        case 1: line += "\x80"; break;
        case 2: line.clear(); break;
        case 3:
            if (random.bounded(8) == 0)
                for (std::size_t i = 0; i < RECEIVE_BUFFER_LIMIT / 2 + 3000; ++i)
                    line += words[1];
            break;
        default: line += std::to_string(random.bounded(1000)); break;
        }
        bytes += line + (random.bounded(3) == 0 ? "\r\n" : "\n");
    }
    if (random.bounded(3) == 0)
        bytes += "\xB2";  // an answer that ends inside a character
    return bytes;
}

// What keys can type: QTest types ASCII only (the input method step types the rest).
QString typable(QString text)
{
    text.removeIf([](QChar c) { return c.unicode() >= 0x80 || c == u'\n' || c == u'\r'; });
    return text;
}

QString some_text(QRandomGenerator &random)
{
    static const QStringList pieces{"1", ",", "2.5", "x", " ", "测站", "7,7,7", "\r", QString(QChar(0xFFFD))};
    QString text;
    for (int i = random.bounded(1, 4); i > 0; --i)
        text += random.bounded(6) == 0 ? QStringLiteral("\n") : pieces[random.bounded(int(pieces.size()))];
    return text;
}

} // namespace

class TextModelTest : public QObject {
    Q_OBJECT
    FakeSystem system;
    Window w;
    QTemporaryDir folder;

    QRandomGenerator random;
    quint32 start_value = 0;
    int step_number = 0;
    QString last_step;

    // The account: what came since the text last began, as the window was handed it.
    std::string bytes;         // the answer being received
    std::size_t taken = 0;     // of it, given to the stream
    std::size_t shown = 0;     // of it, shown
    std::size_t text_from = 0; // where the received text begins in it
    bool receiving = false;
    bool dropping = false;     // after a Clear, until the next whole line
    bool from_answer = false;  // the text began with a Read (else an Open)
    QString received;
    ReceivedStream stream;

    QString where() const
    {
        return QString("start value %1 (DATAMANAGE_MODEL_START=%1), step %2: %3").arg(start_value).arg(step_number).arg(last_step);
    }

    void put_cursor(int anchor, int position)
    {
        QTextCursor cursor(w.T->document());
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        w.T->setTextCursor(cursor);
    }

    // Somewhere in the text, often where lines come or at the very end.
    int some_place()
    {
        const int size = int(text_model_text().size());
        switch (random.bounded(4)) {
        case 0: return text_model_received_end();
        case 1: return size;
        default: return random.bounded(size + 1);
        }
    }

    void hand_over(const std::vector<ReceivedText> &texts)
    {
        for (const ReceivedText &text : texts) {
            shown += text.bytes;
            if (dropping && !text.new_line) {
                text_from = shown;
                continue;
            }
            dropping = false;
            const QString &now = text_model_text();
            const int end = text_model_received_end();
            if (text.new_line)
                QVERIFY2(end == 0 || now[end - 1] == u'\n', qPrintable(where() + ": a record glued to the line before"));
            received += text.text;
            text_model_receive(text.text);
        }
    }

    void receive_some()
    {
        if (!receiving || taken == bytes.size())
            return;
        const std::size_t n = std::min<std::size_t>(bytes.size() - taken, random.bounded(6) == 0 ? 20000 : random.bounded(1, 40));
        std::vector<ReceivedText> texts;
        std::size_t overflows = 0;
        receive_bytes(stream, std::string_view(bytes).substr(taken, n), texts, overflows);
        taken += n;
        hand_over(texts);
    }

    void pause()
    {
        if (!receiving)
            return;
        std::vector<ReceivedText> texts;
        // A lead byte alone is taken for the end only once nothing more comes.
        receive_pause(stream, taken == bytes.size() && random.bounded(2) == 0, texts);
        hand_over(texts);
    }

    void begin_text(const QString &text, bool answer_follows)
    {
        received = text;
        receiving = from_answer = answer_follows;
        dropping = false;
        if (answer_follows) {
            bytes = answer(random);
            taken = shown = text_from = 0;
            receive_restart(stream);
        }
    }

    void read()
    {
        text_model_reset(QString());
        text_model_set_receiving(true);
        begin_text(QString(), true);
    }

    void clear()
    {
        text_clear();
        received.clear();
        // The rest of a line begun before the Clear is no line of the text.
        dropping = receiving;
        text_from = shown;
    }

    void open()
    {
        QByteArray content = some_text(random).toUtf8() + "\r\n3,1,2\n";
        const QString path = folder.filePath(QString("opened%1.txt").arg(step_number));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        file.close();
        QVERIFY2(open_file(w.T, path), qPrintable(where()));
        begin_text(text_model_text(), false);
    }

    void key_step()
    {
        switch (random.bounded(9)) {
        case 0: {
            const int at = some_place();
            put_cursor(at, at);
            last_step = QString("type at %1").arg(at);
            QTest::keyClicks(w.T, typable(some_text(random)));
            break;
        }
        case 1: {
            const int at = some_place();
            put_cursor(at, at);
            last_step = QString("Backspace at %1").arg(at);
            QTest::keyClick(w.T, Qt::Key_Backspace);
            break;
        }
        case 2: {
            const int at = some_place();
            put_cursor(at, at);
            last_step = QString("Delete at %1").arg(at);
            QTest::keyClick(w.T, Qt::Key_Delete);
            break;
        }
        case 3: {
            const int at = some_place();
            put_cursor(at, at);
            last_step = QString("Enter at %1").arg(at);
            QTest::keyClick(w.T, Qt::Key_Return);
            break;
        }
        case 4: {
            const int a = some_place(), b = some_place();
            put_cursor(a, b);
            const QString typed = typable(some_text(random));
            last_step = QString("replace %1..%2 with %3").arg(a).arg(b).arg(typed);
            if (typed.isEmpty())
                QTest::keyClick(w.T, Qt::Key_Delete);
            else
                QTest::keyClicks(w.T, typed);
            break;
        }
        case 5: {
            const int a = some_place(), b = some_place();
            put_cursor(a, b);
            const QString pasted = some_text(random);
            last_step = QString("paste over %1..%2").arg(a).arg(b);
            QGuiApplication::clipboard()->setText(pasted);
            QTest::keySequence(w.T, QKeySequence::Paste);
            break;
        }
        case 6: {
            last_step = "Ctrl+A, Delete";
            QTest::keySequence(w.T, QKeySequence::SelectAll);
            QTest::keyClick(w.T, Qt::Key_Delete);
            break;
        }
        case 7: {
            const int at = some_place();
            put_cursor(at, at);
            last_step = QString("an input method's commit at %1").arg(at);
            QInputMethodEvent preedit(QStringLiteral("ce"), {});
            QCoreApplication::sendEvent(w.T, &preedit);
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral("测"));
            QCoreApplication::sendEvent(w.T, &commit);
            break;
        }
        default: {
            const bool undo = random.bounded(3) != 0;
            last_step = undo ? "Ctrl+Z" : "Ctrl+Shift+Z";
            QTest::keySequence(w.T, undo ? QKeySequence::Undo : QKeySequence::Redo);
            break;
        }
        }
    }

    void step()
    {
        const int kind = random.bounded(100);
        if (kind < 35) {
            last_step = "bytes";
            receive_some();
        } else if (kind < 42) {
            last_step = "pause";
            pause();
        } else if (kind < 45) {
            last_step = "Clear";
            clear();
        } else if (kind < 47) {
            last_step = "Open";
            open();
        } else if (kind < 50) {
            last_step = "Read";
            read();
        } else {
            key_step();
        }
    }

    void check()
    {
        const QString before = text_model_text();
        const bool redo_before = text_model_redo_available();
        QVERIFY2(before == whole_text(w.T->document()), qPrintable(where() + ": the document differs from the text"));
        QVERIFY2(shown_reasons(w.T) == expected_reasons(before),
                 qPrintable(where() + ": the marks differ from a fresh check\n" + before + "\n" +
                            shown_reasons(w.T).join('|') + "\n" + expected_reasons(before).join('|')));
        int undone = 0;
        while (text_model_undo())
            ++undone;
        QVERIFY2(text_model_text() == received,
                 qPrintable(where() + QString(": after %1 undos\n%2\ninstead of\n%3").arg(undone).arg(text_model_text(), received)));
        QVERIFY2(text_model_received_end() == received.size(), qPrintable(where() + ": the received text's end moved"));
        QVERIFY2(shown_reasons(w.T) == expected_reasons(received), qPrintable(where() + ": undone, the marks differ from a fresh check"));
        if (from_answer)
            QVERIFY2(received == decoded(bytes, text_from, shown), qPrintable(where() + ": not the decoding of the bytes shown\n" + received.right(60) + "\n" +
                                decoded(bytes, text_from, shown).right(60)));
        for (int i = 0; i < undone; ++i)
            QVERIFY2(text_model_redo(), qPrintable(where()));
        QVERIFY2(text_model_redo_available() == redo_before, qPrintable(where()));
        QVERIFY2(text_model_text() == before, qPrintable(where() + ": redone, the text is another"));
        QVERIFY2(text_model_text() == whole_text(w.T->document()), qPrintable(where()));
    }

private slots:
    void init()
    {
        system = FakeSystem{};
        com_use_port_access(&fake_access(system));
        capture_stdout([] { main_window_build(); });
        w = find_window();
        QVERIFY(w.T);
    }

    void cleanup()
    {
        main_window_destroy();
        com_use_port_access(nullptr);
    }

    void keys_undo_and_arriving_bytes_never_change_a_record()
    {
        const ModelRun run = model_run(2500);
        start_value = run.start_value;
        const int steps = run.steps;
        random = QRandomGenerator(start_value);
        read();
        for (step_number = 1; step_number <= steps; ++step_number) {
            step();
            if (QTest::currentTestFailed())
                return;
            check();
            if (QTest::currentTestFailed())
                return;
        }
    }
};

QTEST_MAIN(TextModelTest)
#include "test_text_model.moc"
