// A download's receipt: its counts and numbers by Save's rules, case by
// case; the kept bytes' fingerprint; the tooltip; the log's line, appended
// and read back to find an instrument's previous download, a download filed
// again or cut off included.
#include "app/download_receipt.h"
#include "app/receipt_log.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using ranges = std::vector<number_range>;
// QTest stores column values in QVariant, so the list type must be known to Qt's meta-type system
// before addColumn and QFETCH can use it. The macro specialises a Qt template and so must stay
// outside the anonymous namespace.
Q_DECLARE_METATYPE(ranges)

// A line of the log: a receipt of `kept`, `n`th of that download, cut off or not.
struct logged_receipt {
    // Pointers to string literals in the data rows; nothing here owns or frees them.
    const char *serial, *kept;
    // The defaults let a row name just serial and file, as in {"A1", "1.txt"}.
    bool cut_off = false;
    int n = 1;
};
using log_lines = std::vector<logged_receipt>;
Q_DECLARE_METATYPE(log_lines)

namespace {

// Ends in a newline because the first line of a text is dropped as the title; what a row adds
// after it starts on line two.
const QString title = QStringLiteral("点号,高度,距离\n");

// Replaces any existing content but makes no folders, so the parent must exist. The file is
// closed, and its bytes flushed, when the function returns. A failed QVERIFY leaves just this
// helper; the calling test runs on.
void write_file(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Sets what finding a previous download depends on; counts, cut_off and receipt_number keep their
// defaults.
download_receipt logged(const QString &serial, const QString &kept, const QDateTime &at)
{
    download_receipt receipt;
    receipt.serial = serial;
    receipt.kept_file = kept;
    receipt.read_at = at;
    return receipt;
}

// A fixed offset, not a zone: the Windows build's Qt has no time zones.
const QDateTime two_jan(QDate(2026, 1, 2), QTime(14, 2, 33), Qt::OffsetFromUTC, 3600);

} // namespace

// Qt Test runs each private slot as a test, and one with a _data partner once per row. The
// temporary folder is shared by all of them, so a test must pick file names that no other test
// relies on being absent.
class DownloadReceiptTest : public QObject {
    Q_OBJECT
    QTemporaryDir folder;

private slots:
    // Values are matched to columns by position and exact type: a bare 3 would be an int and not
    // fit a qsizetype column, hence the casts and the typed empty lists.
    void of_text_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("records");
        QTest::addColumn<QString>("first_last");
        QTest::addColumn<ranges>("missing");
        QTest::addColumn<ranges>("repeated");
        QTest::addColumn<qsizetype>("stopping_save");
        QTest::addColumn<qsizetype>("without_row");
        QTest::newRow("no gaps") << title + "1,1.0,2.0\n2,1.1,2.1\n3,1.2,2.2\n" << qsizetype(3) << "1 3" << ranges{}
                                 << ranges{} << qsizetype(0) << qsizetype(0);
        // 1 to 4, 10, 11 and 13 are present, leaving 5 to 9 and 12; a lone number is a range whose
        // two ends are equal.
        QTest::newRow("gaps, as ranges")
            << title + "1,1,1\n2,1,1\n3,1,1\n4,1,1\n10,1,1\n11,1,1\n13,1,1\n" << qsizetype(7) << "1 13"
            << ranges{{5, 9}, {12, 12}} << ranges{} << qsizetype(0) << qsizetype(0);
        // Nothing is missing, since 7, 8 and 9 are all there: gaps are judged by value, while
        // first and last follow line order.
        QTest::newRow("out of order: first and last as they come")
            << title + "9,1,1\n7,1,1\n8,1,1\n" << qsizetype(3) << "9 8" << ranges{} << ranges{} << qsizetype(0)
            << qsizetype(0);
        // "002" counts as 2 and " 3 " as 3. So 1, 2 and 3 each come more than once and join into
        // one range, and all seven lines still count as records.
        QTest::newRow("repeats, as Save reads numbers")
            << title + "1,1,1\n2,1,1\n3,1,1\n002,1,1\n3,1,1\n 3 ,1,1\n1,1,1\n" << qsizetype(7) << "1 1" << ranges{}
            << ranges{{1, 3}} << qsizetype(0) << qsizetype(0);
        // Just 1 and 3 count, so 2 alone is missing; the 4, 5 and 6 that begin refused lines do
        // not widen the span. The last two counts add up to four, the number of refused lines that
        // are not blank.
        QTest::newRow("unreadable and odd lines are no records")
            << title + "1,1,1\nx,1,1\n4,1,y\n5,1\n\n  \n6,1,1,\n3,1,1\n" << qsizetype(2) << "1 3" << ranges{{2, 2}}
            << ranges{} << qsizetype(2) << qsizetype(2);
        QTest::newRow("carriage returns and full-width digits")
            << "No,H,D\r\n１,1,1\r\n3,1,1\r\n" << qsizetype(2) << "1 3" << ranges{{2, 2}} << ranges{} << qsizetype(0)
            << qsizetype(0);
        QTest::newRow("negative numbers") << title + "-2,1,1\n1,1,1\n" << qsizetype(2) << "-2 1" << ranges{{-1, 0}}
                                          << ranges{} << qsizetype(0) << qsizetype(0);
        // The first line is dropped whatever it holds, so counting starts at 2 and the 1 is not
        // reported missing.
        QTest::newRow("a record in the title line is the title")
            << "1,1,1\n2,1,1\n" << qsizetype(1) << "2 2" << ranges{} << ranges{} << qsizetype(0) << qsizetype(0);
        QTest::newRow("title only") << title << qsizetype(0) << "" << ranges{} << ranges{} << qsizetype(0) << qsizetype(0);
        QTest::newRow("empty") << "" << qsizetype(0) << "" << ranges{} << ranges{} << qsizetype(0) << qsizetype(0);
    }

    void of_text()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, records);
        QFETCH(QString, first_last);
        QFETCH(ranges, missing);
        QFETCH(ranges, repeated);
        QFETCH(qsizetype, stopping_save);
        QFETCH(qsizetype, without_row);
        const download_receipt receipt = receipt_of_text(text);
        QCOMPARE(receipt.records, records);
        // first and last are set together or not at all, so testing first is enough before reading
        // both. A null QString compares equal to the rows' "".
        QCOMPARE(receipt.first ? QString("%1 %2").arg(*receipt.first).arg(*receipt.last) : QString(), first_last);
        QCOMPARE(receipt.missing, missing);
        QCOMPARE(receipt.repeated, repeated);
        QCOMPARE(receipt.stopping_save, stopping_save);
        QCOMPARE(receipt.without_row, without_row);
        // Decoded text no longer has the original bytes, so the fingerprint is left empty here;
        // receipt_of_download fills it.
        QVERIFY(receipt.sha256.isEmpty());
    }

    void ranges_text()
    {
        QCOMPARE(number_ranges_text({}), QString());
        QCOMPARE(number_ranges_text({{5, 9}, {12, 12}, {1000, 1001}}), QString("5–9, 12, 1000–1001"));
    }

    void of_kept_bytes()
    {
        // GB2312 title, two records, a line of bytes that are not GB2312 and
        // an unfinished last line, as the window shows them.
        const QByteArray kept("\xb5\xe3\xba\xc5,H,D\r\n1,1.0,2.0\r\n3,1.5,2.5\r\n\xff\xff,1,2\r\n4,1");
        const download_receipt receipt = receipt_of_download(std::string_view(kept.data(), kept.size()));
        QCOMPARE(receipt.records, qsizetype(2));
        QCOMPARE(receipt.missing, (ranges{{2, 2}}));
        QCOMPARE(receipt.stopping_save, qsizetype(1));
        QCOMPARE(receipt.without_row, qsizetype(1));
        // sha256sum of the same bytes.
        QCOMPARE(receipt.sha256.toHex(), QByteArray("836ecf4da36514ff481f572b1107eb124ef73be577287d0738835dc7fbe0ec66"));
    }

    void tooltip()
    {
        // With no gaps, repeats, odd lines, fingerprint or saved file, their lines are left out
        // instead of showing zero or nothing.
        download_receipt receipt = receipt_of_text(title + "1,1,1\n2,1,1\n");
        QCOMPARE(receipt_tooltip(receipt), QString("Records: 2\nFirst number 1, last 2"));
        receipt = receipt_of_text(title + "1,1,1\n5,1,1\n5,1,1\nx,1,1\n1,2\n");
        // As long as a real SHA-256, 32 bytes, and easy to expect: "01" 32 times in hex.
        receipt.sha256 = QByteArray(32, '\x01');
        receipt.saved_file = folder.filePath("day.xls");
        receipt.cut_off = true;
        QCOMPARE(receipt_tooltip(receipt),
                 "Cut off: the connection was lost before the download ended\n"
                 "Records: 3\nFirst number 1, last 5\nMissing numbers: 2–4\nRepeated numbers: 5\n"
                 "Lines that stop Save: 1\nLines that give no row: 1\nSHA-256 of the kept bytes: " +
                     QString("01").repeated(32) + "\nSaved as " +
                     QDir::toNativeSeparators(receipt.saved_file));
    }

    void log_line()
    {
        download_receipt receipt = receipt_of_text(title + "1,1,1\n4,1,1\n4,1,1\n");
        receipt.sha256 = QByteArray::fromHex("ab01");
        // The fixed offset makes the expected +01:00 the same on every machine, whatever its local
        // time.
        receipt.read_at = two_jan;
        receipt.serial = "3471A0B2";
        receipt.kept_file = "2026-01-02 14.02.33.txt";
        // Tabs part the log's fields and a backslash marks an escape, so both must come out
        // escaped for the line to be split correctly again.
        receipt.saved_file = "a\tb\\c.xls";
        // Unlike the tooltip, the log line also writes counts that are zero.
        QCOMPARE(receipt_log_line(receipt),
                 QString("at=2026-01-02T14:02:33+01:00\tserial=3471A0B2\tkept=2026-01-02 14.02.33.txt\t"
                         "records=3\tfirst=1\tlast=4\tmissing=2–3\trepeated=4\tstopping_save=0\t"
                         "no_row=0\tsha256=ab01\tsaved=a\\tb\\\\c.xls\tend=quiet\treceipt=1"));
        receipt.cut_off = true;
        receipt.receipt_number = 2;
        QVERIFY2(receipt_log_line(receipt).endsWith("\tend=cut off\treceipt=2"), qPrintable(receipt_log_line(receipt)));
    }

    void appended_and_found_again()
    {
        // The folder "made" does not exist yet; the first append has to create it, and write_file
        // below depends on that.
        const QString log = folder.filePath("made/receipts.log");
        const QString kept_folder = folder.filePath("made");
        QString reason;
        QVERIFY(receipt_log_append(log, logged("A1", "a first.txt", two_jan), reason));
        QVERIFY(receipt_log_append(log, logged("B7", "b.txt", two_jan.addSecs(60)), reason));
        // '=' is the log's own separator of key and value; a tab, which it
        // also escapes, is no character of a Windows file name.
        QVERIFY(receipt_log_append(log, logged("A1", "a=second.txt", two_jan.addSecs(120)), reason));
        // The newest line of A1, but its file is never written, so the search must go back to
        // "a=second.txt".
        QVERIFY(receipt_log_append(log, logged("A1", "a gone.txt", two_jan.addSecs(180)), reason));
        QVERIFY(receipt_log_append(log, logged("", "no serial.txt", two_jan.addSecs(240)), reason));
        for (const char *name : {"a first.txt", "b.txt", "a=second.txt", "no serial.txt"})
            write_file(kept_folder + '/' + name, "x");
        QFile read(log);
        QVERIFY(read.open(QIODevice::ReadOnly));
        QCOMPARE(read.readAll().count('\n'), 5);

        // The latest of A1 whose file is still there.
        const auto a1 = previous_kept_download(log, "A1", {});
        QVERIFY(a1);
        QCOMPARE(a1->path, kept_folder + "/a=second.txt");
        QCOMPARE(a1->read_at, two_jan.addSecs(120));
        QCOMPARE(previous_kept_download(log, "B7", {})->path, kept_folder + "/b.txt");
        QVERIFY(!previous_kept_download(log, "C3", {}));
        // A line with an empty serial was logged and its file exists, yet an empty serial must
        // match nothing: unknown instruments are not one instrument.
        QVERIFY(!previous_kept_download(log, "", {}));
        QVERIFY(!previous_kept_download(folder.filePath("none.log"), "A1", {}));
    }

    void previous_by_each_download_last_line_data()
    {
        QTest::addColumn<log_lines>("lines");     // oldest first; every kept file is there
        QTest::addColumn<QString>("current");     // the download being filed
        QTest::addColumn<QString>("previous");    // of A1; empty: none
        QTest::newRow("filed again: one download")
            << log_lines{{"A1", "1.txt"}, {"A1", "2.txt"}, {"A1", "2.txt", false, 2}} << "" << "2.txt";
        // The newest line of A1 is 2.txt itself and b.txt belongs to another serial, which leaves
        // 1.txt.
        QTest::newRow("the download being filed again is not its own previous")
            << log_lines{{"A1", "1.txt"}, {"B7", "b.txt"}, {"A1", "2.txt"}} << "2.txt" << "1.txt";
        QTest::newRow("nor is anything else when it is the only one")
            << log_lines{{"A1", "2.txt"}} << "2.txt" << "";
        QTest::newRow("a cut-off download is passed over")
            << log_lines{{"A1", "1.txt"}, {"A1", "2.txt", true}} << "3.txt" << "1.txt";
        // Both lines of 2.txt must drop out. Skipping just the cut-off line would fall back to its
        // earlier line and wrongly give 2.txt.
        QTest::newRow("cut off after it had ended once: the last line decides")
            << log_lines{{"A1", "1.txt"}, {"A1", "2.txt"}, {"A1", "2.txt", true, 2}} << "3.txt" << "1.txt";
    }

    void previous_by_each_download_last_line()
    {
        QFETCH(log_lines, lines);
        QFETCH(QString, current);
        QFETCH(QString, previous);
        // A fresh folder for each row: the rows reuse file names, and lines appended to a shared
        // log would pile up from row to row.
        QTemporaryDir kept_folder;
        const QString log = kept_folder.filePath("receipts.log");
        QString reason;
        int minutes = 0;
        for (const logged_receipt &line : lines) {
            // Each line is read one minute after the one before, so order in the log and order in
            // time agree.
            download_receipt receipt = logged(line.serial, line.kept, two_jan.addSecs(60 * minutes++));
            receipt.cut_off = line.cut_off;
            receipt.receipt_number = line.n;
            QVERIFY(receipt_log_append(log, receipt, reason));
            write_file(kept_folder.filePath(line.kept), "x");
        }
        const auto found = previous_kept_download(log, "A1", current);
        QCOMPARE(found ? QFileInfo(found->path).fileName() : QString(), previous);
    }

    void lines_of_another_program_skipped()
    {
        const QString log = folder.filePath("other.log");
        write_file(folder.filePath("k.txt"), "x");
        // Prose and a blank line are passed over, fields may come in another order, and the
        // unknown key "later" does no harm. The last line matches A1 but names no kept file, so it
        // must not hide the usable one above it.
        write_file(log, "a line typed by hand\n\nserial=A1\tkept=k.txt\tat=2026-01-02T14:02:33+01:00\tlater=1\nserial=A1\n");
        QCOMPARE(previous_kept_download(log, "A1", {})->path, folder.filePath("k.txt"));
    }

    void log_not_writable()
    {
        // A plain file stands where the log's folder should be, so the append fails without
        // relying on access rights, which differ by system and user.
        write_file(folder.filePath("a file"), "x");
        QString reason;
        QVERIFY(!receipt_log_append(folder.filePath("a file/receipts.log"), logged("A1", "k.txt", two_jan), reason));
        QVERIFY(!reason.isEmpty());
    }
};

// Runs without a GUI application object, so the test needs no display.
QTEST_GUILESS_MAIN(DownloadReceiptTest)
#include "test_download_receipt.moc"
