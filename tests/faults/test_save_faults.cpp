// Save meeting a file system that will not take the workbook, pressed in the
// real window (offscreen) on records that came through the receive loop: a
// folder mounted read-only, a missing folder, a full file system. Each time
// the user is told, no file appears, an earlier workbook stays byte for byte,
// the text stays, and the next Save and the next Read work. The mounts live
// in the test's own mount namespace (root).
#include "app/download.h"
#include "app/save.h"
#include "app/status_line.h"
#include "app/window_fixture.h"
#include "fault_ports.h"
#include "support/capture_stdout.h"
#include "workbook_check.h" // tests/fuzz: a reader that shares nothing with the writer

#include <QtTest>

#include <cerrno>
#include <cstring>

#include <sched.h>
#include <sys/mount.h>

namespace {

const PortListEntry instrument{"/dev/ttyACM0", "USB VID:PID=0483:5740"};
const QString title = QStringLiteral("No.,H(m),D(m)\n");

QString chosen_path;
QStringList told;
QString chosen() { return chosen_path; }
void tell(const QString &reason) { told << reason; }

// A title line and `n` records "i,1.5,2.5".
QString records(int n)
{
    QString text = title;
    for (int i = 1; i <= n; ++i)
        text += QStringLiteral("%1,1.5,2.5\n").arg(i);
    return text;
}

std::vector<read_cell> cells_of_records(int n)
{
    std::vector<read_cell> cells;
    for (const char16_t *t : {u"No.", u"H(m)", u"D(m)"})
        cells.push_back({0, int(cells.size()), true, 0, t, 2, 1, 0});
    for (int i = 1; i <= n; ++i)
        for (int column = 0; column < 3; ++column)
            cells.push_back({i, column, false, column == 0 ? double(i) : column == 1 ? 1.5 : 2.5, {},
                             column == 0 ? 2 : 3, 1, 0});
    return cells;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString workbook_difference(const QString &path, int records)
{
    const QByteArray bytes = contents(path);
    read_workbook book;
    const std::string error = xls_read(std::string_view(bytes.constData(), std::size_t(bytes.size())), book);
    if (!error.empty())
        return QString::fromStdString(error);
    return QString::fromStdString(compare_workbook(book, u"sheet1", cells_of_records(records)));
}

enum class Place { read_only, missing, full };

} // namespace

Q_DECLARE_METATYPE(Place)

class SaveFaultsTest : public QObject {
    Q_OBJECT
    FakeSystem system;
    OpenFault no_fault;
    Window w;
    QTemporaryDir scratch;
    QStringList mounted;

    void show(const QString &text)
    {
        QTest::mouseClick(w.button1, Qt::LeftButton);
        FakePort *port = system.last();
        QVERIFY(port);
        // The command waits for the line to be quiet after the last answer;
        // what the port gives before it is dropped as no answer to it.
        QTRY_COMPARE_WITH_TIMEOUT(port->writes.size(), std::size_t(1), 5000);
        port->deliver(text.toStdString());
        QTRY_COMPARE(text_whole(), text);
        // Over: a Save in the middle of a download asks first.
        QTRY_VERIFY_WITH_TIMEOUT(!download_running(), 5000);
    }

    void save_as(const QString &path)
    {
        chosen_path = path;
        told.clear();
        capture_stdout([&] { QTest::mouseClick(w.button4, Qt::LeftButton); });
    }

    bool mount_here(const QString &dir, const char *source, const char *type, unsigned long flags,
                    const char *options)
    {
        const QByteArray target = QFile::encodeName(dir);
        if (mount(source, target.constData(), type, flags, options) != 0) {
            qWarning("mount %s: %s", target.constData(), strerror(errno));
            return false;
        }
        mounted.prepend(dir);
        return true;
    }

    QStringList files_in(const QString &dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden); }

private slots:
    void initTestCase()
    {
        save_use_file_name_reader(chosen);
        save_use_failure_notifier(tell);
    }

    void init()
    {
        system = FakeSystem{};
        system.ports = {instrument};
        com_use_port_access(&faulty_access(system, no_fault));
        capture_stdout([] { main_window_build(); });
        w = find_window();
        QVERIFY(w.root && w.button1 && w.button4);
    }

    void cleanup()
    {
        main_window_destroy();
        com_use_port_access(nullptr);
        for (const QString &dir : mounted)
            umount2(QFile::encodeName(dir).constData(), MNT_DETACH);
        mounted.clear();
    }

    void save_fails_data()
    {
        QTest::addColumn<Place>("place");
        QTest::addColumn<bool>("over_workbook");
        QTest::addColumn<QString>("reason"); // what the user is told, in part
        const QString full = QStringLiteral("No space left on device");
        QTest::newRow("read-only folder, new file") << Place::read_only << false << "Read-only file system";
        QTest::newRow("read-only folder, over a workbook") << Place::read_only << true << "is not writable";
        QTest::newRow("missing folder") << Place::missing << false << "No such file or directory";
        QTest::newRow("full file system, new file") << Place::full << false << full;
        QTest::newRow("full file system, over a workbook") << Place::full << true << full;
    }

    void save_fails()
    {
        QFETCH(Place, place);
        QFETCH(bool, over_workbook);
        QFETCH(QString, reason);
        const QString folder = scratch.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
        const QString path = folder + QStringLiteral("/records.xls");
        if (place != Place::missing)
            QVERIFY(QDir().mkpath(folder));
        // Room for a workbook of 3 records, not for one of 2,000.
        if (place == Place::full)
            QVERIFY(mount_here(folder, "tmpfs", "tmpfs", 0, "size=64k"));
        QByteArray earlier;
        if (over_workbook) {
            show(records(3));
            save_as(path);
            QCOMPARE(told, QStringList());
            earlier = contents(path);
            QCOMPARE(workbook_difference(path, 3), QString());
        }
        if (place == Place::read_only) {
            QVERIFY(mount_here(folder, folder.toLocal8Bit().constData(), nullptr, MS_BIND, nullptr));
            QVERIFY(mount_here(folder, nullptr, nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr));
            mounted.removeFirst(); // one mount, remounted
        }

        const QString text = records(2000);
        show(text);
        save_as(path);
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].contains(reason), qPrintable(told[0]));
        if (over_workbook)
            QCOMPARE(contents(path), earlier);
        else
            QVERIFY(!QFile::exists(path));
        QCOMPARE(files_in(folder), over_workbook ? QStringList{"records.xls"} : QStringList());
        QCOMPARE(text_whole(), text);

        // Still usable: a Save where there is room, then a Read.
        const QString roomy = scratch.filePath(QStringLiteral("roomy.xls"));
        save_as(roomy);
        QCOMPARE(told, QStringList());
        QCOMPARE(workbook_difference(roomy, 2000), QString());
        QFile::remove(roomy);
        show(records(2));
    }

    void save_replaces_an_existing_file_whole()
    {
        const QString path = scratch.filePath(QStringLiteral("existing.xls"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(100000, 'x')); // longer than the workbook to come
        file.close();
        show(records(5));
        save_as(path);
        QCOMPARE(told, QStringList());
        QCOMPARE(workbook_difference(path, 5), QString());
        QCOMPARE(files_in(scratch.path()), QStringList{"existing.xls"});
        QFile::remove(path);
    }
};

int main(int argc, char **argv)
{
    // The mounts stay inside this process.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        std::perror("a private mount namespace (needs root)");
        return 1;
    }
    QApplication application(argc, argv);
    SaveFaultsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_save_faults.moc"
