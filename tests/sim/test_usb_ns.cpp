// The USB port harness: a pty shown to libserialport as the instrument's USB
// port in a private mount namespace, opened with the program's settings
// through the pty-modem preload, and nothing left on the host afterwards.
#include "support/beside_test.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

// The kernel's layout for TCGETS2, which glibc does not declare.
struct termios2 {
    // TCGETS2 fills this by position, so the order, the types and the 19 control characters must
    // stay as they are.
    tcflag_t c_iflag, c_oflag, c_cflag, c_lflag;
    cc_t c_line;
    cc_t c_cc[19];
    speed_t c_ispeed, c_ospeed;
};
#ifndef BOTHER
#define BOTHER 0010000
#endif

namespace {

struct Run {
    // Stays -1 when the program timed out or crashed, which no real exit status equals.
    int status = -1;
    QString out;
};

Run run(const QString &program, const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.status = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    // Only a warning, since some callers expect a failure; the test itself decides by the status.
    if (r.status != 0)
        qWarning().noquote() << program << args.join(' ') << "->" << r.status
                             << QString::fromUtf8(p.readAllStandardError());
    return r;
}

Run usb_ns(const QStringList &args) { return run(beside_test(USB_NS), args); }

// Builds "exec HOLDER [options] -- PROBE args". Options for the harness must stand before the
// "--"; what follows belongs to the probe.
Run probe_inside(const QString &holder, const QStringList &args, const QStringList &exec_options = {})
{
    return usb_ns(QStringList{"exec", holder} + exec_options + QStringList{"--", beside_test(PORT_PROBE)} + args);
}

// Gives the holder's process id as printed by the harness, or an empty string on failure. The id
// names the namespace in all later commands and in /proc.
QString start_namespace(const QStringList &options = {})
{
    Run r = usb_ns(QStringList{"start", "--owner", QString::number(QCoreApplication::applicationPid())} + options);
    return r.status == 0 ? r.out.trimmed() : QString();
}

// A pty whose master and one slave fd the test holds, as the simulator does.
struct Pty {
    int master = -1;
    int slave = -1;
    QString slave_path;
    Pty()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        // If any step fails, slave stays -1. The slave fd is then held for the object's whole
        // life, so the line stays up, with its settings, while probes come and go.
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) {
            slave_path = QString::fromLocal8Bit(ptsname(master));
            slave = open(ptsname(master), O_RDWR | O_NOCTTY);
        }
    }
    ~Pty()
    {
        if (slave >= 0)
            close(slave);
        if (master >= 0)
            close(master);
    }
};

// Gives what has come after 10 s at the latest, so a shortfall shows in the caller's comparison
// and not as a hang.
QByteArray read_master(int fd, int wanted)
{
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    while (got.size() < wanted && clock.elapsed() < 10000) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char buffer[512];
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, n);
        }
    }
    return got;
}

// What must be exactly as before: the mount table and the covered directories.
QStringList host_state()
{
    QStringList state;
    QFile mountinfo("/proc/self/mountinfo");
    if (mountinfo.open(QIODevice::ReadOnly))
        for (const QByteArray &line : mountinfo.readAll().split('\n'))
            if (QList<QByteArray> fields = line.split(' '); fields.size() > 4)
                state << "mount " + QString::fromUtf8(fields[4]);
    for (const char *dir : {"/dev", "/sys/class/tty", "/sys/devices", "/sys/devices/pci0000:00"})
        for (const QString &entry : QDir(dir).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            state << QString(dir) + '/' + entry;
    state.sort();
    return state;
}

// Port lists compared as sets: the listing order is the directory's.
QStringList sorted_lines(const QString &text)
{
    QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    lines.sort();
    return lines;
}

// The inode of ns/mnt identifies the namespace: two processes share one exactly when the numbers
// match. Gives 0 when the process is gone.
ino_t mount_namespace_of(const QString &pid)
{
    struct stat st {};
    return stat(qPrintable("/proc/" + pid + "/ns/mnt"), &st) == 0 ? st.st_ino : 0;
}

// Processes still in that namespace, which keeps it (and its mounts) alive.
QStringList processes_in(ino_t mount_namespace)
{
    // The argument must not be 0, as a process that ends during the scan also gives 0 and would
    // match.
    QStringList found;
    for (const QString &pid : QDir("/proc").entryList({"[0-9]*"}, QDir::Dirs))
        if (mount_namespace_of(pid) == mount_namespace)
            found << pid;
    return found;
}

// The last match counts because a log may hold several such lines and the final state is wanted.
// No match gives an empty string, which fails the caller's endsWith.
QString last_log_line(const QString &log, const QString &needle)
{
    QString found;
    for (const QString &line : log.split('\n'))
        if (line.contains(needle))
            found = line;
    return found;
}

} // namespace

class UsbNsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips every test of the class.
        if (geteuid() != 0)
            QSKIP("mount namespaces need root");
    }

    void plugUnplugAndReplugUnderAnotherName()
    {
        // Taken before the namespace starts, for comparison after the stop.
        const QStringList host_before = host_state();
        const Run host_list = run(beside_test(PORT_PROBE), {"list"});
        QCOMPARE(host_list.status, 0);

        const QString holder = start_namespace();
        QVERIFY(!holder.isEmpty());
        QCOMPARE(sorted_lines(probe_inside(holder, {"list"}).out), sorted_lines(host_list.out));

        Pty pty;
        QVERIFY(pty.slave >= 0);
        QCOMPARE(usb_ns({"add", holder, "ttyACM0", pty.slave_path, "--serial", "SIMTEST"}).status, 0);
        QCOMPARE(sorted_lines(probe_inside(holder, {"list"}).out),
                 sorted_lines("/dev/ttyACM0 usb 0483:5740 SIMTEST\n" + host_list.out));

        QCOMPARE(usb_ns({"remove", holder, "ttyACM0"}).status, 0);
        QCOMPARE(sorted_lines(probe_inside(holder, {"list"}).out), sorted_lines(host_list.out));

        // The same pty returns under another name and ids. The serial is not given, so the
        // harness's default, SIM0001, is expected.
        QCOMPARE(usb_ns({"add", holder, "ttyACM1", pty.slave_path, "--vid", "1234", "--pid", "abcd"}).status, 0);
        QVERIFY(sorted_lines(probe_inside(holder, {"list"}).out).contains("/dev/ttyACM1 usb 1234:abcd SIM0001"));

        // New ptys can still be made inside: /dev/ptmx must find /dev/pts.
        QVERIFY(probe_inside(holder, {"pty"}).out.startsWith("pty /dev/pts/"));

        // Must be read before the stop: afterwards the holder's /proc entry is gone and nothing
        // would identify the namespace.
        const ino_t mount_namespace = mount_namespace_of(holder);
        QVERIFY(mount_namespace != 0 && mount_namespace != mount_namespace_of("self"));
        QCOMPARE(usb_ns({"stop", holder}).status, 0);
        QCOMPARE(processes_in(mount_namespace), QStringList());
        QCOMPARE(host_state(), host_before);
    }

    void noPortsAtAll()
    {
        // Hides the host's own ports, so the lists below can be compared whole, whatever is
        // plugged into the machine.
        const QString holder = start_namespace({"--no-ports"});
        QVERIFY(!holder.isEmpty());
        QCOMPARE(probe_inside(holder, {"list"}).out, QString());

        Pty pty;
        QCOMPARE(usb_ns({"add", holder, "ttyACM0", pty.slave_path}).status, 0);
        QCOMPARE(probe_inside(holder, {"list"}).out, QString("/dev/ttyACM0 usb 0483:5740 SIM0001\n"));
        QCOMPARE(usb_ns({"stop", holder}).status, 0);
    }

    void opensWithTheInstrumentSettingsAndPassesEveryByte()
    {
        const QString holder = start_namespace();
        QVERIFY(!holder.isEmpty());
        Pty pty;
        QCOMPARE(usb_ns({"add", holder, "ttyACM0", pty.slave_path}).status, 0);

        // Without the preload a pty cannot be opened: what the library does matters.
        Run bare = probe_inside(holder, {"talk", "/dev/ttyACM0"}, {"--no-preload"});
        QCOMPARE(bare.status, 1);
        QVERIFY(bare.out.startsWith("sp_open failed"));

        QTemporaryDir dir;
        const QString log_path = dir.filePath("pty.log");
        QByteArray all_bytes(256, '\0');
        for (int i = 0; i < 256; ++i)
            all_bytes[i] = static_cast<char>(i);
        // The answer differs from what was sent: the probe receives into the buffer it sent from,
        // so an echo or leftover bytes would show as 00..FF in rising order.
        QByteArray reversed = all_bytes;
        std::reverse(reversed.begin(), reversed.end());
        QStringList hex;
        for (char c : reversed)
            hex << QString("%1").arg(quint8(c), 2, 16, QChar('0')).toUpper();

        // The second open finds the settings that the first left on the
        // line, which stays up in between, as at a second Read.
        for (int open = 1; open <= 2; ++open) {
            // Otherwise the last lines found below could come from the first open.
            QFile::remove(log_path);
            QProcess probe;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("DM_PTY_LOG", log_path);
            probe.setProcessEnvironment(env);
            probe.start(beside_test(USB_NS), {"exec", holder, "--", beside_test(PORT_PROBE), "talk", "/dev/ttyACM0"});
            // Also the point of synchronisation: the probe writes only after configuring the port,
            // so once these bytes are here the settings are in place. It then waits for an answer
            // and keeps the port open during the checks.
            QCOMPARE(read_master(pty.master, 256), all_bytes);

            // The kernel's view of the line, taken outside the preload: what
            // a pty can carry of the settings.
            termios t{};
            QCOMPARE(tcgetattr(pty.slave, &t), 0);
            // Linux forces 8 data bits and clears PARENB on a pty, so 7 bits and enabled parity
            // are left to the log check below; CSTOPB and PARODD do survive.
            QVERIFY(t.c_cflag & CSTOPB);
            QVERIFY(t.c_cflag & PARODD);
            QVERIFY(!(t.c_cflag & CRTSCTS));
            QVERIFY(!(t.c_iflag & (IXON | IXOFF)));
            termios2 t2{};
            QCOMPARE(ioctl(pty.slave, TCGETS2, &t2), 0);
            // 119200 has no B constant of its own, so the speed bits must say BOTHER and the
            // number itself stands in c_ospeed.
            QCOMPARE(t2.c_cflag & CBAUD, tcflag_t(BOTHER));
            QCOMPARE(t2.c_ospeed, speed_t(119200));

            // Sent only now, because the probe closes the port and ends once it has all 256 bytes.
            QCOMPARE(write(pty.master, reversed.constData(), reversed.size()), ssize_t(reversed.size()));
            QVERIFY(probe.waitForFinished(20000));
            const QString out = QString::fromUtf8(probe.readAllStandardOutput());
            QVERIFY2(probe.exitCode() == 0, qPrintable(out));
            // Must match print_settings() in the probe word for word.
            QVERIFY2(out.contains("settings baud=119200 bits=7 parity=odd stop=2\n"), qPrintable(out));
            QVERIFY2(out.contains("received " + hex.join(' ') + "\n"), qPrintable(out));

            QFile log(log_path);
            QVERIFY(log.open(QIODevice::ReadOnly));
            const QString lines = QString::fromUtf8(log.readAll());
            QVERIFY2(last_log_line(lines, "csize=").endsWith(
                         "csize=7 parenb=1 parodd=1 cstopb=1 crtscts=0 ixon=0 ixoff=0 baud=119200"),
                     qPrintable(lines));
            // A pty has no modem lines, so the log is the only place where DTR and RTS can be
            // seen.
            QVERIFY2(last_log_line(lines, "modem=").endsWith("dtr=1 rts=1"), qPrintable(lines));
        }

        QCOMPARE(usb_ns({"stop", holder}).status, 0);
    }
};

QTEST_GUILESS_MAIN(UsbNsTest)
#include "test_usb_ns.moc"
