// The keeper of downloads on its own, driven as the receive loop and the
// window drive it: names, no file replaced, nothing for a connection without
// bytes or without a Read, the one-second flush, a folder that refuses.
#include "reception/download_keep.h"
#include "support/capture_stdout.h"
#include "support/fake_clock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QDateTime read_at(QDate(2026, 12, 15), QTime(10, 2, 33));

QByteArray on_disk(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

QStringList kept_files() { return QDir(download_folder()).entryList(QDir::Files, QDir::Name); }

} // namespace

class DownloadKeepTest : public QObject {
    Q_OBJECT
    QTemporaryDir data;
    std::uint64_t connection = 100;  // every test on fresh connections

    std::uint64_t announce()
    {
        download_keep_read(++connection, read_at);
        return connection;
    }

private slots:
    void init()
    {
        QVERIFY(data.isValid());
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
        QDir(download_folder()).removeRecursively();
    }

    void cleanup() { download_keep_close(); }

    void each_read_gets_a_file_of_its_own_and_none_is_replaced()
    {
        QVERIFY(QDir().mkpath(download_folder()));
        const QString folder = download_folder() + '/';
        QFile earlier(folder + "2026-12-15 10.02.33 (2).txt");
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("kept before");
        earlier.close();

        const std::uint64_t first = announce();
        download_keep(first, "5A");
        download_keep(first, "\r\n1,");
        const std::uint64_t second = announce();  // the same second
        download_keep(second, "2,3\n");
        download_keep_close();
        QCOMPARE(kept_files(), QStringList({"2026-12-15 10.02.33 (2).txt", "2026-12-15 10.02.33 (3).txt",
                                            "2026-12-15 10.02.33.txt"}));
        QCOMPARE(on_disk(folder + "2026-12-15 10.02.33.txt"), QByteArray("5A\r\n1,"));
        QCOMPARE(on_disk(folder + "2026-12-15 10.02.33 (2).txt"), QByteArray("kept before"));
        QCOMPARE(on_disk(folder + "2026-12-15 10.02.33 (3).txt"), QByteArray("2,3\n"));
    }

    void nothing_is_kept_without_bytes_or_without_a_read()
    {
        const std::uint64_t silent = announce();
        download_keep_idle(silent);
        download_keep(silent, {});
        // Bytes on a connection no Read announced (a port opened otherwise).
        download_keep(silent + 7, "1,2,3\n");
        download_keep_close();
        QCOMPARE(kept_files(), QStringList());
    }

    void bytes_reach_the_disk_within_a_second()
    {
        fake_clock_install();
        const std::uint64_t reading = announce();
        download_keep(reading, "1,1.1,10.5\n");
        const QString path = download_folder() + "/2026-12-15 10.02.33.txt";
        // The loop looks at least every 0.1 s, with bytes or without: the
        // bytes wait for the disk until a look 0.9 s after they came.
        fake_clock_pass(std::chrono::milliseconds(850));
        download_keep_idle(reading);
        const QByteArray before_due = on_disk(path);
        fake_clock_pass(std::chrono::milliseconds(50));
        download_keep_idle(reading);
        const QByteArray due = on_disk(path);
        fake_clock_remove();
        QCOMPARE(before_due, QByteArray());
        QCOMPARE(due, QByteArray("1,1.1,10.5\n"));
        // A new connection (the next Read) closes the file with all its bytes.
        download_keep(reading, "2,2");
        download_keep_idle(reading + 1);
        QCOMPARE(on_disk(path), QByteArray("1,1.1,10.5\n2,2"));
    }

    void a_folder_that_refuses_costs_one_line_and_no_download()
    {
        // A file where the folder should be: no one, root included, can make it.
        QVERIFY(QDir().mkpath(QFileInfo(download_folder()).path()));
        QFile in_the_way(download_folder());
        QVERIFY(in_the_way.open(QIODevice::WriteOnly));
        in_the_way.close();
        const std::uint64_t reading = announce();
        const std::string reported = capture_stderr([&] {
            download_keep(reading, "1,2,3\n");
            download_keep(reading, "4,5,6\n");
            download_keep_idle(reading);
        });
        QCOMPARE(QString::fromStdString(reported),
                 QString("download not kept: %1: the folder cannot be made\n").arg(QDir::toNativeSeparators(download_folder())));
    }

    void received_text_is_what_the_loop_shows_then_the_rest()
    {
        // Chinese title (GB2312), CR LF, a bad byte, an unfinished last line.
        const QByteArray bytes = "\xD0\xF2\xBA\xC5,a\r\n1,\x80,3\r\n4,5";
        QCOMPARE(received_text(std::string_view(bytes.constData(), std::size_t(bytes.size()))),
                 QString::fromUtf8("序号,a\r\n1,\uFFFD,3\r\n4,5"));
    }
};

QTEST_GUILESS_MAIN(DownloadKeepTest)
#include "test_download_keep.moc"
