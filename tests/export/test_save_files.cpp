// What Save does to the file system: a complete workbook or nothing, and an
// existing file replaced only by a complete one.
#include "app/translations.h"
#include "export/save_workbook.h"
#include "workbook_check.h" // tests/fuzz: a reader that shares nothing with the writer

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sstream>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// records_difference() spells out the same titles and values as cells, so the two must be changed
// together.
const QString records = QStringLiteral("No.,H(m),D(m)\n1,12.345,20.5\n2,-0.5,125\n");
// Does not begin with the signature that is_compound_file() looks for, so an old file cannot pass
// for a new workbook.
const QByteArray old_content = "an earlier workbook";

// Drops the echoes; these tests look at the outcome and the files.
save_outcome save(const QString &text, const QString &path)
{
    std::ostringstream echoes;
    return save_text_as_workbook(text, path, echoes);
}

// A file that cannot be opened reads as empty, which differs from old_content and has no
// signature, so the checks made with it fail on a missing file.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces what the file held. A failed check returns from this helper alone, and the test goes
// on.
void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The eight bytes that open a compound file, the container of an .xls workbook. This shows the
// kind of file only; records_difference() compares the cells.
bool is_compound_file(const QByteArray &bytes) { return bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"); }

// Empty when the file at `path` holds exactly the cells of `records`.
std::string records_difference(const QString &path)
{
    const QByteArray bytes = contents(path);
    read_workbook book;
    // A file the reader cannot parse counts as a difference, and its error text is returned as
    // such.
    const std::string error = xls_read(std::string_view(bytes.constData(), std::size_t(bytes.size())), book);
    if (!error.empty())
        return error;
    std::vector<read_cell> cells;
    // cells.size() is the column: it is 0, 1 and 2 as the three titles are added.
    for (const char16_t *title : {u"No.", u"H(m)", u"D(m)"})
        cells.push_back({0, int(cells.size()), true, 0, title, 2, 1, 0});
    const double values[2][3] = {{1, 12.345, 20.5}, {2, -0.5, 125}};
    // Row 0 holds the titles, so record 1 is in row 1 and takes values[0].
    for (int row = 1; row <= 2; ++row)
        for (int column = 0; column < 3; ++column)
            cells.push_back({row, column, false, values[row - 1][column], {}, column == 0 ? 2 : 3, 1, 0});
    return compare_workbook(book, u"sheet1", cells);
}

// Root writes anywhere, whatever the permission bits say; an unprivileged
// child process does not.
save_outcome save_as_nobody(const QString &text, const QString &path)
{
    // An ordinary user is already bound by the permission bits, so no child is needed.
    if (geteuid() != 0)
        return save(text, path);
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        qFatal("pipe failed");
    // The child saves and reports in two ways: the English reason through the pipe, and written or
    // not written as exit status 0 or 1. Statuses 3 and 4 mean that the child itself failed.
    const pid_t child = fork();
    if (child == 0) {
        close(pipe_ends[0]);
        constexpr uid_t nobody = 65534;
        // The group goes first: once the user is changed, the process may no longer change its
        // group.
        if (setgid(nobody) != 0 || setuid(nobody) != 0)
            _exit(3);
        const save_outcome outcome = save(text, path);
        const QByteArray reason = outcome.failure.english.toUtf8();
        // The :: is needed because the helper write() above hides the system call of that name.
        if (::write(pipe_ends[1], reason.constData(), reason.size()) != reason.size())
            _exit(4);
        // _exit() skips the exit handlers and the flushing of output buffers that the child copied
        // from the test process.
        _exit(outcome.written ? 0 : 1);
    }
    // While the parent holds a write end open, read() below would not report the end of the data
    // and the loop would wait forever.
    close(pipe_ends[1]);
    QByteArray reason;
    char buffer[512];
    // Read to the end before waitpid(), so that the child cannot get stuck on a full pipe while
    // the parent waits for it.
    for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
        reason.append(buffer, n);
    close(pipe_ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A status above 1 says nothing about Save, so the run is stopped and not counted as a refused
    // write.
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
        qFatal("the unprivileged child failed: status %d", status);
    const QString english = QString::fromUtf8(reason);
    // Only the status and the English reason come from the child. The zeros and the second text
    // are fillers, so callers may check no more than written and failure.english.
    return {WEXITSTATUS(status) == 0, 0, 0, {english, english}};
}

} // namespace

class test_save_files : public QObject {
    Q_OBJECT
private slots:
    void init();
    void writes_a_workbook();
    void replaces_an_existing_file();
    void failures_leave_no_file_data();
    void failures_leave_no_file();
    void empty_text_writes_nothing();
    void folder_without_write_access();
    void writable_file_in_a_folder_without_write_access();
    void folder_that_does_not_exist();
    void other_formats_replace_files_alike_data();
    void other_formats_replace_files_alike();
    void failed_write_is_english_on_standard_error();

private:
    QTemporaryDir folder;
    QString path() const { return folder.filePath(QStringLiteral("records.xls")); }
    // Takes in hidden files, so that a leftover temporary file is seen, but not folders, so the
    // ones that tests create do not count.
    QStringList files() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden); }
};

// Removes files only. Folders made by a test stay, which is why the tests that need one use
// different names: mkdir() fails on a name that exists.
void test_save_files::init()
{
    for (const QString &f : files())
        QFile::remove(folder.filePath(f));
}

void test_save_files::writes_a_workbook()
{
    const save_outcome outcome = save(records, path());
    QVERIFY(outcome.written);
    QCOMPARE(outcome.failure.english, QString());
    QVERIFY(is_compound_file(contents(path())));
    QCOMPARE(files(), QStringList{QStringLiteral("records.xls")}); // no temporary file left
}

void test_save_files::replaces_an_existing_file()
{
    write(path(), old_content);
    QVERIFY(save(records, path()).written);
    QVERIFY(is_compound_file(contents(path())));
}

void test_save_files::failures_leave_no_file_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");
    QTest::newRow("bad number at line 3, after a good record")
        << "t\n1,2,3\n2,x,3" << "Line 3: the height \"x\" does not read as a number.";
    // One character more than a cell may hold, which is 32,767.
    QTest::newRow("title too long") << "a," + QString(32768, 'b') + ",c" << "a cell holds at most 32,767";
    QTest::newRow("record beyond the last row") << "t" + QString(65536, '\n') + "1,2,3" << "a worksheet has only 65,536 rows";
}

void test_save_files::failures_leave_no_file()
{
    QFETCH(QString, text);
    QFETCH(QString, reason);

    save_outcome outcome = save(text, path());
    QVERIFY(!outcome.written);
    // Two of the rows give only a part of the message, hence contains().
    QVERIFY2(outcome.failure.english.contains(reason), qPrintable(outcome.failure.english));
    QVERIFY(files().isEmpty());

    // The same failure again, now with a file in place that must keep its content.
    write(path(), old_content);
    outcome = save(text, path());
    QVERIFY(!outcome.written);
    QCOMPARE(contents(path()), old_content);
    QCOMPARE(files(), QStringList{QStringLiteral("records.xls")});
}

void test_save_files::empty_text_writes_nothing()
{
    save_outcome outcome = save(QString(), path());
    QVERIFY(!outcome.written);
    QCOMPARE(outcome.failure.english, QStringLiteral("There is nothing to save: the text is empty."));
    QVERIFY(files().isEmpty());

    write(path(), old_content);
    outcome = save(QString(), path());
    QVERIFY(!outcome.written);
    QCOMPARE(contents(path()), old_content);
}

// A folder the user cannot write in: no new file, and a file the user may
// not write either stays as it was.
void test_save_files::folder_without_write_access()
{
    const QString locked = folder.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(locked));
    const QString existing = locked + QStringLiteral("/records.xls");
    // Written while the folder still allows it; the permissions are taken away afterwards.
    write(existing, old_content);
    // The unprivileged child must reach the folder, but not write in it.
    QVERIFY(chmod(QFile::encodeName(folder.path()).constData(), 0755) == 0);
    QVERIFY(chmod(QFile::encodeName(existing).constData(), 0644) == 0);
    // 0555 leaves the folder readable and open to enter, but no file can be created, renamed or
    // removed in it.
    QVERIFY(chmod(QFile::encodeName(locked).constData(), 0555) == 0);

    // One target exists and the other does not; both must be refused with a message that names the
    // target.
    for (const QString &target : {existing, locked + QStringLiteral("/new.xls")}) {
        const save_outcome outcome = save_as_nobody(records, target);
        QVERIFY(!outcome.written);
        QVERIFY2(outcome.failure.english.startsWith("Cannot write " + QDir::toNativeSeparators(target) + ": "),
                 qPrintable(outcome.failure.english));
    }
    QCOMPARE(contents(existing), old_content);
    // Neither new.xls nor a temporary file may have appeared.
    QCOMPARE(QDir(locked).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("records.xls")});
    // Write access is given back so that the temporary folder can be deleted with its contents at
    // the end.
    QVERIFY(chmod(QFile::encodeName(locked).constData(), 0755) == 0);
}

// The folder refuses the new file that would replace the target at once, but
// the target itself may be written: the workbook goes into it in place.
void test_save_files::writable_file_in_a_folder_without_write_access()
{
    const QString locked = folder.filePath(QStringLiteral("locked-file-writable"));
    QVERIFY(QDir().mkdir(locked));
    const QString existing = locked + QStringLiteral("/records.xls");
    write(existing, QByteArray(100000, 'x')); // longer than the workbook: nothing of it may remain
    QVERIFY(chmod(QFile::encodeName(folder.path()).constData(), 0755) == 0);
    // 0666 lets the child write to this file although it does not own it; the folder's 0555 below
    // still forbids a new file beside it.
    QVERIFY(chmod(QFile::encodeName(existing).constData(), 0666) == 0);
    QVERIFY(chmod(QFile::encodeName(locked).constData(), 0555) == 0);

    const save_outcome outcome = save_as_nobody(records, existing);
    QVERIFY2(outcome.written, qPrintable(outcome.failure.english));
    QCOMPARE(outcome.failure.english, QString());
    // All cells are read back, because the signature alone would also be right if the tail of the
    // longer old file were still there.
    QCOMPARE(records_difference(existing), std::string());
    QCOMPARE(QDir(locked).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("records.xls")});

    // A new file there is still refused.
    const QString fresh = locked + QStringLiteral("/new.xls");
    // The 0666 above belongs to the existing file alone; creating another one needs write access
    // to the folder.
    const save_outcome refused = save_as_nobody(records, fresh);
    QVERIFY(!refused.written);
    QVERIFY2(refused.failure.english.contains(QStringLiteral("Permission denied")),
             qPrintable(refused.failure.english));
    QVERIFY(!QFile::exists(fresh));
    QVERIFY(chmod(QFile::encodeName(locked).constData(), 0755) == 0);
}

void test_save_files::folder_that_does_not_exist()
{
    const QString target = folder.filePath(QStringLiteral("missing/records.xls"));
    const save_outcome outcome = save(records, target);
    QVERIFY(!outcome.written);
    QVERIFY2(outcome.failure.english.startsWith("Cannot write " + QDir::toNativeSeparators(target) + ": "),
             qPrintable(outcome.failure.english));
    // Save must not create the missing folder to get its file written.
    QVERIFY(!QFile::exists(target));
}

void test_save_files::other_formats_replace_files_alike_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("start");
    // An .xlsx file is a ZIP archive, and these four bytes open its first entry.
    QTest::newRow(".xlsx") << "records.xlsx" << QByteArray("PK\x03\x04");
    // A UTF-8 byte order mark, then lines that end in CR LF although the text has LF alone. The
    // bytes stop after the first record, as only the start of the file is compared.
    QTest::newRow(".csv") << "records.csv" << QByteArray("\xEF\xBB\xBFNo.,H(m),D(m)\r\n1,12.345,20.5\r\n");
}

// Written whole, an older file replaced, nothing left beside it; a refusal
// or a folder that is not there leaves the older file alone.
void test_save_files::other_formats_replace_files_alike()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, start);
    const QString target = folder.filePath(name);
    write(target, old_content);
    save_outcome outcome = save(records, target);
    QVERIFY2(outcome.written, qPrintable(outcome.failure.english));
    // The title line is not counted: the text has three lines and two records.
    QCOMPARE(outcome.records, qsizetype(2));
    QVERIFY(contents(target).startsWith(start));
    QCOMPARE(files(), QStringList{name});

    // The Save above replaced this content, so it is put back before the refusal is tried.
    write(target, old_content);
    outcome = save("t\n1,2,3\n2,x,3", target);
    QCOMPARE(outcome.failure.english, QStringLiteral("Line 3: the height \"x\" does not read as a number."));
    QCOMPARE(contents(target), old_content);
    QCOMPARE(files(), QStringList{name});

    const QString missing = folder.filePath(QStringLiteral("missing/") + name);
    outcome = save(records, missing);
    QCOMPARE(outcome.failure.english,
             "Cannot write " + QDir::toNativeSeparators(missing) + ": No such file or directory");
}

// Qt words the system's reason in the window's language; standard error
// takes the English one.
void test_save_files::failed_write_is_english_on_standard_error()
{
    translations_install(true);
    const QString missing = folder.filePath(QStringLiteral("missing/records.xls"));
    // A folder that carries the name of the target: the path exists but cannot be written as a
    // file, which gives a second system reason to check.
    const QString directory = folder.filePath(QStringLiteral("a-folder.xls"));
    QVERIFY(QDir().mkdir(directory));
    const struct {
        QString target, english;
    } cases[] = {
        {missing, QStringLiteral("No such file or directory")},
        {directory, QStringLiteral("Filename refers to a directory")},
    };
    for (const auto &c : cases) {
        const save_outcome outcome = save(records, c.target);
        QCOMPARE(outcome.failure.english, "Cannot write " + QDir::toNativeSeparators(c.target) + ": " + c.english);
        // The shown text begins with the Chinese for "Cannot write", and the next check makes sure
        // that the system's reason in it is not the English one.
        QVERIFY2(outcome.failure.shown.startsWith(QStringLiteral("无法写入")), qPrintable(outcome.failure.shown));
        QVERIFY2(!outcome.failure.shown.contains(c.english), qPrintable(outcome.failure.shown));
    }
    translations_remove();
    // Removed here because init() deletes files only.
    QVERIFY(QDir().rmdir(directory));
}

// No widget is created in these tests, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(test_save_files)
#include "test_save_files.moc"
