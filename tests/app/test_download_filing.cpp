// A day of downloads that files itself, in the real window (offscreen) over
// scripted serial ports, on a clock the test moves on: Save's remembered
// folder and format, Ctrl+S, Read on plug-in, Save at the end, the receipt
// and its log, and what is new since the instrument's previous download; a
// download that late lines end again, and one whose port is lost.
#include "app/contrast.h"
#include "app/download.h"
#include "app/line_marks.h"
#include "app/port_watch.h"
#include "app/receipt_log.h"
#include "app/save.h"
#include "app/settings.h"
#include "com/protocol.h"
#include "reception/download_keep.h"
#include "support/capture_stdout.h"
#include "support/fake_clock.h"
#include "window_fixture.h"

#include <QCryptographicHash>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs the program's main window against scripted ports and checks what a finished or lost
// download leaves behind: files, status line, tooltip, log and standard error. A test puts its
// settings and ports in place, builds the window, begins a Read by a click or by plugging in, and
// has the scripted port deliver bytes once the command was written. The test's clock then runs
// through the quiet that ends the answer. The port list, the settings file and the save folder are
// shared by the helpers and made anew before each test, so no test leans on another.
PortListEntry instrument(const std::string &name, const std::string &serial)
{
    // An empty serial leaves "SER=" with nothing after it, which is how the row "no serial number"
    // gets its instrument.
    return {"/dev/" + name, "USB VID:PID=0483:5740 SER=" + serial};
}

// The whole status, also when the line shows it shortened in its middle.
QString status_whole(const Window &w)
{
    // The ellipsis U+2026 is the sign of a shortened line. The whole text is then the tooltip's
    // first line; the receipt's facts and other lines may follow it there, so only that line is
    // taken.
    const QString shown = shown_text(w.status);
    return shown.contains(QChar(0x2026)) ? w.status->toolTip().section(u'\n', 0, 0) : shown;
}

// Sorted by name, so expected lists must be in that order too: "A1 (2).csv" comes before "A1.csv",
// because a space sorts before a dot.
QStringList files_in(const QString &folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

// Counts how often Save asked for a path, so that a test can tell a Save that asked and was
// cancelled from one that never ran. Set back to 0 before each test; path_to_give is not, so a
// test sets it before it installs give_path.
int reads_asked = 0;
QString path_to_give;
// Takes the place of the file dialog once handed to save_use_file_name_reader. An empty
// path_to_give plays the user cancelling.
QString give_path()
{
    ++reads_asked;
    return path_to_give;
}

// A log that does not exist yet reads as no lines. Skipping empty parts drops the piece after the
// last line end, so the size is the number of receipts logged.
QStringList log_lines()
{
    QFile log(receipt_log_path());
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// With an empty log the index is -1, for which value() gives an empty string instead of failing.
QString last_log_line() { return log_lines().value(log_lines().size() - 1); }

// The prefix stays on the lines found, so a comparison with the log has to put "receipt: " before
// the log's line.
QStringList receipts_said(const std::string &standard_error)
{
    return QString::fromStdString(standard_error).split(u'\n').filter(QRegularExpression("^receipt: "));
}

// A file that cannot be opened gives empty bytes, the same as an empty file. Whether it exists is
// therefore checked apart, with files_in or QFile::exists.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening for writing cuts the file to nothing first, so the old contents are replaced whole.
// QVERIFY leaves by a plain return, which is why this helper and those of the class return void.
void write_file(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The log line's fields, each "key=value".
QStringList fields(const QString &line) { return line.split(u'\t'); }

} // namespace

// The helpers above the slots are not run by Qt Test; a slot ending in _data supplies the rows for
// the slot of the same name without it.
class DownloadFilingTest : public QObject {
    Q_OBJECT
    FakeSystem system;
    // Filled by build() and good until cleanup() destroys the window, so a test may touch it only
    // after build().
    Window w;
    // Lives as long as the test object and holds the settings file and every save folder; it
    // removes itself with them at the end.
    QTemporaryDir store;
    QString saves;  // the folder Save writes into

    // Call it after the settings and the ports that should be there from the start. The look at
    // its end gives the port watch its first list, so that what plug() adds later is a change from
    // it.
    void build()
    {
        main_window_build();
        w = find_window();
        QVERIFY(w.root && w.status && w.T);
        port_watch_look();
    }

    // The instrument on `name` with serial number `serial` comes (again).
    void plug(const std::string &name, const std::string &serial)
    {
        // The old entry goes and the new one comes before the watch looks again, so it never sees
        // the port missing. For the same name and serial number, the plug mark is then all that
        // tells a new arrival from an instrument that stayed.
        std::erase_if(system.ports, [&](const PortListEntry &p) { return p.device == "/dev/" + name; });
        PortListEntry entry = instrument(name, serial);
        entry.plug_mark = std::to_string(system.handles.size());  // a new place on the bus each time
        system.ports.push_back(entry);
        port_watch_look();
    }

    // The instrument answers the command with `records` and falls quiet.
    void answer(const std::string &records)
    {
        // Waits for the command to be written, since bytes that come before it would not be its
        // answer. last() is tested first because there is no handle until a Read has opened the
        // port. It does not matter whether a click or a plug-in began that Read.
        QVERIFY(fake_clock_until([&] { return system.last() && !system.last()->writes.empty(); }));
        system.last()->deliver(records);
        QVERIFY(fake_clock_until([] { return download_state() == DownloadState::ended; }));
    }

    // For an instrument already in the port list. After plug() with Read on plug-in, answer() is
    // called alone, as the Read has begun without a click.
    void read_and_answer(const std::string &records)
    {
        QTest::mouseClick(w.button1, Qt::LeftButton);
        answer(records);
    }

    // Lines after the answer had ended: it goes on, and ends again.
    void late_lines(const std::string &lines)
    {
        system.last()->deliver(lines);
        // The state is still "ended" from the first answer when the bytes are delivered. Waiting
        // for "ended" straight away would succeed at once, before the late lines were taken;
        // "receiving" has to be seen first.
        QVERIFY(fake_clock_until([] { return download_state() == DownloadState::receiving; }));
        QVERIFY(fake_clock_until([] { return download_state() == DownloadState::ended; }));
    }

    // On real time: the receive loop would otherwise find the port failed
    // only once the clock had passed the quiet that ends the answer.
    void lose_port()
    {
        {
            // The receive loop works on the same port from its own thread, hence the lock. It is
            // let go before the wait below, or the loop could not get at the port to find it
            // failed.
            std::lock_guard lock(system.last()->incoming_lock);
            system.last()->waiting_fails = true;
        }
        QTRY_VERIFY(download_state() == DownloadState::lost);
    }

private slots:
    // The settings are turned to a file in the temporary folder before any window is built, so the
    // tests neither read nor change those of the user who runs them.
    void initTestCase()
    {
        fake_clock_install();
        QVERIFY(store.isValid());
        settings_use_file(store.filePath("settings.ini"));
    }

    void cleanupTestCase()
    {
        settings_use_file({});
        fake_clock_remove();
    }

    // The settings file is removed before the save folder is set, or the removal would take that
    // setting with it. Removing the download folder leaves no earlier test's download for "new
    // since" to compare with, and the new save folder starts empty, so files_in lists just what
    // this test saved.
    void init()
    {
        QFile::remove(store.filePath("settings.ini"));
        QDir(download_folder()).removeRecursively();
        saves = store.filePath("saves-" + QString::number(QRandomGenerator::global()->generate()));
        QVERIFY(QDir().mkpath(saves));
        settings_set_save_folder(saves);
        system = FakeSystem{};
        com_use_port_access(&fake_access(system));
        reads_asked = 0;
    }

    // Runs after a failed test as well. The window goes while the scripted ports are still in
    // place, so a port it still has open is closed on them and not on real ones.
    void cleanup()
    {
        save_use_file_name_reader(nullptr);
        main_window_destroy();
        com_use_port_access(nullptr);
    }

    void save_dialog_starts_where_save_last_wrote()
    {
        settings_set_save_format("csv");
        settings_set_name_template_on(true);
        settings_set_name_template("{serial}_{first}-{last}_{count}");
        system.ports.push_back(instrument("ttyACM0", "A1"));
        build();
        read_and_answer("title\n3,2.000,3.000\n7,2.000,3.000\n");
        QString folder, filter, file;
        // The dialog runs its own event loop inside the click below, which returns only when the
        // dialog closes. The look at it is therefore queued before the click, and it must end with
        // reject(), or the test would hang there.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            folder = dialog->directory().absolutePath();
            filter = dialog->selectedNameFilter();
            file = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            dialog->reject();
        });
        QTest::mouseClick(w.button4, Qt::LeftButton);
        QCOMPARE(folder, QFileInfo(saves).absoluteFilePath());
        QVERIFY2(filter.contains("(*.csv)"), qPrintable(filter));
        // From the template: serial A1, first number 3, last number 7, and a count of 2 records,
        // the title not counted.
        QCOMPARE(file, "A1_3-7_2.csv");
        // A name that is taken: the next free one.
        QFile taken(saves + "/A1_3-7_2.csv");
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.close();
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            file = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            dialog->reject();
        });
        QTest::mouseClick(w.button4, Qt::LeftButton);
        QCOMPARE(file, "A1_3-7_2 (2).csv");
    }

    void save_remembers_its_folder_and_format_and_ctrl_s_saves()
    {
        build();
        text_append("title\n1,2.000,3.000\n");
        const QString other = store.filePath("other");
        QVERIFY(QDir().mkpath(other));
        path_to_give = other + "/day.xlsx";
        save_use_file_name_reader(give_path);
        // A shortcut reaches only the active window, so the key is pressed once the window is
        // known to be active.
        w.root->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.root));
        QTest::keyClick(w.T, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(reads_asked, 1);
        QVERIFY(QFile::exists(path_to_give));
        // Both come from the path given: the folder is now "other" instead of the one init() set,
        // and the format is the suffix of day.xlsx.
        QCOMPARE(settings_save_folder(), QFileInfo(other).absoluteFilePath());
        QCOMPARE(settings_save_format(), "xlsx");
        // A cancelled Save changes nothing.
        path_to_give.clear();
        QTest::mouseClick(w.button4, Qt::LeftButton);
        QCOMPARE(reads_asked, 2);
        QCOMPARE(settings_save_format(), "xlsx");
    }

    // Each row changes one condition of the first. A Read begins when the setting is on, the
    // serial number is known and the text holds no unsaved edits; the last row shows that it is
    // the missing save, not the typing, that holds it back.
    void read_on_plug_in_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("serial");  // of the plugged-in instrument; A1 is known
        QTest::addColumn<bool>("edited");     // the user typed into the text before
        QTest::addColumn<bool>("saved");      // and saved it then
        QTest::addColumn<bool>("reads");
        QTest::newRow("known") << true << "A1" << false << false << true;
        QTest::newRow("known, the setting off") << false << "A1" << false << false << false;
        QTest::newRow("unknown serial number") << true << "Z9" << false << false << false;
        QTest::newRow("no serial number") << true << "" << false << false << false;
        QTest::newRow("known, but the text holds unsaved edits") << true << "A1" << true << false << false;
        QTest::newRow("known, the edits saved") << true << "A1" << true << true << true;
    }

    void read_on_plug_in()
    {
        QFETCH(bool, on);
        QFETCH(QString, serial);
        QFETCH(bool, edited);
        QFETCH(bool, saved);
        QFETCH(bool, reads);
        settings_set_read_on_plug_in(on);
        settings_set_known_instruments({"A1"});
        build();
        if (edited) {
            // Typed key by key, so that it counts as the user's edit. A heading and one record
            // make a text that Save accepts in the row that saves it.
            QTest::keyClicks(w.T, "No.,H,D");
            QTest::keyClick(w.T, Qt::Key_Return);
            QTest::keyClicks(w.T, "1,2,3");
        }
        if (saved) {
            path_to_give = saves + "/notes.xls";
            save_use_file_name_reader(give_path);
            QTest::mouseClick(w.button4, Qt::LeftButton);
            QVERIFY(QFile::exists(path_to_give));
        }
        plug("ttyACM0", serial.toStdString());
        // Asked right after the look, with no time passed on the clock: the Read must begin within
        // port_watch_look() itself.
        QCOMPARE(download_running(), reads);
        if (!reads)
            QVERIFY2(shown_text(w.status).startsWith("Instrument connected on ttyACM0"), qPrintable(shown_text(w.status)));
    }

    // The settings file was removed before the test, so the list of known instruments starts empty
    // and B7 can only have come from the answer.
    void an_instrument_that_answers_becomes_known()
    {
        system.ports.push_back(instrument("ttyACM0", "B7"));
        build();
        read_and_answer("title\n1,2.000,3.000\n");
        QCOMPARE(settings_known_instruments(), QStringList{"B7"});
    }

    void plugged_in_and_saved_with_no_click()
    {
        settings_set_read_on_plug_in(true);
        settings_set_save_at_end(true);
        settings_set_save_format("csv");
        settings_set_name_template_on(true);
        settings_set_name_template("{serial}");
        settings_set_known_instruments({"A1"});
        build();
        const std::string records = "title\n1,2.000,3.000\n2,2.500,3.500\n";
        plug("ttyACM0", "A1");
        answer(records);
        QCOMPARE(files_in(saves), QStringList{"A1.csv"});
        QCOMPARE(shown_text(w.status), "Saved 2 records to A1.csv");

        // The same records again: nothing new, and a file of its own beside the first.
        fake_clock_pass(std::chrono::seconds(4));
        plug("ttyACM0", "A1");
        answer(records);
        QCOMPARE(files_in(saves), (QStringList{"A1 (2).csv", "A1.csv"}));
        fake_clock_pass(std::chrono::seconds(4));
        // Lines are counted here, not records: the title and two records make 3, where the message
        // above said 2 records.
        QVERIFY2(shown_text(w.status).startsWith("3 lines received — nothing new since "), qPrintable(shown_text(w.status)));

        // One record changed and one more: both told, the changed one marked with what it was.
        plug("ttyACM0", "A1");
        answer("title\n1,2.000,3.000\n2,2.600,3.500\n3,2.000,3.000\n");
        fake_clock_pass(std::chrono::seconds(4));
        QVERIFY2(shown_text(w.status).contains(" — 1 new, 1 changed since "), qPrintable(shown_text(w.status)));
        // Blocks count from 0 at the title, so block 2 is record 2, whose height went from 2.500
        // to 2.600, and block 3 is the new record 3. A new record is counted in the status but
        // gets no mark.
        const QTextBlock changed = w.T->document()->findBlockByNumber(2);
        QVERIFY(line_marked(changed));
        QVERIFY2(line_mark_reasons(changed).contains("it was 2,2.500,3.500"), qPrintable(line_mark_reasons(changed)));
        QVERIFY(!line_marked(w.T->document()->findBlockByNumber(3)));
    }

    void saved_at_the_end_under_the_kept_download_name()
    {
        settings_set_save_at_end(true);
        settings_set_save_format("xlsx");
        system.ports.push_back(instrument("ttyACM0", "A1"));
        build();
        read_and_answer("title\n1,2.000,3.000\n");
        // With no template set, the file takes the kept download's name, its last suffix replaced
        // by that of the format.
        const QString kept = QFileInfo(download_kept_file().path).completeBaseName();
        QVERIFY(!kept.isEmpty());
        QCOMPARE(files_in(saves), QStringList{kept + ".xlsx"});
        QVERIFY2(w.status->toolTip().isEmpty(), qPrintable(w.status->toolTip()));  // a message's own
        fake_clock_pass(std::chrono::seconds(4));
        QVERIFY2(w.status->toolTip().endsWith("Saved as " + QDir::toNativeSeparators(saves + '/' + kept + ".xlsx")),
                 qPrintable(w.status->toolTip()));
    }

    void a_refused_text_is_not_saved_at_the_end()
    {
        settings_set_save_at_end(true);
        system.ports.push_back(instrument("ttyACM0", "A1"));
        build();
        read_and_answer("title\n1,2.000,3.000\n2,abc,3.000\n");
        QCOMPARE(files_in(saves), QStringList());
        const QString shown = status_whole(w);
        const QString kept = QFileInfo(download_kept_file().path).fileName();
        QVERIFY(!kept.isEmpty());
        QVERIFY2(shown.endsWith(" — not saved at the end: Line 3: the height \"abc\" does not read as a number. — "
                                "the download is kept as " + kept),
                 qPrintable(shown));
        QCOMPARE(w.status->palette().color(QPalette::WindowText), failure_red(w.root->palette()));
        QVERIFY(QFile::exists(download_kept_file().path));
        // Still said once any message would have gone.
        fake_clock_pass(std::chrono::seconds(4));
        QCOMPARE(status_whole(w), shown);
    }

    // The first part brings two records and the late lines two more, so {count} gives A1_2 and
    // then A1_4, while {serial} gives A1 both times. The first file is written over only if the
    // name is the same, nobody changed the file, and the text still holds the first part;
    // otherwise the second save gets a name of its own.
    void a_download_that_ends_again_is_filed_whole_data()
    {
        QTest::addColumn<QString>("name_template");  // empty: the template off, the kept download's name
        QTest::addColumn<QString>("between");        // befalls the first end's file or the text: changed, removed, cleared
        QTest::addColumn<QStringList>("files");      // in the save folder at last; "kept": the kept download's name
        QTest::addColumn<QString>("whole");          // the file that holds every record; empty: none
        QTest::addColumn<QString>("untouched");      // a file left as it was before the late lines; empty: none
        QTest::newRow("its own file written over") << "{serial}" << "" << QStringList{"A1.csv"} << "A1.csv" << "";
        QTest::newRow("under the kept download's name") << "" << "" << QStringList{"kept.csv"} << "kept.csv" << "";
        QTest::newRow("named anew by the template: the first part's file stays")
            << "{serial}_{count}" << "" << QStringList{"A1_2.csv", "A1_4.csv"} << "A1_4.csv" << "A1_2.csv";
        QTest::newRow("changed by someone meanwhile: theirs now")
            << "{serial}" << "changed" << QStringList{"A1 (2).csv", "A1.csv"} << "A1 (2).csv" << "A1.csv";
        QTest::newRow("changed, and named anew: theirs stays")
            << "{serial}_{count}" << "changed" << QStringList{"A1_2.csv", "A1_4.csv"} << "A1_4.csv" << "A1_2.csv";
        QTest::newRow("removed meanwhile") << "{serial}" << "removed" << QStringList{"A1.csv"} << "A1.csv" << "";
        // The text holds only the late lines: the file of the first part is no longer the text's.
        QTest::newRow("the text cleared after the end")
            << "{serial}" << "cleared" << QStringList{"A1 (2).csv", "A1.csv"} << "" << "A1.csv";
    }

    void a_download_that_ends_again_is_filed_whole()
    {
        QFETCH(QString, name_template);
        QFETCH(QString, between);
        QFETCH(QStringList, files);
        QFETCH(QString, whole);
        QFETCH(QString, untouched);
        settings_set_save_at_end(true);
        settings_set_save_format("csv");
        settings_set_name_template_on(!name_template.isEmpty());
        settings_set_name_template(name_template);
        system.ports.push_back(instrument("ttyACM0", "A1"));
        build();
        const std::string first = "title\n1,2.000,3.000\n2,2.500,3.500\n", late = "3,2.000,3.000\n4,2.000,3.000\n";
        std::string said = capture_stderr([&] { read_and_answer(first); });
        QCOMPARE(files_in(saves).size(), 1);
        const QString first_file = saves + '/' + files_in(saves).first();
        if (between == "changed")
            write_file(first_file, "someone's own\n");
        else if (between == "removed")
            QVERIFY(QFile::remove(first_file));
        else if (between == "cleared")
            text_clear();
        // Taken after the change by someone else and before the late lines, so in the "changed"
        // rows it is their text that must survive, not the first save.
        const QByteArray untouched_then = untouched.isEmpty() ? QByteArray() : contents(saves + '/' + untouched);
        said += capture_stderr([&] { late_lines(late); });

        const QString kept = QFileInfo(download_kept_file().path).completeBaseName();
        // The kept download's name is known only once it ran, so the rows write "kept." and the
        // real name is put in here.
        files.replaceInStrings(QRegularExpression("^kept\\."), kept + '.');
        whole.replace(QRegularExpression("^kept\\."), kept + '.');
        QCOMPARE(files_in(saves), files);
        if (!whole.isEmpty())
            QCOMPARE(contents(saves + '/' + whole).count('\n'), 5);  // the title and four records
        if (!untouched.isEmpty())
            QCOMPARE(contents(saves + '/' + untouched), untouched_then);
        // The receipt is of the whole download, and the log's second line of it replaces the first.
        fake_clock_pass(std::chrono::seconds(4));
        // Four records also in the row where the text was cleared: the receipt counts what the
        // instrument sent, not what the text still holds.
        QVERIFY2(w.status->toolTip().contains("Records: 4"), qPrintable(w.status->toolTip()));
        const QStringList lines = log_lines();
        QCOMPARE(lines.size(), 2);
        // The hash runs over the bytes of both parts in the order they came, as one download.
        const QString sha = QCryptographicHash::hash(QByteArray::fromStdString(first + late), QCryptographicHash::Sha256).toHex();
        for (const QString &field : QStringList{"records=4", "last=4", "receipt=2", "end=quiet", "sha256=" + sha})
            QVERIFY2(fields(lines[1]).contains(field), qPrintable(field + " not in " + lines[1]));
        // The same kept file in both lines is what ties them together as receipts of one download.
        QCOMPARE(fields(lines[0]).filter(QRegularExpression("^kept=")), fields(lines[1]).filter(QRegularExpression("^kept=")));
        if (!whole.isEmpty())
            // As the log writes a backslash: doubled.
            QVERIFY2(fields(lines[1]).contains("saved=" + QDir::toNativeSeparators(saves + '/' + whole).replace("\\", "\\\\")),
                     qPrintable(lines[1]));
        QCOMPARE(receipts_said(said), QStringList({"receipt: " + lines[0], "receipt: " + lines[1]}));
    }

    void what_is_new_when_it_ends_again_is_against_the_download_before()
    {
        system.ports.push_back(instrument("ttyACM0", "A1"));
        build();
        read_and_answer("title\n1,2.000,3.000\n2,2.500,3.500\n");
        fake_clock_pass(std::chrono::seconds(4));
        read_and_answer("title\n1,2.000,3.000\n2,2.600,3.500\n");
        QVERIFY2(shown_text(w.status).contains(" — 1 changed since "), qPrintable(shown_text(w.status)));
        // Against its own first part it would be one new and none changed.
        late_lines("3,2.000,3.000\n");
        // The title and three records make 4 lines. Record 3 is new and record 2 is still the
        // changed one, both against the first Read's download.
        QVERIFY2(shown_text(w.status).startsWith("4 lines received — 1 new, 1 changed since "),
                 qPrintable(shown_text(w.status)));
        QVERIFY(line_marked(w.T->document()->findBlockByNumber(2)));
    }

    void late_lines_take_back_what_the_end_said()
    {
        settings_set_save_at_end(true);
        system.ports.push_back(instrument("ttyACM0", "A1"));
        build();
        read_and_answer("title\n1,2.000,3.000\n2,abc,3.000\n");
        QVERIFY(status_whole(w).contains("not saved at the end"));
        system.last()->deliver("3,2.000,3.000\n");
        QVERIFY(fake_clock_until([] { return download_state() == DownloadState::receiving; }));
        // late_lines() would run on to the end, but this test has to look midway. 300 ms is long
        // enough for the window to be told of the change and too short for the quiet that ends the
        // answer.
        fake_clock_pass(std::chrono::milliseconds(300));
        QVERIFY2(!status_whole(w).contains("not saved at the end"), qPrintable(status_whole(w)));
        QVERIFY2(!w.status->toolTip().contains("Records: "), qPrintable(w.status->toolTip()));
        QVERIFY(fake_clock_until([] { return download_state() == DownloadState::ended; }));
        QVERIFY2(status_whole(w).contains("not saved at the end: Line 3:"), qPrintable(status_whole(w)));
        QVERIFY2(w.status->toolTip().contains("Records: 2"), qPrintable(w.status->toolTip()));
    }

    // A receipt needs bytes, not whole lines: "1,2" with no line end gives one with no records,
    // while a port that fails before any byte gives none. In the last row the end has already
    // written receipt 1, so the loss writes receipt 2 over both parts.
    void a_lost_download_gets_a_receipt_that_says_it_was_cut_off_data()
    {
        QTest::addColumn<QByteArray>("answer");  // it ends before the rest comes, when not empty
        QTest::addColumn<QByteArray>("rest");    // the bytes that came before the port failed
        QTest::addColumn<QString>("receipt");    // the log line's fields, empty: none
        QTest::newRow("lines, then the port fails")
            << QByteArray() << QByteArray("title\n1,2,3\n2,2,3\n") << "records=2 receipt=1";
        QTest::newRow("part of a line, then the port fails") << QByteArray() << QByteArray("1,2") << "records=0 receipt=1";
        QTest::newRow("no line before the port fails") << QByteArray() << QByteArray() << "";
        QTest::newRow("late lines after an end, then the port fails")
            << QByteArray("title\n1,2,3\n") << QByteArray("2,2,3\n") << "records=2 receipt=2";
    }

    void a_lost_download_gets_a_receipt_that_says_it_was_cut_off()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, rest);
        QFETCH(QString, receipt);
        settings_set_save_at_end(true);
        settings_set_save_format("csv");
        settings_set_name_template_on(true);
        settings_set_name_template("{serial}");
        system.ports.push_back(instrument("ttyACM0", "A1"));
        build();
        QTest::mouseClick(w.button1, Qt::LeftButton);
        QVERIFY(fake_clock_until([&] { return system.last() && !system.last()->writes.empty(); }));
        // The fetched column hides the method of the same name, hence this->.
        if (!answer.isEmpty())
            this->answer(answer.toStdString());
        const QStringList saved_then = files_in(saves);
        const QByteArray saved_bytes = answer.isEmpty() ? QByteArray() : contents(saves + "/A1.csv");
        const qsizetype logged_then = log_lines().size();
        const std::string said = capture_stderr([&] {
            // Before a second's quiet could end it.
            system.last()->deliver(rest.toStdString());
            // The port may fail only after the loop took all the bytes, or some would be missing
            // from the receipt. When they hold a whole line, the state must have become
            // "receiving" too; "1,2" brings no line, so there only the emptied buffer is waited
            // for.
            QVERIFY(fake_clock_until([&] {
                std::lock_guard lock(system.last()->incoming_lock);
                return system.last()->incoming.empty() &&
                       (!rest.contains('\n') || download_state() == DownloadState::receiving);
            }));
            lose_port();
        });
        // Nothing saved at the end of a cut-off download; what the end before saved stays as it was.
        fake_clock_pass(std::chrono::seconds(4));  // its "Saved" message gone
        QCOMPARE(files_in(saves), saved_then);
        if (!answer.isEmpty())
            QCOMPARE(contents(saves + "/A1.csv"), saved_bytes);
        QCOMPARE(w.status->palette().color(QPalette::WindowText), failure_red(w.root->palette()));
        if (receipt.isEmpty()) {
            QCOMPARE(log_lines().size(), logged_then);
            QCOMPARE(receipts_said(said), QStringList());
            return;
        }
        QVERIFY2(shown_text(w.status).startsWith("Connection lost after "), qPrintable(shown_text(w.status)));
        const QString tip = w.status->toolTip();
        QVERIFY2(tip.contains("Cut off: the connection was lost before the download ended"), qPrintable(tip));
        QCOMPARE(log_lines().size(), logged_then + 1);
        const QString line = last_log_line();
        const QString sha = QCryptographicHash::hash(answer + rest, QCryptographicHash::Sha256).toHex();
        // "end=cut off" has a space in it, so it cannot stand in the column that is split at
        // spaces. "saved=" must be empty even where the earlier end wrote A1.csv, as this
        // receipt's own end saved nothing.
        for (const QString &field : receipt.split(u' ') + QStringList{"end=cut off", "saved=", "sha256=" + sha})
            QVERIFY2(fields(line).contains(field), qPrintable(field + " not in " + line));
        QCOMPARE(receipts_said(said), QStringList{"receipt: " + line});
    }

    void the_receipt_of_a_download_with_gaps_and_repeats()
    {
        system.ports.push_back(instrument("ttyACM0", "C3"));
        build();
        const std::string records = "title\n1,2,3\n2,2,3\n5,2,3\n5,2,3\n9,2,3\nx,y\n";
        const std::string said = capture_stderr([&] { read_and_answer(records); });
        const QString tip = w.status->toolTip();
        // The numbers are 1, 2, 5, 5, 9: five records with the repeat counted, 3 to 4 and 6 to 8
        // missing between them, and "x,y" the one line that gives no row. The title is not counted
        // among those.
        for (const char *fact : {"Records: 5", "First number 1, last 9", "Missing numbers: 3–4, 6–8",
                                 "Repeated numbers: 5", "Lines that give no row: 1"})
            QVERIFY2(tip.contains(QString::fromUtf8(fact)), qPrintable(tip));
        const QString line = last_log_line();
        const QString kept = QFileInfo(download_kept_file().path).fileName();
        const QString sha = QCryptographicHash::hash(QByteArray::fromStdString(records), QCryptographicHash::Sha256).toHex();
        // This list hides the function fields() for the rest of the test, so the log line is split
        // by hand below.
        const QStringList fields{"serial=C3", "kept=" + kept, "records=5", "first=1", "last=9",
                                 QString::fromUtf8("missing=3–4, 6–8"), "repeated=5", "no_row=1", "sha256=" + sha};
        for (const QString &field : fields)
            QVERIFY2(line.split(u'\t').contains(field), qPrintable(field + " not in " + line));
        // One line on standard error, the log's own.
        const QStringList receipts = QString::fromStdString(said).split(u'\n').filter(QRegularExpression("^receipt: "));
        QCOMPARE(receipts, QStringList{"receipt: " + line});
    }
};

QTEST_MAIN(DownloadFilingTest)
#include "test_download_filing.moc"
