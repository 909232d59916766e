// The instrument simulator, driven over its pty as the program would: frame
// detection, the bytes of its answers, pieces, hang-ups and a slow reader.
#include "support/beside_test.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace {

// The request the simulator answers; each complete 5A BB 35 in the stream earns one answer.
const QByteArray frame("\x5A\xBB\x35", 3);
// The whole answer to "--records 2": a title and two records, 62 bytes in three lines. The title
// counts as a line wherever an option counts lines.
const QByteArray two_records("Number,Height(m),Distance(m)\n1,26.261,11.444\n2,19.226,190.281\n");

struct Received {
    QByteArray bytes;
    QList<int> chunk_ends;  // offset after each read
    bool hung_up = false;
};

// One simulator on its own pty, with the test's fd on the slave.
struct Sim {
    QProcess process;
    int fd = -1;

    // The simulator's first output line is the path of its slave, so waiting for output also waits
    // until the pty exists. The fd is non-blocking so that a read in receive() cannot hang.
    bool start(const QStringList &args)
    {
        process.start(beside_test(INSTRUMENT_SIM), args);
        if (!process.waitForReadyRead(5000))
            return false;
        fd = open(process.readLine().trimmed().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        return fd >= 0;
    }

    // QCOMPARE returns from this method only: a short write marks the test as failed, but the
    // caller's next lines still run.
    void send(const QByteArray &bytes) const
    {
        QCOMPARE(write(fd, bytes.constData(), bytes.size()), ssize_t(bytes.size()));
    }

    // Reads until at least `wanted` bytes have come (or 20 s have passed),
    // then on until the line has been quiet for `quiet_ms` or hangs up.
    Received receive(int wanted, int quiet_ms = 300) const
    {
        Received r;
        QElapsedTimer total, quiet;
        total.start();
        // Started here and not at the first byte, so that a call with wanted = 0 ends after
        // quiet_ms when nothing comes.
        quiet.start();
        while (total.elapsed() < 20000) {
            // Having enough does not end the loop. The quiet time that must follow lets surplus
            // bytes, such as an unexpected second answer, show up in the comparison.
            const bool enough = r.bytes.size() >= wanted;
            if (enough && quiet.elapsed() >= quiet_ms)
                break;
            pollfd p{fd, POLLIN, 0};
            // Short waits of 100 ms while bytes are missing, so that the 20 s limit is checked
            // again even on a silent line.
            if (poll(&p, 1, enough ? quiet_ms : 100) <= 0)
                continue;
            char buffer[65536];
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0) {
                r.bytes.append(buffer, n);
                // Running totals: reads of 7 and then 14 bytes store 7 and 21.
                r.chunk_ends << r.bytes.size();
                quiet.restart();
            } else if (n == 0 || errno == EIO) {
                // A slave whose master is gone reads as end of file or EIO. Other errors, such as
                // EAGAIN, go round the loop again.
                r.hung_up = true;
                break;
            }
        }
        return r;
    }

    // Stops a simulator that a failed check left running, and waits for it, since the QProcess
    // member is destroyed right after this body.
    ~Sim()
    {
        if (fd >= 0)
            close(fd);
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
};

// Gets the answer through standard output with no pty involved. Other tests use it as their
// expectation, and answerBytes ties it to literal bytes.
QByteArray printed_answer(const QStringList &args)
{
    QProcess p;
    p.start(beside_test(INSTRUMENT_SIM), args + QStringList{"--print-answer"});
    p.waitForFinished();
    return p.readAllStandardOutput();
}

// Each step moves `end` just past the next LF, so count 0 gives an empty array. The input must
// hold at least `count` line ends: a miss gives -1 + 1 = 0 and starts over from the front.
QByteArray first_lines(const QByteArray &bytes, int count)
{
    int end = 0;
    for (int i = 0; i < count; ++i)
        end = bytes.indexOf('\n', end) + 1;
    return bytes.left(end);
}

// A file that cannot be opened reads as empty, which lets a test poll for one that does not exist
// yet.
QByteArray read_file(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Qt Test runs each slot once per row of the _data slot with the same name. Every run starts its
// own process, so no simulator state carries over between rows.
class InstrumentSimTest : public QObject {
    Q_OBJECT

private slots:
    void frameDetection_data()
    {
        QTest::addColumn<QList<QByteArray>>("writes");
        QTest::addColumn<int>("answers");
        QTest::newRow("frame alone") << QList<QByteArray>{frame} << 1;
        // The doubled 5A is the point: the second one must still be able to start a frame. The
        // length is given because the literal starts with a zero byte, which would otherwise end
        // it.
        QTest::newRow("among other bytes") << QList<QByteArray>{QByteArray("\x00\x5A\x5A\xBB\x35\xFF", 6)} << 1;
        QTest::newRow("one byte a write") << QList<QByteArray>{"\x5A", "\xBB", "\x35"} << 1;
        QTest::newRow("two frames at once") << QList<QByteArray>{frame + frame} << 2;
        QTest::newRow("wrong tail") << QList<QByteArray>{"\x5A\xBB\x34"} << 0;
        QTest::newRow("reversed") << QList<QByteArray>{"\x35\xBB\x5A"} << 0;
        QTest::newRow("byte in between") << QList<QByteArray>{QByteArray("\x5A\x00\xBB\x35", 4)} << 0;
        QTest::newRow("head and code only") << QList<QByteArray>{"\x5A\xBB"} << 0;
    }

    void frameDetection()
    {
        QFETCH(QList<QByteArray>, writes);
        QFETCH(int, answers);
        QTemporaryDir dir;
        const QString rx_log = dir.filePath("rx.log");
        Sim sim;
        QVERIFY(sim.start({"--records", "2", "--rx-log", rx_log}));
        QByteArray sent;
        for (const QByteArray &bytes : writes) {
            sim.send(bytes);
            sent += bytes;
            // Gives the simulator time to take each write by itself, so that the one-byte row
            // tests a frame put together over several reads.
            QTest::qWait(50);
        }
        // For rows with 0 answers this waits out the quiet time and expects nothing; for two
        // frames it expects 124 bytes.
        QCOMPARE(sim.receive(two_records.size() * answers).bytes, two_records.repeated(answers));
        QByteArray logged;
        // The log has one byte a line as two upper-case hex digits. The cast keeps bytes from 80
        // up from turning negative where char is signed.
        for (char c : sent)
            logged += QByteArray::number(quint8(c), 16).rightJustified(2, '0').toUpper() + '\n';
        QCOMPARE(read_file(rx_log), logged);
    }

    void answerBytes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("file");  // written to a file named by %FILE%
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("generated") << QStringList{"--records", "2"} << QByteArray() << two_records;
        QTest::newRow("paced") << QStringList{"--records", "2", "--rate", "20000"} << QByteArray() << two_records;
        QTest::newRow("crlf") << QStringList{"--records", "2", "--crlf"} << QByteArray()
                              << QByteArray("Number,Height(m),Distance(m)\r\n1,26.261,11.444\r\n2,19.226,190.281\r\n");
        QTest::newRow("chinese title")
            << QStringList{"--records", "1", "--chinese-title"} << QByteArray()
            << QByteArray("\xD0\xF2\xBA\xC5,\xB8\xDF\xB6\xC8(m),\xBE\xE0\xC0\xEB(m)\n1,26.261,11.444\n");
        QTest::newRow("bad bytes")
            << QStringList{"--records", "2", "--crlf", "--bad-bytes", "2:80", "--bad-bytes", "3:B0@end",
                           "--bad-bytes", "1:A1FF@6"}
            << QByteArray()
            << QByteArray("Number\xA1\xFF,Height(m),Distance(m)\r\n\x80" "1,26.261,11.444\r\n2,19.226,190.281\xB0\r\n");
        // Mixed line ends, an empty line, non-ASCII bytes and no final LF, 21 bytes in all: any
        // tidying of the file would change the comparison.
        const QByteArray file("T1,T2\r\n\xB0\xA1 text\n\n1,2,3", 21);
        QTest::newRow("file as it stands") << QStringList{"--file", "%FILE%"} << file << file;
    }

    void answerBytes()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath("answer.txt");
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(file) == file.size());
        out.close();
        args.replaceInStrings("%FILE%", path);

        Sim sim;
        QVERIFY(sim.start(args));
        sim.send(frame);
        QCOMPARE(sim.receive(expected.size()).bytes, expected);
        // Tests of the program take their expectations from --print-answer.
        QCOMPARE(printed_answer(args), expected);
    }

    void hangUp_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("lines");
        QTest::newRow("after 3 lines") << QStringList{"--records", "50", "--hangup-after", "3"} << 1 << 3;
        QTest::newRow("before any line") << QStringList{"--records", "50", "--hangup-after", "0"} << 1 << 0;
        // The count runs on across answers: three lines of the first and two of the second make 5.
        // In the next row the second frame gets no answer, which leaves 3 lines.
        QTest::newRow("in the second answer") << QStringList{"--records", "2", "--hangup-after", "5"} << 2 << 5;
        QTest::newRow("once") << QStringList{"--records", "2", "--once"} << 2 << 3;
    }

    void hangUp()
    {
        QFETCH(QStringList, args);
        QFETCH(int, frames);
        QFETCH(int, lines);
        // Keeps only "--records N", so this is the full answer without the hang-up option under
        // test.
        const QByteArray answer = printed_answer(args.mid(0, 2));
        Sim sim;
        QVERIFY(sim.start(args));
        sim.send(frame.repeated(frames));
        // With wanted = 0 the read normally ends at the hang-up; the 3 s of quiet only bound the
        // wait if none comes.
        Received r = sim.receive(0, 3000);
        QCOMPARE(r.bytes, first_lines(answer.repeated(frames), lines));
        QVERIFY(r.hung_up);
        QVERIFY(sim.process.waitForFinished(5000));
        QCOMPARE(sim.process.exitCode(), 0);
    }

    void piecesCutTheStream()
    {
        const QStringList args{"--records", "5", "--piece", "7", "--pause", "40"};
        const QByteArray answer = printed_answer(args);
        Sim sim;
        QVERIFY(sim.start(args));
        sim.send(frame);
        Received r = sim.receive(answer.size());
        QCOMPARE(r.bytes, answer);
        // A slow reader may take several pieces at once, never part of one.
        QVERIFY(r.chunk_ends.size() > 1);
        // A read may end at 7 or 21, but at 10 only if the answer is 10 bytes long.
        for (int end : r.chunk_ends)
            QVERIFY2(end % 7 == 0 || end == answer.size(), qPrintable(QString::number(end)));
    }

    void slowReaderLosesNothing()
    {
        const QStringList args{"--records", "20000"};
        const QByteArray answer = printed_answer(args);
        QVERIFY(answer.size() > 300000);  // far more than a pty holds
        QTemporaryDir dir;
        const QString lf_times = dir.filePath("lf.times");
        Sim sim;
        QVERIFY(sim.start(args + QStringList{"--lf-times", lf_times}));
        sim.send(frame);
        // Nothing is read for half a second, so the pty fills up and the simulator has to keep the
        // rest until there is room.
        QTest::qWait(500);
        QCOMPARE(sim.receive(answer.size()).bytes, answer);

        // Written once the answer is out, which is just after its last byte.
        QTRY_COMPARE(read_file(lf_times).count('\n'), 20001);
        // The final LF leaves an empty last element, so the loop stops at index 20000, the last
        // real time.
        const QList<QByteArray> times = read_file(lf_times).split('\n');
        for (int i = 1; i < 20001; ++i)
            QVERIFY(times[i].toLongLong() >= times[i - 1].toLongLong());
    }

    void usageAndFailures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 2;
        QTest::newRow("not a number") << QStringList{"--records", "x"} << 2;
        QTest::newRow("piece 0") << QStringList{"--piece", "0"} << 2;
        QTest::newRow("file with crlf") << QStringList{"--file", "f", "--crlf"} << 2;
        QTest::newRow("bad bytes without hex") << QStringList{"--bad-bytes", "2"} << 2;
        QTest::newRow("stray argument") << QStringList{"now"} << 2;
        QTest::newRow("bad bytes past the answer") << QStringList{"--records", "1", "--bad-bytes", "3:80"} << 1;
        QTest::newRow("missing file") << QStringList{"--file", "/nonexistent/answer"} << 1;
        QTest::newRow("title outside GB2312") << QStringList{"--title", "€"} << 1;
    }

    void usageAndFailures()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QProcess p;
        // --print-answer makes the simulator exit even if it wrongly accepts the arguments, where
        // it would otherwise wait on its pty.
        p.start(beside_test(INSTRUMENT_SIM), args + QStringList{"--print-answer"});
        QVERIFY(p.waitForFinished(5000));
        QCOMPARE(p.exitCode(), status);
        // Output before a failure could pass for an answer in printed_answer(), which does not
        // look at the status.
        QVERIFY(p.readAllStandardOutput().isEmpty());
        QVERIFY(p.readAllStandardError().startsWith("instrument-sim: "));
    }
};

QTEST_GUILESS_MAIN(InstrumentSimTest)
#include "test_instrument_sim.moc"
