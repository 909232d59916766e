// The serial link of the Windows build on a real COM port: wine shows a
// pseudo-terminal as the port named by DM_WINE_COM, with the simulated
// instrument on its other side (serial_link_test.py sets it up). wine lists
// such a port without USB ids, so the download test finds it by name: the
// port list is the system's, with the instrument's hardware id given to
// that one port; opening, line settings, writing, polling and reading are
// libserialport's on Windows, unchanged.
#include "app/open_text.h"
#include "app/window_fixture.h"
#include "reception/download_keep.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

namespace {

std::string port_name() { return qEnvironmentVariable("DM_WINE_COM").toStdString(); }

bool list_with_instrument(std::vector<PortListEntry> &out)
{
    if (!libserialport_access().list(out))
        return false;
    for (PortListEntry &entry : out)
        if (entry.device == port_name())
            entry.hwid = "USB VID:PID=0483:5740 SER=WINE";
    return true;
}

PortAccess access_by_name()
{
    PortAccess access = libserialport_access();
    access.list = list_with_instrument;
    return access;
}

} // namespace

class ComWineTest : public QObject {
    Q_OBJECT
    PortAccess access = access_by_name();

private slots:
    void initTestCase() { QVERIFY2(!port_name().empty(), "DM_WINE_COM names no port"); }

    void the_system_lists_the_port()
    {
        std::vector<PortListEntry> ports;
        QVERIFY(libserialport_access().list(ports));
        QStringList seen;
        for (const PortListEntry &entry : ports)
            seen << QString::fromStdString(entry.device + " (" + entry.hwid + ")");
        qInfo("ports listed: %s", qPrintable(seen.join(", ")));
        QVERIFY(std::any_of(ports.begin(), ports.end(), [](auto &p) { return p.device == port_name(); }));
    }

    void read_downloads_the_answer()
    {
        QFile expected_file(qEnvironmentVariable("DM_EXPECTED"));
        QVERIFY(expected_file.open(QIODevice::ReadOnly));
        const QString expected = QString::fromUtf8(expected_file.readAll());
        QVERIFY(expected.count('\n') > 100);

        com_use_port_access(&access);
        main_window_build();
        const Window w = find_window();
        QVERIFY(w.root);
        QElapsedTimer read_time;
        read_time.start();
        QTest::mouseClick(w.button1, Qt::LeftButton);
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
        const QStringList kept = QDir(download_folder()).entryList(QDir::Files);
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
};

QTEST_MAIN(ComWineTest)
#include "test_com_wine.moc"
