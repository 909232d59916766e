// The serial link through libserialport on a real pseudo-terminal that the
// system lists as the instrument's USB port (run under in-usb-ns.sh).
#include "com/com.h"
#include "com/protocol.h"
#include "line_settings.h"
#include "support/instrument.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Polls the link until `done` says so or nothing has come for a while.
template <typename Done> QByteArray read_until(Done done)
{
    // The quiet timer restarts at each piece, so the 5000 ms limit one silence and not the whole
    // answer. When it runs out, whatever has come so far is returned, and the caller's own
    // comparison shows what is lacking.
    QByteArray got;
    QElapsedTimer quiet;
    quiet.start();
    while (!done(got) && quiet.elapsed() < 5000) {
        const std::string piece = com_read();
        if (piece.empty()) {
            // An empty piece means nothing is there yet, so the loop sleeps 5 ms instead of
            // spinning. This does not restart the timer.
            QThread::msleep(5);
            continue;
        }
        got += QByteArray::fromStdString(piece);
        quiet.restart();
    }
    return got;
}

QByteArray file_bytes(const QString &path)
{
    // A file that cannot be opened gives the same empty array as an empty file, so callers compare
    // against content they expect to be there.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The tests share one instrument and one folder. Each starts by connect_to and relies on cleanup
// to leave no link, simulator or port behind for the next one.
class ComPtyTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    Instrument instrument;

    void connect_to(const QStringList &sim_options)
    {
        // The simulator has to run before its port can be plugged in, and the port has to be there
        // before com_init, which returns 1 once the link is open.
        QVERIFY(start_instrument(instrument, sim_options));
        QVERIFY(plug(instrument, "ttyACM0"));
        QCOMPARE(serial_ports_find(), std::string("/dev/ttyACM0"));
        QCOMPARE(com_init(), 1);
    }

private slots:
    // Qt Test runs none of the tests when initTestCase fails, so without USB_NS_HOLDER in the
    // environment nothing is plugged or opened.
    void initTestCase() { QVERIFY(!qEnvironmentVariable("USB_NS_HOLDER").isEmpty()); }

    void cleanup()
    {
        // Qt Test calls this after a failed test too. The link is closed first, while the
        // instrument's port may still exist.
        com_close();
        stop_instrument(instrument);
        unplug(instrument);
    }

    void opens_with_the_line_settings_and_sends_only_the_frame()
    {
        const QString settings_log = dir.filePath("settings.log");
        // The log variable is set just around connect_to, so later tests open their ports without
        // writing to this log.
        qputenv("DM_PTY_LOG", settings_log.toLocal8Bit());
        connect_to({"--records", "2", "--once", "--rx-log", dir.filePath("rx.log")});
        qunsetenv("DM_PTY_LOG");

        // What the kernel holds for the line (it forces 8 bits, no parity
        // enable on a pty, but keeps speed, stop bits and the parity sense).
        LineSettings line{};
        QCOMPARE(read_line_settings("/dev/ttyACM0", &line), 0);
        QCOMPARE(line.baud, 119200u);
        QCOMPARE(line.two_stop_bits, 1);
        QCOMPARE(line.odd_parity, 1);

        // What was asked for, as the modem-line shim logged it.
        const QStringList log = QString::fromUtf8(file_bytes(settings_log)).split('\n', Qt::SkipEmptyParts);
        QStringList settings, modem;
        for (const QString &entry : log)
            (entry.contains("csize=") ? settings : modem) << entry;
        QVERIFY2(!settings.isEmpty(), qPrintable(log.join('\n')));
        // A port may be set up in several steps, so what counts is the last logged state.
        const QString last = settings.last();
        // The space after a value makes it match whole, so "csize=7 " would not match a longer
        // number beginning with 7.
        for (const char *expected : {"csize=7 ", "parenb=1 ", "parodd=1 ", "cstopb=1 ", "crtscts=0 ", "ixon=0 ",
                                     "ixoff=0 ", "baud=119200"})
            QVERIFY2(last.contains(expected), qPrintable(last + " lacks " + expected));
        QVERIFY2(!modem.isEmpty() && modem.last().contains("dtr=1 rts=1"), qPrintable(log.join('\n')));

        com_write_cmd(CMD_READ_RECORDS);
        // Three line ends are the title line plus the two records asked for with --records 2.
        const QByteArray answer = read_until([](const QByteArray &got) { return got.count('\n') >= 3; });
        QVERIFY(answer.startsWith("Number,Height(m),Distance(m)\n"));
        QCOMPARE(answer.count('\n'), 3);
        // The log of received bytes is compared after the simulator has ended, when it can gain no
        // more entries.
        QVERIFY(instrument_ended(instrument, 10000));
        QCOMPARE(file_bytes(dir.filePath("rx.log")), QByteArray("5A\nBB\n35\n"));
    }

    void bytes_come_back_unchanged()
    {
        QByteArray every_byte;
        for (int i = 0; i < 256; ++i)
            if (i != '\n')
                every_byte += char(i);
        // The loop adds 255 byte values and this tail seven bytes, 262 in all. CR LF would show a
        // translation of line ends, 0x11 and 0x13 are XON and XOFF, which software flow control
        // would swallow, and 0xFF is the byte termios doubles when it marks parity errors.
        every_byte += "\r\n\x11\x13\xFF\x80\n";
        const QString answer = dir.filePath("answer.bin");
        QFile file(answer);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(every_byte);
        file.close();
        connect_to({"--file", answer, "--piece", "7", "--once"});
        com_write_cmd(CMD_READ_RECORDS);
        QCOMPARE(read_until([&](const QByteArray &got) { return got.size() >= every_byte.size(); }), every_byte);
    }

    void hang_up_mid_answer_gives_empty_reads()
    {
        connect_to({"--records", "50", "--hangup-after", "10"});
        com_write_cmd(CMD_READ_RECORDS);
        QCOMPARE(read_until([](const QByteArray &got) { return got.count('\n') >= 10; }).count('\n'), 10);
        QVERIFY(instrument_ended(instrument, 10000));
        // Twenty polls 5 ms apart make sure that the hang-up keeps reading as "nothing there", not
        // just on the first call.
        for (int i = 0; i < 20; ++i) {
            QCOMPARE(com_read(), std::string());
            QThread::msleep(5);
        }
        // Writing to the dead line fails inside the link; nothing escapes.
        com_write_cmd(CMD_READ_RECORDS);
        QCOMPARE(com_read(), std::string());
    }

    void comes_back_under_another_name()
    {
        connect_to({"--records", "1"});
        // The port vanishes while the link is still open, as when a cable is pulled, and is closed
        // afterwards. With no port left com_init has to give 0.
        stop_instrument(instrument);
        QVERIFY(unplug(instrument));
        com_close();
        QCOMPARE(com_init(), 0);

        // The new port is ttyACM1, so the link opens only if the name is looked up again rather
        // than kept from the first connection.
        QVERIFY(start_instrument(instrument, {"--records", "1"}));
        QVERIFY(plug(instrument, "ttyACM1"));
        QCOMPARE(serial_ports_find(), std::string("/dev/ttyACM1"));
        QCOMPARE(com_init(), 1);
        com_write_cmd(CMD_READ_RECORDS);
        QCOMPARE(read_until([](const QByteArray &got) { return got.count('\n') >= 2; }).count('\n'), 2);
    }
};

QTEST_GUILESS_MAIN(ComPtyTest)
#include "test_com_pty.moc"
