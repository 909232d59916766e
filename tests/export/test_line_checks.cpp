// The checks of a text's lines, one table of texts and the flags their lines
// get, each held against what Save itself makes of the same text: a line that
// stops Save is where Save stops, a line that gives no row is an empty row.
#include "export/line_checks.h"
#include "export/sheet_format.h"
#include "export/sheet_rows.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTest>

#include <set>
#include <sstream>

namespace {

// "line:flag" for each flag, lines counted from 1 as the text area shows
// them; a repeated number names its first line: "5:repeats 2".
QString flags_of(const QString &text)
{
    // Each fault bit that is set adds its own entry, so one line can give several, in the order of
    // the tests below: a line that both stops Save and holds undecodable bytes shows as
    // "2:stops-save 2:undecodable". A text without faults gives an empty string.
    QStringList shown;
    for (const flagged_line &flagged : check_text(text)) {
        const unsigned faults = flagged.check.faults;
        // check_text() counts lines from 0, in line and in first_with_number alike, hence the + 1
        // for both.
        const QString at = QString::number(flagged.line + 1) + ':';
        if (faults & record_as_title)
            shown << at + "record-as-title";
        if (faults & stops_save)
            shown << at + "stops-save";
        if (faults & gives_no_row)
            shown << at + "no-row";
        if (faults & undecodable)
            shown << at + "undecodable";
        if (faults & repeated_number)
            shown << at + "repeats " + QString::number(flagged.first_with_number + 1);
    }
    return shown.join(' ');
}

// No newline follows the last line, so "h\n" + lines(5, "1,2,3") is a text of exactly six lines.
QString lines(int count, const QString &line) { return QStringList(count, line).join('\n'); }

} // namespace

// flags() runs once for each row of flags_data() and checks which faults are found; reasons()
// checks the wording a user gets for them.
class test_line_checks : public QObject {
    Q_OBJECT
private slots:
    void flags_data();
    void flags();
    void reasons();
};

// The expected column is in the notation of flags_of(); an empty one means that no line may be
// flagged.
void test_line_checks::flags_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("clean download, CR LF ends") << "No.,H(m),D(m)\r\n1,12.345,20.5\r\n2,-0.5,1.25e2\r\n" << "";
    QTest::newRow("only a title") << "Title" << "";
    QTest::newRow("only a title of three fields") << "a,b,c\r" << "";
    QTest::newRow("empty text") << "" << "";
    QTest::newRow("blank lines and white space pass") << "h\n\n   \n\r\n1,2,3" << "";
    // 1e-400 is too small for a double but still reads, as zero; 1e999 in a later row is too large
    // and stops Save.
    QTest::newRow("what Save accepts passes: full-width digits, blanks, exponents")
        << QString::fromUtf8("编号,高度,距离\n１,\u3000２.５,3\u3000\n2, -0.5 ,1.25e2\n+3,5.,.5\n4,1e-400,0") << "";
    QTest::newRow("trailing comma: Save stops at the empty distance") << "h\n1,2.5," << "2:stops-save";
    QTest::newRow("record number with a point") << "h\n1,2,3\n1.0,2,3" << "3:stops-save";
    QTest::newRow("height with a unit") << "h\n1,2m,3" << "2:stops-save";
    QTest::newRow("distance out of range") << "h\n1,2,1e999" << "2:stops-save";
    QTest::newRow("every line that stops Save is flagged, not only the first")
        << "h\nx,1,2\n2,3,4\n3,y,5" << "2:stops-save 4:stops-save";
    QTest::newRow("two and four fields give no row")
        << "h\n1,2\n3,4,5,6\n7,8,9" << "2:no-row 3:no-row";
    QTest::newRow("a lone word gives no row") << "h\nDevice not connected" << "2:no-row";
    QTest::newRow("bytes that are not GB2312")
        << QString::fromUtf8("h\n1,2\uFFFD,3\n2,3,4 \uFFFD,") << "2:stops-save 2:undecodable 3:no-row 3:undecodable";
    QTest::newRow("undecodable title is not flagged") << QString::fromUtf8("编\uFFFD,b,c\n1,2,3") << "";
    QTest::newRow("repeated record numbers name the first line")
        << "h\n1,2,3\n2,2,3\n1,5,6\n01,7,8\n+2,0,0" << "4:repeats 2 5:repeats 2 6:repeats 3";
    QTest::newRow("a number in a line that stops Save counts for no record")
        << "h\n1,x,3\n1,2,3" << "2:stops-save";
    QTest::newRow("numbers -0 and 0 are the same record") << "h\n-0,1,1\n0,1,1" << "3:repeats 2";
    QTest::newRow("no title line: the first record becomes the titles")
        << "1,2,3\n2,3,4\n1,5,6" << "1:record-as-title";
    QTest::newRow("first line of three fields that do not all read is a title") << "1,2,x\n1,2,3" << "";
    // A cell holds at most 32,767 characters; this row is one past the limit and the next one
    // exactly at it.
    QTest::newRow("title longer than a cell stops Save") << "a," + QString(32768, 'x') + ",c\n1,2,3" << "1:stops-save";
    QTest::newRow("title just fits") << "a," + QString(32767, 'x') + ",c\n1,2,3" << "";
    QTest::newRow("lines of 100,000 characters")
        << "h\n1,2," + QString(100000, ' ') + "3\n" + QString(100000, ',') + "\n" + QString(100000, '7') + ",1,2"
        << "3:no-row 4:stops-save";
    QTest::newRow("every line flagged") << "h\n" + lines(5, "1,2,3") << "3:repeats 2 4:repeats 2 5:repeats 2 6:repeats 2";
}

// A row passes only when two comparisons hold: the flags against the table, and the flags against
// the result of rows_from_text() for the same text. A change to the rules of one side alone
// therefore fails here.
void test_line_checks::flags()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(flags_of(text), expected);

    // Save of the same text: it stops at the first line flagged so, or
    // writes a record for every line after the title that is not blank and
    // not flagged as giving no row.
    if (text.isEmpty())
        return;
    std::ostringstream echo;
    const auto saved = rows_from_text(text, echo, no_row_limit, false);
    const std::vector<flagged_line> flagged = check_text(text);
    // This is the first in the order check_text() returns, so the comparison with Save's stopping
    // place also relies on the flagged lines coming in text order.
    const auto first_stop = std::find_if(flagged.begin(), flagged.end(),
                                         [](const flagged_line &f) { return f.check.faults & stops_save; });
    // The result holds either a failure or the rows; get_if gives null when it holds the rows.
    if (const auto *refused = std::get_if<save_failure>(&saved)) {
        // This has to come before first_stop is read: if Save refuses a text without a flagged
        // line, the iterator is end(), and the failed check leaves the function.
        QVERIFY2(first_stop != flagged.end(), qPrintable(refused->english));
        if (first_stop->line > 0)
            QVERIFY2(refused->english.startsWith(QStringLiteral("Line %1:").arg(first_stop->line + 1)),
                     qPrintable(refused->english));
        else
            QVERIFY(refused->english.startsWith(QStringLiteral("The title")));
        // A refused text has no rows, and std::get below would throw.
        return;
    }
    // The other direction: once Save has accepted the text, no line may be flagged as stopping it.
    QVERIFY(first_stop == flagged.end());
    const sheet_rows &rows = std::get<sheet_rows>(saved);
    std::set<int> no_row;
    for (const flagged_line &f : flagged)
        if (f.check.faults & gives_no_row)
            no_row.insert(f.line);
    QCOMPARE(rows.lines_without_row, qsizetype(no_row.size()));
    // Splitting at '\n' alone leaves the CR of a CR LF end on the line, so blank_line() has to
    // take a lone CR as blank.
    const QStringList text_lines = text.split('\n');
    const std::set<int> recorded(rows.record_rows.begin(), rows.record_rows.end());
    // Indexes count from 0 here as in flagged_line::line and record_rows, and start at 1 to pass
    // over the title. count() on a set is 0 or 1, so the comparison finds a missing record as well
    // as an unexpected one.
    for (int line = 1; line < text_lines.size(); ++line) {
        const bool expect_record = !no_row.count(line) && !blank_line(text_lines[line]);
        QVERIFY2(recorded.count(line) == (expect_record ? 1u : 0u), qPrintable(QString::number(line + 1)));
    }
    // A first line that is a record is in the header row, not among the records.
    QVERIFY(!recorded.count(0));
}

void test_line_checks::reasons()
{
    const auto reasons_of = [](const QString &text) {
        QStringList all;
        for (const flagged_line &f : check_text(text))
            all << QString::number(f.line + 1) + ": " + fault_reasons(f.check, f.first_with_number);
        return all;
    };
    QCOMPARE(reasons_of("1,2,3\n1,x,3\nx,1,2\n5,6,y\n1,2\n007,1,1\n7,1,1"),
             QStringList({"1: A record in the title line: the text has no title line, so this record would "
                          "become the column titles",
                          "2: Save stops here: the height does not read as a number",
                          "3: Save stops here: the record number does not read as a whole number",
                          "4: Save stops here: the distance does not read as a number", "5: Gives no row: 2 fields, "
                          "where a record has 3",
                          "7: Record number 7 again: line 6 has it too"}));
    // Two faults of one line come as one string with a newline between the reasons, so the line
    // number stands only before the first.
    QCOMPARE(reasons_of(QString::fromUtf8("h\n1,2\uFFFD")),
             QStringList(QString::fromUtf8("2: Gives no row: 2 fields, where a record has 3\n"
                                           "Holds bytes that are not GB2312 (shown as \uFFFD)")));
}

QTEST_APPLESS_MAIN(test_line_checks)
#include "test_line_checks.moc"
