// The status line through a whole download, in English and in Chinese: the
// real window (offscreen), libserialport and the receive loop against the
// simulated instrument plugged in as the USB port (run under in-usb-ns.sh),
// then Save, Copy, Clear and typing. Each case is a sequence of commands and
// the status texts that each must bring, in order.
#include "app/window_fixture.h"
#include "app/receipt_log.h"
#include "app/save.h"
#include "support/capture_stdout.h"
#include "support/instrument.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace {

// hold_port: another program opens the port and locks it, as terminal programs do.
enum class Command { read, copy, clear, save, type_a_line, hold_port };

// A text that ends in "…" and is not the last of its step stands for any
// number of texts that begin with it, less the "…": the count while lines arrive.
struct Step {
    // Carried out by act(); the texts beside it are those that must follow before the next step
    // starts.
    Command command;
    QStringList english, chinese;  // none: the status must not change
};

// One row of the table, run once in each language. `sim` and `answer` work together: an answer is
// written to a file only when `sim` is exactly "--file".
struct Case {
    const char *name;
    QStringList sim;      // the simulator's options; empty: no instrument plugged in
    QByteArray answer;    // else sent as it stands, when not empty
    std::vector<Step> steps;
    bool failure;         // the last text in the failure colour
};

// Each of these ends in "…", so before the last text of a step it matches a run of texts with the
// same beginning, whatever count follows.
const QString waiting = "Waiting for the instrument on ttyACM0…", receiving = "Receiving…";
const QString waiting_zh = "正在 ttyACM0 上等待仪器应答……", receiving_zh = "正在接收数据，已收到…";
// Four lines but two records: the title and the empty line count as lines received, not as records
// saved. Hence "4 lines received" and then "Saved 2 records".
const QString records = "No.,H(m),D(m)\n1,12.345,20.5\n\n2,-0.5,1.25e2\n";

const std::vector<Case> cases = {
    {"answer at the line rate, Copy, Clear", {"--records", "300", "--rate", "10836", "--chinese-title"}, {},
     {{Command::read, {waiting, receiving, "301 lines received"}, {waiting_zh, receiving_zh, "接收完成：共 301 行"}},
      {Command::copy, {"Copied 301 lines"}, {"已拷贝 301 行到剪贴板"}},
      {Command::clear, {""}, {""}}},
     false},
    {"flood", {"--records", "20000"}, {},
     {{Command::read, {waiting, receiving, "20,001 lines received"}, {waiting_zh, receiving_zh, "接收完成：共 20,001 行"}}},
     false},
    {"title line alone", {"--records", "0"}, {},
     {{Command::read, {waiting, receiving, "1 line received"}, {waiting_zh, receiving_zh, "接收完成：共 1 行"}},
      {Command::copy, {"Copied 1 line"}, {"已拷贝 1 行到剪贴板"}}},
     false},
    {"no answer", {"--file"}, {},
     {{Command::read,
       {waiting, "No answer from the instrument — is it switched on and in its transfer menu?"},
       {waiting_zh, "仪器无应答：请确认仪器已开机并已进入数据传输菜单"}}},
     true},
    {"no instrument", {}, {},
     {{Command::read, {"Instrument not found — is it plugged in and switched on?"}, {"未找到仪器：请确认仪器已插好并已开机"}}},
     true},
    {"port held by another program", {"--file"}, records.toLatin1(),
     {{Command::hold_port, {}, {}},
      {Command::read, {"ttyACM0 is in use by another program — close it and press Read again"},
       {"ttyACM0 正被其他程序占用：请关闭该程序后再按“读取记录”"}}},
     true},
    {"Save of an empty text", {}, {},
     {{Command::save, {"Not saved: There is nothing to save: the text is empty."}, {"保存失败：没有可保存的内容：文本为空。"}}},
     true},
    {"hang-up mid-answer", {"--records", "100", "--hangup-after", "40", "--pause", "20"}, {},
     {{Command::read, {waiting, receiving, "Connection lost after 40 lines"},
       {waiting_zh, receiving_zh, "连接已中断（已接收 40 行）"}}},
     true},
    {"Save", {"--file"}, records.toLatin1(),
     {{Command::read, {waiting, receiving, "4 lines received"}, {waiting_zh, receiving_zh, "接收完成：共 4 行"}},
      {Command::save, {"Saved 2 records to records.xls"}, {"已将 2 条记录保存到 records.xls"}}},
     false},
    {"Save refused", {"--file"}, QString(records).replace("1.25e2", "x").toLatin1(),
     {{Command::read, {waiting, receiving, "4 lines received — 1 to check (F8)"},
       {waiting_zh, receiving_zh, "接收完成：共 4 行——1 行待检查（F8）"}},
      {Command::save, {"Not saved: Line 4: the distance \"x\" does not read as a number."},
       {"保存失败：第 4 行：距离“x”不是有效的数字。"}}},
     true},
    {"typed lines are not received ones", {"--file"}, records.toLatin1(),
     {{Command::read, {waiting, receiving, "4 lines received"}, {waiting_zh, receiving_zh, "接收完成：共 4 行"}},
      {Command::type_a_line, {}, {}},
      {Command::copy, {"Copied 5 lines"}, {"已拷贝 5 行到剪贴板"}}},
     false},
};

bool stands_for_many(const QStringList &expected, qsizetype i)
{
    // The last text is always compared whole, even if it ends in "…", because texts_until() stops
    // on that exact text.
    return i + 1 < expected.size() && expected[i].endsWith(QChar(0x2026));
}

// Whether `seen` is `expected`, a text that stands for many matching a run.
bool matches(const QStringList &seen, const QStringList &expected)
{
    // Index of the first seen text not yet matched. For the expected "Receiving…", "4 lines
    // received", two seen texts that begin with "Receiving" move it to 2, and the last one to 3.
    qsizetype s = 0;
    for (qsizetype e = 0; e < expected.size(); ++e) {
        if (stands_for_many(expected, e)) {
            const qsizetype start = s;
            while (s < seen.size() && seen[s].startsWith(expected[e].chopped(1)))
                ++s;
            // A run needs at least one text: a download that never showed its count fails.
            if (s == start)
                return false;
        } else if (s == seen.size() || seen[s++] != expected[e]) {
            // The end of `seen` is tested before the index is used and moved on, so a list that is
            // too short fails instead of being read past its end.
            return false;
        }
    }
    // Texts left over are failures too. With nothing expected, this alone demands that nothing was
    // seen.
    return s == seen.size();
}

QString quoted(const QStringList &texts) { return texts.isEmpty() ? "nothing" : '"' + texts.join("\", \"") + '"'; }

// At file scope because file_name() is handed over as a plain function and cannot reach the test
// object's members.
QString chosen_path;
QString file_name() { return chosen_path; }
// Takes the failure message and shows nothing, so a refused Save is judged by the status line
// alone.
void no_message_box(const QString &) {}

} // namespace

// Lets the steps travel as a column of the test data and be fetched again.
Q_DECLARE_METATYPE(std::vector<Step>)

class StatusSimTest : public QObject {
    Q_OBJECT
    Window w;
    Instrument instrument;
    QTemporaryDir folder;
    // -1 while no port is held; cleanup() relies on that to know whether there is anything to
    // close.
    int holder = -1;  // hold_port's descriptor

    // Starts the command without waiting for its outcome; texts_until() then runs the event loop
    // in which the rest happens.
    void act(Command command)
    {
        switch (command) {
        case Command::read:
            capture_stdout([&] { QTest::mouseClick(w.button1, Qt::LeftButton); });
            break;
        case Command::copy:
            capture_stdout([&] { QTest::mouseClick(w.button2, Qt::LeftButton); });
            break;
        case Command::clear:
            w.menu->actions().at(1)->trigger();
            break;
        case Command::save:
            capture_stdout([&] { QTest::mouseClick(w.button4, Qt::LeftButton); });
            break;
        case Command::type_a_line:
            // Puts the typed line after the received ones. With Return it makes a fifth line,
            // which Copy counts though the download brought four.
            w.T->moveCursor(QTextCursor::End);
            QTest::keyClicks(w.T, "3,4.0,5");
            QTest::keyClick(w.T, Qt::Key_Return);
            break;
        case Command::hold_port:
            // O_NOCTTY keeps the port from becoming the test's controlling terminal, and
            // O_NONBLOCK keeps the open from waiting for a carrier signal.
            holder = open("/dev/ttyACM0", O_RDWR | O_NOCTTY | O_NONBLOCK);
            // An flock belongs to the open file, not to the process, so this lock also stands
            // against the window's own open of the port although both are in one program. LOCK_NB
            // makes a taken lock fail at once instead of hanging.
            QVERIFY(holder >= 0 && flock(holder, LOCK_EX | LOCK_NB) == 0);
            break;
        }
    }

    // Every status text shown from now until `last` shows, or for `quiet_ms`
    // when no text is awaited.
    QStringList texts_until(const QString &before, const std::optional<QString> &last, int quiet_ms)
    {
        QStringList seen;
        QString shown = before;
        QElapsedTimer time;
        time.start();
        // Up to 30 s for an awaited text. With none awaited, the full quiet time is watched, so
        // that a late change is caught.
        while (time.elapsed() < (last ? 30000 : quiet_ms)) {
            // Only changes are noted: a text equal to the one shown before the step does not count
            // as seen.
            if (shown_text(w.status) != shown) {
                shown = shown_text(w.status);
                seen << shown;
                if (last && shown == *last)
                    break;
            }
            // Runs the event loop, without which neither the download nor the status would move
            // on. The short wait keeps down the chance of missing a text that shows only briefly.
            QTest::qWait(2);
        }
        return seen;
    }

private slots:
    void initTestCase()
    {
        // When this fails, Qt Test runs none of the cases, so they do not start without the
        // simulated USB port's surroundings.
        QVERIFY(!qEnvironmentVariable("USB_NS_HOLDER").isEmpty());
        chosen_path = folder.filePath("records.xls");
        save_use_file_name_reader(file_name);
        save_use_failure_notifier(no_message_box);
    }

    // Each case as the instrument's first download: no earlier one to tell what is new against.
    void init() { QFile::remove(receipt_log_path()); }

    void cleanup()
    {
        // The window goes first, while the instrument is still there, so the unplugging is not met
        // by a window in use.
        main_window_destroy();
        stop_instrument(instrument);
        if (!instrument.name.isEmpty())
            unplug(instrument);
        // Cleared so that a following case without an instrument does not unplug this one a second
        // time.
        instrument.name.clear();
        QFile::remove(chosen_path);
        if (holder >= 0)
            close(holder);
        // The system may give the same number to another file later, and a second close would then
        // hit that one.
        holder = -1;
    }

    void status_texts_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QStringList>("sim");
        QTest::addColumn<std::vector<Step>>("steps");
        QTest::addColumn<bool>("failure");
        for (const char *locale : {"en_US.UTF-8", "zh_CN.UTF-8"})
            for (const Case &c : cases) {
                QStringList sim = c.sim;
                if (sim == QStringList{"--file"}) {
                    // The case's place in the table makes the file name unique. This needs `c` to
                    // be a reference into the vector; a copy would have an unrelated address. Both
                    // languages write the same bytes to the same file.
                    const QString answer = folder.filePath(QString("answer-%1").arg(&c - cases.data()));
                    QFile file(answer);
                    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(c.answer) == c.answer.size());
                    sim << answer;
                }
                QTest::addRow("%s, %s", c.name, locale) << QByteArray(locale) << sim << c.steps << c.failure;
            }
    }

    void status_texts()
    {
        QFETCH(QByteArray, locale);
        QFETCH(QStringList, sim);
        QFETCH(std::vector<Step>, steps);
        QFETCH(bool, failure);
        // Set before the window is built, so that the window comes up in the row's language.
        setenv("LC_ALL", locale.constData(), 1);
        if (!sim.isEmpty()) {
            // Plugged in before the window exists, so the status must still be empty below rather
            // than tell of a new instrument.
            QVERIFY(start_instrument(instrument, sim));
            QVERIFY(plug(instrument, "ttyACM0"));
        }
        capture_stdout([] { main_window_build(); });
        w = find_window();
        QVERIFY(w.status);
        QCOMPARE(w.status->text(), QString());
        const bool chinese = locale.startsWith("zh_CN");
        for (const Step &step : steps) {
            const QStringList &expected = chinese ? step.chinese : step.english;
            // Taken before the command, because a click may change the status before act()
            // returns; that text must still count as seen.
            const QString before = shown_text(w.status);
            act(step.command);
            const auto last = expected.isEmpty() ? std::nullopt : std::optional(expected.last());
            const QStringList seen = texts_until(before, last, 1500);
            QVERIFY2(matches(seen, expected), qPrintable("seen: " + quoted(seen) + "\nexpected: " + quoted(expected)));
        }
        // Compared with the window's ordinary text colour, so the test does not depend on which
        // colour marks a failure. It is looked at once, after the last step.
        const bool in_failure_colour = w.status->palette().color(QPalette::WindowText) !=
                                       w.root->palette().color(QPalette::WindowText);
        QCOMPARE(in_failure_colour, failure);
    }
};

QTEST_MAIN(StatusSimTest)
#include "test_status_sim.moc"
