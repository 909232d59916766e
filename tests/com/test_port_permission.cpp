// Which failure an open's error number is, and the remedies for a refused
// port: the udev rule only where it is installed, a group to join only where
// joining it would open the port; the line written to standard error names
// the device and those. Needs root, to give the stand-in device nodes their
// groups.
#include "com/port_permission.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A missing group comes back as gid_t(-1), which becomes -1 in the int column of the table and is
// stopped in advice().
gid_t group_id(const char *name)
{
    const group *entry = getgrnam(name);
    return entry ? entry->gr_gid : gid_t(-1);
}

// A gid that names no group on this machine.
gid_t unnamed_group()
{
    // Counts up from 54321 until the group database has no entry, so the result can differ between
    // machines and the table takes its expected text from the same value.
    gid_t gid = 54321;
    while (getgrgid(gid))
        ++gid;
    return gid;
}

} // namespace

// The table tests pair a _data slot with the slot of the same name, which Qt Test runs once per
// row. The files made here are plain ones in temporary folders, since owner, group and mode are
// all that is set on them.
class PortPermissionTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void advice_data()
    {
        QTest::addColumn<int>("os_error");
        QTest::addColumn<bool>("node_exists");
        QTest::addColumn<int>("gid");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("group_advised");  // empty: none; "-": no line at all

        const int dialout = int(group_id("dialout"));
        const int unnamed = int(unnamed_group());
        QTest::newRow("refused, group may read and write") << EACCES << true << dialout << 0660 << "dialout";
        QTest::newRow("not permitted, same node") << EPERM << true << dialout << 0660 << "dialout";
        // With no name to give, the advice falls back on the number itself, for example 54321,
        // which usermod is then told to add.
        QTest::newRow("group without a name") << EACCES << true << unnamed << 0660 << QString::number(unnamed);
        // The link needs to read and write. Mode 0640 lets the group only read and 0600 gives it
        // nothing, so joining the group would not help and none is named.
        QTest::newRow("group may only read") << EACCES << true << dialout << 0640 << "";
        QTest::newRow("owner only") << EACCES << true << dialout << 0600 << "";
        // Group 0 is not advised even though mode 0660 would let its members in.
        QTest::newRow("root's group") << EACCES << true << 0 << 0660 << "";
        // Without the node there is no group or mode to look at, but the refusal itself is still
        // reported.
        QTest::newRow("node gone since") << EACCES << false << dialout << 0660 << "";
        // These rows have the same node as the first one, so the error number alone decides that
        // no line is written.
        QTest::newRow("no such device") << ENOENT << true << dialout << 0660 << "-";
        QTest::newRow("busy") << EBUSY << true << dialout << 0660 << "-";
        QTest::newRow("no error number") << 0 << true << dialout << 0660 << "-";
    }

    void advice()
    {
        QFETCH(int, os_error);
        QFETCH(bool, node_exists);
        QFETCH(int, gid);
        QFETCH(int, mode);
        QFETCH(QString, group_advised);
        // chown takes a group of -1 as "leave it unchanged", so a machine without the group has to
        // fail here rather than test a node with the wrong one.
        QVERIFY(gid != -1);

        // The row's name goes into the file name, as in "ttyACMnode_gone_since". Each row so has a
        // path of its own, and a node made for one row cannot turn up in the row that wants none.
        const std::string device = dir.filePath(QString("ttyACM%1").arg(QTest::currentDataTag()).replace(' ', '_'))
                                       .toStdString();
        if (node_exists) {
            QFile node(QString::fromStdString(device));
            QVERIFY(node.open(QIODevice::WriteOnly));
            node.close();
            QCOMPARE(chown(device.c_str(), 0, gid_t(gid)), 0);
            // An explicit chmod gives the exact mode of the row, whatever the umask did when the
            // file was created.
            QCOMPARE(chmod(device.c_str(), mode_t(mode)), 0);
        }

        const QString line = QString::fromStdString(port_permission_advice(device, os_error));
        if (group_advised == "-") {
            QCOMPARE(line, QString());
            return;
        }
        // An empty list of rule folders keeps the udev rule out of this test, whatever is
        // installed on the machine.
        const PortRemedy remedy = port_permission_remedy(device, {});
        QCOMPARE(QString::fromStdString(remedy.group), group_advised);
        QVERIFY(!remedy.udev_rule_installed);
        QVERIFY2(line.startsWith(QString::fromStdString("Cannot open " + device + ": permission denied.")),
                 qPrintable(line));
        QVERIFY(!line.contains('\n'));
        // A refusal without a useful group still gets its line, but without the usermod command.
        if (group_advised.isEmpty())
            QVERIFY2(!line.contains("usermod"), qPrintable(line));
        else
            QVERIFY2(line.contains("sudo usermod -aG " + group_advised + " $USER"), qPrintable(line));
    }

    void rule_only_where_installed_data()
    {
        QTest::addColumn<QStringList>("rules");  // files in the second of two rule folders
        QTest::addColumn<bool>("installed");
        QTest::newRow("no rules") << QStringList{} << false;
        // Each of these names shares just a part with the rule's own name, so a match on the
        // number or on the word alone would fail here.
        QTest::newRow("other rules") << QStringList{"69-datamanage.rules", "70-other.rules"} << false;
        QTest::newRow("the package's rule") << QStringList{"60-x.rules", "70-datamanage.rules"} << true;
    }

    void rule_only_where_installed()
    {
        QFETCH(QStringList, rules);
        QFETCH(bool, installed);
        // The first folder stays empty, so the rule is found only if the search goes on to the
        // second. The rule files are empty as well: their names are what counts.
        QTemporaryDir first, second;
        for (const QString &rule : rules) {
            QFile file(second.filePath(rule));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The device does not exist, so no group can be advised and the rule is the only remedy
        // that can vary.
        const PortRemedy remedy =
            port_permission_remedy("/nonexistent/ttyACM0", {first.path().toStdString(), second.path().toStdString()});
        QCOMPARE(remedy.udev_rule_installed, installed);
        QCOMPARE(remedy.group, std::string());
    }

    void failure_kinds_data()
    {
        QTest::addColumn<int>("os_error");
        QTest::addColumn<int>("kind");
        QTest::newRow("EACCES") << EACCES << int(PortResult::refused);
        QTest::newRow("EPERM") << EPERM << int(PortResult::refused);
        QTest::newRow("EBUSY: opened for exclusive use") << EBUSY << int(PortResult::busy);
        QTest::newRow("EWOULDBLOCK: locked") << EWOULDBLOCK << int(PortResult::busy);
        QTest::newRow("ENOENT") << ENOENT << int(PortResult::failed);
        QTest::newRow("EIO") << EIO << int(PortResult::failed);
        // Zero is no error number at all, yet it counts as a plain failure like other numbers that
        // mean neither refused nor busy.
        QTest::newRow("no error number") << 0 << int(PortResult::failed);
    }

    void failure_kinds()
    {
        QFETCH(int, os_error);
        QFETCH(int, kind);
        QCOMPARE(int(port_failure_kind(os_error)), kind);
    }
};

QTEST_GUILESS_MAIN(PortPermissionTest)
#include "test_port_permission.moc"
