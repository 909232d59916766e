// The Save command as the button runs it: dialog, echoes, text read once,
// and the user told why a Save failed. The window is this test's own: it
// provides the two calls that Save takes from the main window.
#include "app/main_window.h"
#include "app/save.h"
#include "app/settings.h"
#include "app/translations.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <iostream>
#include <sstream>

namespace {

// Save's calls into this test take no arguments or only a reason, so these variables carry what a
// case sets up and what Save did. init() sets all but the window afresh.
QWidget *window;
QString area_text;
// Calls of text_whole() since the last reset.
int text_reads;
QString chosen_path;
QStringList told;

} // namespace

// Counting the calls lets the cases require that a Save reads the text once, and not at all when
// the dialog was cancelled.
QString text_whole()
{
    ++text_reads;
    return area_text;
}

// Null until initTestCase() has made the widget; the dialog takes it as its parent.
QWidget *main_window() { return window; }

namespace {

// Answers in place of the dialog; an empty path is what a cancelled dialog gives.
QString test_file_name() { return chosen_path; }
void test_notifier(const QString &reason) { told << reason; }

// Standard output and standard error of one save_to_file().
struct run_result {
    std::string out, err;
};

// Swaps the buffers of std::cout and std::cerr for the length of one Save. The old ones must be
// back before out and err go out of scope, or the global streams would be left with destroyed
// buffers.
run_result run_save()
{
    std::ostringstream out, err;
    auto *old_out = std::cout.rdbuf(out.rdbuf());
    auto *old_err = std::cerr.rdbuf(err.rdbuf());
    save_to_file();
    std::cout.rdbuf(old_out);
    std::cerr.rdbuf(old_err);
    return {out.str(), err.str()};
}

// Runs `answer` on the dialog once it is shown, then returns what
// read_file_name() gave. A dialog that a failed check left open is closed.
template <typename Answer> QString with_dialog(Answer answer)
{
    // The timer has to be set before read_file_name(), which returns only when the dialog is
    // closed: it fires in the dialog's own event loop. For the same reason an answer may capture
    // the caller's locals by reference.
    QTimer::singleShot(0, [answer] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        answer(dialog);
        // A failed check inside answer leaves only that lambda, so without this the dialog would
        // stay open and the test would hang.
        if (dialog->isVisible())
            dialog->reject();
    });
    return read_file_name();
}

// Asks Qt for the title instead of spelling it out, as it depends on the Qt in use and its
// language.
QString toolkit_save_title()
{
    QFileDialog plain;
    plain.setAcceptMode(QFileDialog::AcceptSave);
    return plain.windowTitle();
}

} // namespace

// The cases up to failed_save_tells_the_user() run save_to_file() with a path given by
// test_file_name(); those after it open the real dialog through read_file_name().
class test_save_command : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void cancelled_dialog();
    void empty_text();
    void successful_save();
    void failed_save_tells_the_user();
    void dialog_settings();
    void dialog_filters_in_chinese();
    void dialog_adds_the_suffix_data();
    void dialog_adds_the_suffix();
    void all_files_lists_every_name();
    void dialog_cancelled();

private:
    // Holds the workbook and the settings file of the cases; it is deleted with this object.
    QTemporaryDir folder;
    QString target() const { return folder.filePath(QStringLiteral("records.xls")); }
};

void test_save_command::initTestCase()
{
    // Made here and not as a global object, because a widget needs the QApplication that
    // QTEST_MAIN creates first.
    window = new QWidget;
    // Only save_to_file() is given its path this way; with_dialog() calls read_file_name() itself
    // and still gets a dialog.
    save_use_file_name_reader(test_file_name);
    save_use_failure_notifier(test_notifier);
}

void test_save_command::cleanupTestCase()
{
    delete window;
    settings_use_file({});
}

// Qt Test calls this before each test function and before each row of a data table, so no case
// sees the files or counters of another.
void test_save_command::init()
{
    // Each case as if no Save had been made before: Save remembers its folder and format.
    QFile::remove(folder.filePath(QStringLiteral("settings.ini")));
    settings_use_file(folder.filePath(QStringLiteral("settings.ini")));
    QFile::remove(target());
    area_text = QStringLiteral("No.,H(m),D(m)\n1,12.345,20.5\n");
    text_reads = 0;
    chosen_path = target();
    told.clear();
}

// The empty path is still echoed, which leaves a lone newline on standard output. Nothing else may
// happen: no read, no message, no file.
void test_save_command::cancelled_dialog()
{
    chosen_path.clear();
    const run_result r = run_save();
    QCOMPARE(r.out, std::string("\n"));
    QCOMPARE(r.err, std::string());
    QCOMPARE(text_reads, 0);
    QVERIFY(told.isEmpty());
    QVERIFY(!QFile::exists(target()));
}

// Told like every other Save that writes nothing; an existing file stays.
void test_save_command::empty_text()
{
    area_text.clear();
    // Both passes run within one init(), so the loop has to clear told and text_reads itself.
    for (const bool existing : {false, true}) {
        if (existing) {
            QFile file(target());
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("an earlier workbook") > 0);
        }
        told.clear();
        text_reads = 0;
        const run_result r = run_save();
        const QString reason = QStringLiteral("There is nothing to save: the text is empty.");
        // The path is echoed before the text is found to be empty; no echo of the text follows.
        QCOMPARE(r.out, QDir::toNativeSeparators(target()).toStdString() + "\n");
        QCOMPARE(QString::fromStdString(r.err), "Save failed: " + reason + "\n");
        QCOMPARE(text_reads, 1);
        QCOMPARE(told, QStringList{reason});
        // Hidden files are listed too, so a temporary file left behind would show. So would
        // settings.ini: a Save that fails must not have written it.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 existing ? QStringList{"records.xls"} : QStringList());
        if (existing) {
            QFile file(target());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("an earlier workbook"));
        }
    }
}

void test_save_command::successful_save()
{
    const run_result r = run_save();
    // Path, text and rows in this order. The text ends in a newline of its own and gets another,
    // which makes an empty line. After the title's fields come the remaining lines as a list,
    // whose last item '' is what follows the final newline.
    QCOMPARE(r.out, QDir::toNativeSeparators(target()).toStdString() + "\n" + area_text.toStdString() + "\n" +
                        "['No.', 'H(m)', 'D(m)']\n['1,12.345,20.5', '']\n");
    QCOMPARE(r.err, std::string());
    QCOMPARE(text_reads, 1);
    QVERIFY(told.isEmpty());
    QVERIFY(QFile::exists(target()));
}

void test_save_command::failed_save_tells_the_user()
{
    area_text = QStringLiteral("No.,H(m),D(m)\n1,12.345,20.5\n\n2,-0.5,x\n");
    const run_result r = run_save();
    const QString reason = QStringLiteral("Line 4: the distance \"x\" does not read as a number.");
    QCOMPARE(told, QStringList{reason});
    QCOMPARE(QString::fromStdString(r.err), "Save failed: " + reason + "\n");
    QCOMPARE(text_reads, 1);
    QVERIFY(!QFile::exists(target()));
}

void test_save_command::dialog_settings()
{
    if (QSysInfo::productType() == "windows")
        QSKIP("Windows' own dialog answers only when a user works it: the wine window test saves through it");
    with_dialog([](QFileDialog *dialog) {
        QCOMPARE(dialog->parentWidget(), window);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog->defaultSuffix(), QStringLiteral("xls"));
        QCOMPARE(dialog->nameFilters(),
                 QStringList({QStringLiteral("Excel 97–2003 workbook (*.xls)"), QStringLiteral("Excel workbook (*.xlsx)"),
                              QStringLiteral("CSV, comma-separated (*.csv)"), QStringLiteral("All files (*)")}));
        QCOMPARE(dialog->selectedNameFilter(), dialog->nameFilters().value(0));
        // Nothing of its own before any Save: the toolkit's title, the current folder, no file name.
        QCOMPARE(dialog->windowTitle(), toolkit_save_title());
        QCOMPARE(dialog->directory().absolutePath(), QDir::currentPath());
        // With no name typed, selectedFiles() gives the folder itself.
        QCOMPARE(dialog->selectedFiles().value(0), QDir::currentPath());
        dialog->reject();
    });
}

void test_save_command::dialog_filters_in_chinese()
{
    if (QSysInfo::productType() == "windows")
        QSKIP("Windows' own dialog answers only when a user works it: the wine window test saves through it");
    // Must come before the dialog opens, since it is the new dialog's filters that are checked.
    translations_install(true);
    with_dialog([](QFileDialog *dialog) {
        QCOMPARE(dialog->nameFilters(),
                 QStringList({QStringLiteral("表格文件 (*.xls)"), QStringLiteral("Excel 工作簿 (*.xlsx)"),
                              QStringLiteral("CSV 逗号分隔文件 (*.csv)"), QStringLiteral("所有文件 (*)")}));
        dialog->reject();
    });
    // Reached even when a check in the lambda fails, as that leaves only the lambda; the later
    // cases then run without the Chinese texts.
    translations_remove();
}

void test_save_command::dialog_adds_the_suffix_data()
{
    // An index into the name filters in the order dialog_settings() checks, or -1 for a change to
    // CSV and back.
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");
    QTest::newRow(".xls") << 0 << "measured" << "measured.xls";
    QTest::newRow(".xlsx") << 1 << "measured" << "measured.xlsx";
    QTest::newRow(".csv") << 2 << "measured" << "measured.csv";
    QTest::newRow("all files: the workbook's") << 3 << "measured" << "measured.xls";
    // The suffix must follow the filter back as well: one that only followed the first change
    // would give measured.csv.
    QTest::newRow("back to the first filter") << -1 << "measured" << "measured.xls";
    QTest::newRow("a name's own extension stays") << 2 << "measured.xlsx" << "measured.xlsx";
}

void test_save_command::dialog_adds_the_suffix()
{
    if (QSysInfo::productType() == "windows")
        QSKIP("Windows' own dialog answers only when a user works it: the wine window test saves through it");
    QFETCH(int, filter);
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    const QString folder_path = folder.path();
    const QString path = with_dialog([&](QFileDialog *dialog) {
        // As the user picks a filter from the list; -1: the CSV one, then the first again.
        const auto pick = [dialog](int index) {
            // Found by the object name that Qt gives the list in its own dialog; the system's
            // native dialog has no such child.
            auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            QVERIFY(types);
            // setCurrentIndex() alone does not emit the activated signals, which Qt keeps for a
            // choice by the user, so they are emitted by hand.
            types->setCurrentIndex(index);
            emit types->activated(index);
            emit types->textActivated(types->itemText(index));
        };
        if (filter < 0) {
            pick(2);
            pick(0);
        } else {
            pick(filter);
        }
        dialog->selectFile(folder_path + '/' + typed);
        // Called by name because accept() is protected in QFileDialog. The suffix is added on this
        // way out, so closing the dialog otherwise would not test it.
        QMetaObject::invokeMethod(dialog, "accept"); // as the Save button of the dialog does
    });
    QCOMPARE(path, folder_path + '/' + chosen);
}

// "notes" and "README" have no dot; "*.*" would hide them on this system.
void test_save_command::all_files_lists_every_name()
{
    if (QSysInfo::productType() == "windows")
        QSKIP("Windows' own dialog answers only when a user works it: the wine window test saves through it");
    // A folder of its own, as the shared one may hold a settings file that would be listed too.
    QTemporaryDir shown;
    // In the order that sort() gives below, by character code: capitals come before small letters.
    const QStringList names{"README", "notes", "records.xls", "table.csv"};
    for (const QString &name : names) {
        QFile file(shown.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString path = shown.path();
    with_dialog([&](QFileDialog *dialog) {
        dialog->setDirectory(path);
        dialog->selectNameFilter(dialog->nameFilters().constLast());
        auto *model = dialog->findChild<QFileSystemModel *>();
        QVERIFY(model);
        const auto listed = [&] {
            QStringList found;
            // Looked up again on each call, because the model fills and refilters while the test
            // waits.
            const QModelIndex folder_index = model->index(path);
            for (int row = 0; row < model->rowCount(folder_index); ++row) {
                const QModelIndex item = model->index(row, 0, folder_index);
                // A file system model can keep a file that its filter excludes as a disabled row,
                // so only enabled rows count as listed.
                if (model->flags(item).testFlag(Qt::ItemIsEnabled))
                    found << item.data().toString();
            }
            found.sort();
            return found;
        };
        // The model reads folders in the background, so the names arrive after the call;
        // QTRY_COMPARE keeps events running and asks again until they match or time runs out.
        QTRY_COMPARE(listed(), names);
        // The workbook filter shows the workbook alone.
        dialog->selectNameFilter(dialog->nameFilters().value(0));
        QTRY_COMPARE(listed(), QStringList{"records.xls"});
        dialog->reject();
    });
}

void test_save_command::dialog_cancelled()
{
    // The empty string is how save_to_file() learns of a cancel, the same value that
    // cancelled_dialog() feeds it.
    QCOMPARE(with_dialog([](QFileDialog *dialog) { dialog->reject(); }), QString());
}

QTEST_MAIN(test_save_command)
#include "test_save_command.moc"
