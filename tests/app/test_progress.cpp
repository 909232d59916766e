// The progress line's text: counts grouped by thousands, bytes in the unit
// that keeps them short, the rate, and the time left when the whole is
// known, else the time taken.
#include "app/progress.h"

#include <QtTest>

// Checks progress_text() row by row: text_data() lays out lines, bytes, an optional total and the
// seconds passed, and text() feeds each row to the function and compares the whole string. The
// rows pin the rounding, the choice of unit, and when the time ends in "left". The optional type
// is declared to Qt's meta-type system here so that it can be a column and be fetched again.
Q_DECLARE_METATYPE(std::optional<qint64>)

class ProgressTest : public QObject {
    Q_OBJECT

private slots:
    void text_data()
    {
        QTest::addColumn<qint64>("lines");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<std::optional<qint64>>("total");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        // Holds no value: a row with it must end in the time taken, not in a time left.
        const std::optional<qint64> unknown;
        QTest::newRow("at the start") << qint64(0) << qint64(0) << unknown << 0.0 << "0 lines, 0 bytes, 0 bytes/s, 0:00";
        // With 0 seconds and 0 bytes there is no rate to reckon from, so the time taken stands
        // even though a total is known.
        QTest::newRow("no time yet, though a total") << qint64(0) << qint64(0) << std::optional<qint64>(1000) << 0.0
                                                     << "0 lines, 0 bytes, 0 bytes/s, 0:00";
        QTest::newRow("one of each") << qint64(1) << qint64(1) << unknown << 1.0 << "1 line, 1 byte, 1 byte/s, 0:01";
        // 999 / 2 is 499.5, shown as 499: a rate in plain bytes is cut, not rounded up.
        QTest::newRow("below a kilobyte") << qint64(12) << qint64(999) << unknown << 2.0
                                          << "12 lines, 999 bytes, 499 bytes/s, 0:02";
        QTest::newRow("kilobytes") << qint64(1234) << qint64(54180) << unknown << 5.0
                                   << "1,234 lines, 54.2 kB, 10.8 kB/s, 0:05";
        // 650,160 bytes in 60 s is 10,836 a second; the other 650,160 take 60 s more.
        QTest::newRow("the time left") << qint64(32768) << qint64(650160) << std::optional<qint64>(1300320) << 60.0
                                       << "32,768 lines, 650.2 kB, 10.8 kB/s, 1:00 left";
        QTest::newRow("megabytes, rounded to the second") << qint64(65536) << qint64(1300320)
                                                          << std::optional<qint64>(2600640) << 119.4
                                                          << "65,536 lines, 1.3 MB, 10.9 kB/s, 1:59 left";
        QTest::newRow("all there") << qint64(10) << qint64(2000) << std::optional<qint64>(2000) << 1.0
                                   << "10 lines, 2.0 kB, 2.0 kB/s, 0:00 left";
        // 500 bytes beyond the total must give 0:00, not a negative time.
        QTest::newRow("more than the total") << qint64(10) << qint64(2500) << std::optional<qint64>(2000) << 1.0
                                             << "10 lines, 2.5 kB, 2.5 kB/s, 0:00 left";
        QTest::newRow("an hour and more") << qint64(1000000) << qint64(40000000) << unknown << 3725.0
                                          << "1,000,000 lines, 40.0 MB, 10.7 kB/s, 1:02:05";
        // 40,000,000 bytes remain at 1,000 a second: 40,000 s, which is 11 h, 6 min and 40 s.
        QTest::newRow("hours left") << qint64(1) << qint64(1000) << std::optional<qint64>(40001000) << 1.0
                                    << "1 line, 1.0 kB, 1.0 kB/s, 11:06:40 left";
    }

    void text()
    {
        QFETCH(qint64, lines);
        QFETCH(qint64, bytes);
        QFETCH(std::optional<qint64>, total);
        QFETCH(double, seconds);
        QTEST(progress_text({lines, bytes, total, seconds}), "text");
    }
};

QTEST_GUILESS_MAIN(ProgressTest)
#include "test_progress.moc"
