// Measures the marks in the real window: an edit in a 65,535-line text,
// re-checked and repainted; Open of a 16 MB text and the checking of it
// alone; Copy of 65,535 records, plain text alone (as Copy was) and with the
// HTML table. Run by run.sh; standard output is Copy's echo, the figures go
// to standard error.
#include "app/line_marks.h"
#include "app/main_window.h"
#include "app/open_text.h"
#include "export/cells_html.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

namespace {

QPlainTextEdit *area() { return main_window()->findChild<QPlainTextEdit *>("T"); }

double ms_of(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// CPU time of this (the GUI) thread, which other programs on the machine
// do not lengthen as they do wall time.
double cpu_ms_of(const std::function<void()> &work)
{
    timespec before{}, after{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
    work();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
    return double(after.tv_sec - before.tv_sec) * 1e3 + double(after.tv_nsec - before.tv_nsec) / 1e6;
}

struct spread {
    double median, p99, max;
};

spread spread_of(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times[std::min(times.size() - 1, times.size() * 99 / 100)], times.back()};
}

// An empty text and history, as in a window just shown: the document moves
// every cursor that the history of an earlier part keeps at each line it
// inserts, and the history lets go of them once the events are handled.
void afresh()
{
    text_clear();
    QCoreApplication::processEvents();
}

// Title and `records` lines; every `flag_every`-th record a line that gives no
// row, or with `same_number` every record the number 1.
QString text_of(int records, int flag_every, bool same_number = false)
{
    QString text = QStringLiteral("No.,H(m),D(m)\n");
    for (int i = 1; i <= records; ++i) {
        if (flag_every && i % flag_every == 0)
            text += QStringLiteral("%1,1.234\n").arg(i);
        else
            text += QStringLiteral("%1,%2.%3,%4.5\n").arg(same_number ? 1 : i).arg(i % 97).arg(i % 1000, 3, 10, QChar('0')).arg(i % 500);
    }
    return text;
}

// One character typed into line `line` and taken out again, `rounds` times:
// each edit re-checks its line and the window repaints what changed.
void edits(const char *name, const QString &text, int line, int rounds = 200)
{
    QPlainTextEdit *T = area();
    afresh();
    text_append(text);
    // The edited line in view, so that the repaint draws its mark.
    T->setTextCursor(QTextCursor(T->document()->findBlockByNumber(line)));
    T->centerCursor();
    T->viewport()->repaint();
    std::vector<double> checked, painted, cpu;
    for (int i = 0; i < rounds; ++i) {
        QTextCursor cursor(T->document()->findBlockByNumber(line));
        double check_cpu = 0;
        double check = ms_of([&] { check_cpu = cpu_ms_of([&] { cursor.insertText(i % 2 ? QStringLiteral("9") : QStringLiteral(",")); }); });
        double paint = ms_of([&] { T->viewport()->repaint(); });
        checked.push_back(check);
        painted.push_back(check + paint);
        cpu.push_back(check_cpu);
        QTextCursor back(T->document()->findBlockByNumber(line));
        back.deleteChar();
        T->viewport()->repaint();
    }
    const spread c = spread_of(checked), p = spread_of(painted), u = spread_of(cpu);
    std::fprintf(stderr, "%-58s edit re-checked: median %.3f ms, p99 %.3f, max %.3f (GUI-thread CPU median %.3f, p99 %.3f); "
                 "with repaint: median %.3f, p99 %.3f, max %.3f (%lld marked)\n",
                 name, c.median, c.p99, c.max, u.median, u.p99, p.median, p.p99, p.max, static_cast<long long>(marked_lines()));
}

// Ctrl+Z and Ctrl+Shift+Z of one step in the middle of a long text: a word
// typed, and a whole line deleted.
void undos(const QString &text, int line, int rounds = 100)
{
    QPlainTextEdit *T = area();
    afresh();
    text_append(text);
    std::vector<double> undone, redone;
    for (int i = 0; i < rounds; ++i) {
        QTextCursor cursor(T->document()->findBlockByNumber(line));
        T->setTextCursor(cursor);
        if (i % 2) {
            cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
            T->setTextCursor(cursor);
            QTest::keyClick(T, Qt::Key_Delete);
        } else {
            QTest::keyClicks(T, "word");
        }
        const QString changed = text_whole();
        undone.push_back(ms_of([&] { QTest::keySequence(T, QKeySequence::Undo); }));
        const bool back = text_whole() == text;
        redone.push_back(ms_of([&] { QTest::keySequence(T, QKeySequence::Redo); }));
        if (!back || text_whole() != changed || changed == text) {
            std::fprintf(stderr, "undo bench: the step was not undone and redone\n");
            std::exit(1);
        }
        QTest::keySequence(T, QKeySequence::Undo);
    }
    const spread u = spread_of(undone), r = spread_of(redone);
    std::fprintf(stderr, "Undo of a step in 65,535 records (a word typed, a line deleted): median %.3f ms, p99 %.3f, max %.3f; "
                 "redo median %.3f ms, max %.3f\n",
                 u.median, u.p99, u.max, r.median, r.max);
}

QString file_of(const QTemporaryDir &dir, const char *name, const QString &text)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text.toUtf8());
    return path;
}

// Open until its last slice is shown: the GUI thread's CPU in all, and the
// longest the window went without handling an event.
struct Opening {
    double cpu_ms = 0, longest_ms = 0;
};

Opening open_shown(const QString &path)
{
    QPlainTextEdit *T = area();
    afresh();
    Opening opening;
    opening.cpu_ms = cpu_ms_of([&] {
        opening.longest_ms = ms_of([&] { open_file(T, path); });
        while (T->document()->characterCount() - 1 < text_whole().size())
            opening.longest_ms = std::max(opening.longest_ms, ms_of([] { QCoreApplication::processEvents(); }));
    });
    return opening;
}

void open_16_mb(const QTemporaryDir &dir)
{
    QString text = text_of(0, 0);
    const QString more = text_of(65535, 10);
    while (text.size() + more.size() < 16 * 1024 * 1024 - 1024)
        text += more.sliced(more.indexOf('\n') + 1);
    const QString path = file_of(dir, "16mb.txt", text);
    QPlainTextEdit *T = area();
    // Without the checks first: they follow another text area meanwhile.
    QPlainTextEdit elsewhere;
    marks_attach(&elsewhere);
    const Opening unchecked = open_shown(path);
    marks_attach(T);
    const Opening opened = open_shown(path);
    // The checks alone, of the whole text as Open leaves it.
    const double checked = cpu_ms_of([&] { marks_attach(T); });
    std::fprintf(stderr, "Open of %.1f MB, %d lines: GUI-thread CPU %.0f ms without the checks, %.0f ms with them "
                 "(the window kept waiting at most %.0f ms, %.0f with the checks); the checks of the whole text alone %.0f ms (%lld marked)\n",
                 double(QFileInfo(path).size()) / 1048576, T->document()->blockCount(), unchecked.cpu_ms, opened.cpu_ms,
                 unchecked.longest_ms, opened.longest_ms, checked, static_cast<long long>(marked_lines()));
    // A full memory, beside the widget's own setPlainText of the same text.
    const QString memory = text_of(65535, 0);
    const QString memory_path = file_of(dir, "memory.txt", memory);
    std::vector<double> ours, widgets;
    for (int round = 0; round < 5; ++round) {
        ours.push_back(open_shown(memory_path).cpu_ms);
        QPlainTextEdit plain;
        widgets.push_back(cpu_ms_of([&] { plain.setPlainText(memory); }));
    }
    std::fprintf(stderr, "Open of a full memory (%.1f MB): GUI-thread CPU median %.0f ms; QPlainTextEdit::setPlainText of "
                 "the same text median %.0f ms: %.2fx\n",
                 double(memory.size()) / 1048576, spread_of(ours).median, spread_of(widgets).median,
                 spread_of(ours).median / spread_of(widgets).median);
}

// A burst's work on the GUI thread without the serial link: 65,536 lines
// appended 256 at a time, as the window takes them from the receive loop.
void appends(const char *name, const QString &text)
{
    const QStringList lines = text.split('\n');
    QStringList batches;
    for (qsizetype i = 0; i < lines.size(); i += 256)
        batches << lines.mid(i, 256).join('\n') + (i + 256 < lines.size() ? "\n" : "");
    QPlainTextEdit *T = area();
    const auto run = [&] {
        afresh();
        return cpu_ms_of([&] {
            for (const QString &batch : batches)
                text_append(batch);
        });
    };
    QPlainTextEdit elsewhere;
    std::vector<double> with, without;
    for (int round = 0; round < 5; ++round) {
        marks_attach(&elsewhere);
        without.push_back(run());
        marks_attach(T);
        with.push_back(run());
    }
    std::fprintf(stderr, "%-58s appended 256 lines at a time: GUI-thread CPU median %.0f ms without the checks, %.0f ms with them\n",
                 name, spread_of(without).median, spread_of(with).median);
}

void copy_65535()
{
    QPlainTextEdit *T = area();
    T->setPlainText(text_of(65535, 10));
    QClipboard *clipboard = QGuiApplication::clipboard();
    std::vector<double> plain, both, html_only;
    for (int i = 0; i < 10; ++i) {
        plain.push_back(ms_of([&] {
            auto *data = new QMimeData;
            data->setText(text_whole());
            clipboard->setMimeData(data);
        }));
        html_only.push_back(ms_of([&] { (void)cells_html(text_whole()); }));
        both.push_back(ms_of([&] { text_copy(); }));
    }
    std::fprintf(stderr, "Copy of 65,535 records: plain text alone (as before) median %.1f ms; the HTML table alone %.1f ms; "
                 "Copy with both (and its echo) median %.1f ms, max %.1f ms\n",
                 spread_of(plain).median, spread_of(html_only).median, spread_of(both).median, spread_of(both).max);
    // Linear when the time per record stays as the text grows.
    for (int records : {8192, 16384, 32768, 65535}) {
        T->setPlainText(text_of(records, 10));
        std::vector<double> copies;
        for (int i = 0; i < 10; ++i)
            copies.push_back(ms_of([&] { text_copy(); }));
        std::fprintf(stderr, "Copy of %6d records: median %5.1f ms, %.0f ns a record\n", records, spread_of(copies).median,
                     spread_of(copies).median * 1e6 / records);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    main_window_build();
    // Shown, so that a repaint draws.
    QElapsedTimer shown;
    shown.start();
    while (!main_window()->windowHandle()->isExposed() && shown.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // One part alone when named: edit, undo, append, open or copy.
    const QStringList parts = QCoreApplication::arguments().mid(1);
    const auto wanted = [&parts](const char *part) { return parts.isEmpty() || parts.contains(part); };
    QTemporaryDir dir;
    if (wanted("edit")) {
        edits("65,535 records, every tenth marked, a marked line's", text_of(65535, 10), 30000);
        edits("65,535 records, every tenth marked, a clean line's", text_of(65535, 10), 30001);
        edits("65,535 records all numbered 1 (65,534 marked), the first's", text_of(65535, 0, true), 1);
        edits("65,535 records all numbered 1, the middle one's", text_of(65535, 0, true), 32768);
    }
    if (wanted("undo"))
        undos(text_of(65535, 10), 30000);
    if (wanted("append")) {
        appends("65,536 lines, every tenth record marked", text_of(65535, 10));
        appends("65,536 lines, none marked", text_of(65535, 0));
    }
    if (wanted("open"))
        open_16_mb(dir);
    if (wanted("copy"))
        copy_65535();
    main_window_destroy();
    return 0;
}
