// The serial link of the Windows build on a real COM port: wine shows a
// pseudo-terminal as the port named by DM_WINE_COM, with the simulated
// instrument on its other side, and the test's registry makes it a USB device
// with the instrument's ids; DM_WINE_OTHER_COM is another USB serial device
// with other ids and a simulator of its own (serial_link_test.py sets them
// up). The port is found by its ids as on Windows, not by its name; opening,
// line settings, writing, polling and reading are libserialport's.
#include "app/open_text.h"
#include "app/port_watch.h"
#include "app/window_fixture.h"
#include "com/instrument.h"
#include "com/port_access.h"
#include "reception/download_keep.h"
#include "support/fake_clock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include <windows.h>

#include <algorithm>
#include <vector>

namespace {

std::string port_name() { return qEnvironmentVariable("DM_WINE_COM").toStdString(); }
std::string other_port_name() { return qEnvironmentVariable("DM_WINE_OTHER_COM").toStdString(); }
// A second instrument's port, which only the watching opens: under wine a pty
// opens once with the line settings, and fails the next open.
std::string second_port_name() { return qEnvironmentVariable("DM_WINE_SECOND_COM").toStdString(); }

std::string hwid_listed(const std::vector<PortListEntry> &ports, const std::string &name)
{
    for (const PortListEntry &entry : ports)
        if (entry.device == name)
            return entry.hwid;
    return "(not listed)";
}

// The system's list of serial ports, which libserialport reads: a port leaves
// it when its device is unplugged.
struct SerialComm {
    HKEY key = nullptr;
    SerialComm()
    {
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                      &key);
    }
    ~SerialComm()
    {
        if (key)
            RegCloseKey(key);
    }
    // The name of the value that lists `port`; empty when none does.
    std::wstring entry_of(const std::wstring &port)
    {
        wchar_t name[256], data[256];
        for (DWORD i = 0;; ++i) {
            DWORD name_size = 256, data_size = sizeof data - sizeof(wchar_t), type = 0;
            if (RegEnumValueW(key, i, name, &name_size, nullptr, &type, reinterpret_cast<BYTE *>(data), &data_size) !=
                ERROR_SUCCESS)
                return {};
            data[data_size / sizeof(wchar_t)] = 0;
            if (type == REG_SZ && port == data)
                return name;
        }
    }
    bool remove(const std::wstring &entry) { return RegDeleteValueW(key, entry.c_str()) == ERROR_SUCCESS; }
    bool put(const std::wstring &entry, const std::wstring &port)
    {
        return RegSetValueExW(key, entry.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(port.c_str()),
                              DWORD((port.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }
};

} // namespace

// Wine's console takes the test's output in its code page: what else is in
// a status is shown as \u escapes.
static QString ascii(const QString &text)
{
    QString shown;
    for (const QChar c : text)
        shown += c.unicode() < 0x80 ? QString(c) : QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
    return shown;
}

class ComWineTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(!port_name().empty() && !other_port_name().empty() && !second_port_name().empty(),
                 "DM_WINE_COM, DM_WINE_OTHER_COM or DM_WINE_SECOND_COM names no port");
    }

    void the_system_lists_the_ports_by_their_ids()
    {
        std::vector<PortListEntry> ports;
        QVERIFY(libserialport_access().list(ports));
        QStringList seen;
        for (const PortListEntry &entry : ports)
            seen << QString::fromStdString(entry.device + " (" + entry.hwid + ")");
        qInfo("ports listed: %s", qPrintable(seen.join(", ")));
        QCOMPARE(hwid_listed(ports, port_name()), "USB VID:PID=0483:5740 SER=FAKE0001");
        // Windows made that device's instance id up: it has no serial number.
        QCOMPARE(hwid_listed(ports, other_port_name()), "USB VID:PID=1A86:7523");
    }

    // An open port has a WaitCommEvent() running in the background, whose
    // end writes into the port's own memory: when that comes after the port
    // was released, it lands in whatever the memory was handed out for next
    // (in the watch, a heap object that crashed the program later). Memory
    // handed out right after the release must stay as it was filled.
    void a_released_port_leaves_its_memory_alone()
    {
        PortOpenFailure failure;
        void *port = libserialport_access().open(other_port_name(), instrument_profiles[0].line, failure);
        QVERIFY2(port, failure.reason.c_str());
        libserialport_access().close(port);
        libserialport_access().release(port);
        constexpr unsigned char fill = 0x5A;
        std::vector<std::vector<unsigned char>> blocks;
        for (std::size_t size = 16; size <= 4096; size += 16)
            blocks.emplace_back(size, fill);
        // Whatever wine still owes this thread arrives while it waits.
        for (int i = 0; i < 10; ++i)
            SleepEx(20, TRUE);
        for (const std::vector<unsigned char> &block : blocks) {
            const auto changed = std::find_if(block.begin(), block.end(), [](unsigned char c) { return c != fill; });
            if (changed == block.end())
                continue;
            const std::size_t at = std::size_t(changed - block.begin());
            const QByteArray written(reinterpret_cast<const char *>(block.data()) + at,
                                     qsizetype(std::min<std::size_t>(8, block.size() - at)));
            QFAIL(qPrintable(QStringLiteral("a block of %1 bytes changed at byte %2: %3")
                                 .arg(block.size())
                                 .arg(at)
                                 .arg(QString::fromLatin1(written.toHex(' ')))));
        }
    }

    void read_downloads_the_answer()
    {
        // The wine prefix outlives a run: its one kept download is this run's.
        QDir(download_folder()).removeRecursively();
        QFile expected_file(qEnvironmentVariable("DM_EXPECTED"));
        QVERIFY(expected_file.open(QIODevice::ReadOnly));
        const QString expected = QString::fromUtf8(expected_file.readAll());
        QVERIFY(expected.count('\n') > 100);

        main_window_build();
        const Window w = find_window();
        QVERIFY(w.root);
        QElapsedTimer read_time;
        read_time.start();
        QTest::mouseClick(w.button1, Qt::LeftButton);
        QVERIFY2(w.status->text().startsWith(QString::fromStdString("Waiting for the instrument on " + port_name())),
                 qPrintable(w.status->text()));
        QTRY_COMPARE_WITH_TIMEOUT(text_whole(), expected, 300000);
        // For bench/windows: the whole download as the user waits for it.
        qInfo("Read to the last line shown: %lld ms for %lld lines", read_time.elapsed(), expected.count('\n'));

        // The download is kept in the Windows user's local data folder, as
        // the bytes came, and Open brings back the text as it was shown.
        QFile sent_file(qEnvironmentVariable("DM_EXPECTED_BYTES"));
        QVERIFY(sent_file.open(QIODevice::ReadOnly));
        const QByteArray sent = sent_file.readAll();
        const QString local = QDir::fromNativeSeparators(qEnvironmentVariable("LOCALAPPDATA"));
        QVERIFY2(!local.isEmpty() && download_folder().startsWith(local + '/', Qt::CaseInsensitive),
                 qPrintable(download_folder() + " is not in " + local));
        // The receipts' log comes beside it once the download has ended.
        const QStringList kept = QDir(download_folder()).entryList({"*.txt"}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        const QString path = download_folder() + '/' + kept[0];
        const auto kept_bytes = [&path] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QTRY_VERIFY_WITH_TIMEOUT(kept_bytes() == sent, 5000);
        w.T->clear();
        QVERIFY(open_file(w.T, path));
        QCOMPARE(text_whole(), expected);
        main_window_destroy();
    }

    // On a clock the test moves on: each look is over when the clock has
    // passed it, however long wine takes to list the ports. Wine's list may
    // lag behind its registry by a look or more: the clock goes on, a look a
    // second, until the watch has seen the change.
    void watching_sees_the_port_go_and_come_back()
    {
        fake_clock_install();
        main_window_build();
        const Window w = find_window();
        QVERIFY(w.root);
        port_watch_start(w.root);
        SerialComm serialcomm;
        const std::wstring port = QString::fromStdString(second_port_name()).toStdWString();
        const std::wstring entry = serialcomm.entry_of(port);
        QVERIFY(!entry.empty());
        QVERIFY(serialcomm.remove(entry));
        QVERIFY2(fake_clock_until([&] { return w.status->text().startsWith("Instrument unplugged"); },
                                  std::chrono::seconds(60)),
                 w.status->text().toUtf8());
        QVERIFY(serialcomm.put(entry, port));
        const QString connected =
            QString::fromStdString("Instrument connected on " + second_port_name() + " — press Read (2 instruments found: ");
        if (!fake_clock_until([&] { return w.status->text().startsWith(connected); }, std::chrono::seconds(60)))
            qWarning("status (%d characters): %s; tooltip: %s", int(w.status->text().size()),
                     ascii(w.status->text()).toLatin1().constData(), ascii(w.status->toolTip()).toLatin1().constData());
        QVERIFY(w.status->text().startsWith(connected));
        const QString connected_whole = w.status->text();

        // The port stays in the system's list, but its device node no longer
        // names it: only a full look sees it, which Windows' announcement of
        // a device change brings about, whatever the list says.
        HKEY parameters = nullptr;
        QCOMPARE(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                               L"System\\CurrentControlSet\\Enum\\USB\\VID_0483&PID_5740\\FAKE0002\\Device Parameters",
                               0, KEY_SET_VALUE, &parameters),
                 LSTATUS(ERROR_SUCCESS));
        QCOMPARE(RegDeleteValueW(parameters, L"PortName"), LSTATUS(ERROR_SUCCESS));
        fake_clock_pass(std::chrono::milliseconds(2500));
        QCOMPARE(w.status->text(), connected_whole);
        SendMessageW(reinterpret_cast<HWND>(w.root->winId()), WM_DEVICECHANGE, 0x0007 /* DBT_DEVNODES_CHANGED */, 0);
        fake_clock_pass(std::chrono::milliseconds(300));
        QVERIFY2(w.status->text().startsWith("Instrument unplugged"), qPrintable(w.status->text()));
        RegSetValueExW(parameters, L"PortName", 0, REG_SZ, reinterpret_cast<const BYTE *>(port.c_str()),
                       DWORD((port.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(parameters);
        main_window_destroy();
        fake_clock_remove();
    }
};

QTEST_MAIN(ComWineTest)
#include "test_com_wine.moc"
