// How Save turns text into cells and echoes: the worked example, the edge
// cases of lines, fields and limits, and the failures, all in memory.
#include "cells_shown.h"
#include "export/format_xls.h"
#include "export/sheet_format.h"

#include <QTest>

#include <sstream>

namespace {

// Expected cells whenever the first line does not split into three titles. Each entry reads
// row,column=value/style: text stands in quotes, numbers bare, and in these cases s1 goes with
// titles and record numbers, s2 with heights and distances.
const QString default_header = QStringLiteral("0,0='Number'/s1 0,1='Height(m)'/s1 0,2='Distance(m)'/s1");

// The cells, or "failed: " and the reason.
QString outcome_of(const QString &text, std::string *echoes = nullptr)
{
    std::ostringstream out;
    const auto result = rows_from_text(text, out, format_xls.row_limit, format_xls.writes_numbers);
    // Copied before the result is looked at, so a text that fails still hands over what was
    // echoed; the case "echoes before the failing line" depends on it.
    if (echoes)
        *echoes = out.str();
    if (const auto *failure = std::get_if<save_failure>(&result))
        return "failed: " + failure->english;
    const sheet_rows &rows = std::get<sheet_rows>(result);
    return shown_cells(xls_titles_book(rows), xls_record_rows(rows));
}

// Joins without a line feed at the end: lines(3, "") is two line feeds, three empty lines. Callers
// add the "\n" before whatever follows.
QString lines(int count, const QString &line) { return QStringList(count, line).join('\n'); }

} // namespace

// Qt Test pairs slots by name: a slot ending in _data fills the table, and its partner runs once
// per row. Renaming one of a pair without the other breaks the link.
class test_save_rules : public QObject {
    Q_OBJECT
private slots:
    void worked_example();
    void texts_data();
    void texts();
    void echoes_data();
    void echoes();
    void csv_numbers_as_typed_data();
    void csv_numbers_as_typed();
    void format_by_extension_data();
    void format_by_extension();
    void row_limit_of_each_format();
};

void test_save_rules::worked_example()
{
    // Rows are numbered from the text's lines, so the records land on rows 1, 3 and 5: the blank
    // line and "3,4.0", which has two fields, each leave their row empty. The blank before D(m)
    // stays in the title, while the blanks around -0.5 go, and 1.25e2 is stored as 125.
    const QString text = QStringLiteral("No.,H(m), D(m)\n1,12.345,20.5\n\n2, -0.5 ,1.25e2\n3,4.0\n4,1.5,2.5\r\n");
    std::string echoes;
    QCOMPARE(outcome_of(text, &echoes),
             QStringLiteral("0,0='No.'/s1 0,1='H(m)'/s1 0,2=' D(m)'/s1 "
                            "1,0=1/s1 1,1=12.345/s2 1,2=20.5/s2 "
                            "3,0=2/s1 3,1=-0.5/s2 3,2=125/s2 "
                            "5,0=4/s1 5,1=1.5/s2 5,2=2.5/s2"));
    // The echo has three parts: the text as it came, the first line's fields, and the remaining
    // lines as a list. The final '' is the empty piece after the last line feed.
    QCOMPARE(QString::fromStdString(echoes),
             text + "\n" +
                 "['No.', 'H(m)', ' D(m)']\n"
                 "['1,12.345,20.5', '', '2, -0.5 ,1.25e2', '3,4.0', '4,1.5,2.5\\r', '']\n");

    QCOMPARE(outcome_of(QStringLiteral("No.,H(m), D(m)\n1,12.345,20.5\n\n2,-0.5,x\n")),
             QStringLiteral("failed: Line 4: the distance \"x\" does not read as a number."));
}

void test_save_rules::texts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const QString header = default_header + ' ';
    QTest::newRow("title line without three fields") << "Device not connected" << default_header;
    QTest::newRow("numeric title line stays text, not a record")
        << "1,2,3\n4,5,6" << "0,0='1'/s1 0,1='2'/s1 0,2='3'/s1 1,0=4/s1 1,1=5/s2 1,2=6/s2";
    QTest::newRow("empty title field") << "a,,c" << "0,0='a'/s1 0,1=''/s1 0,2='c'/s1";
    QTest::newRow("one line") << "x" << default_header;
    QTest::newRow("blank line keeps its row") << "h\n1,2,3\n\n4,5,6"
                                              << header + "1,0=1/s1 1,1=2/s2 1,2=3/s2 3,0=4/s1 3,1=5/s2 3,2=6/s2";
    QTest::newRow("two and four fields leave rows empty")
        << "h\n1,2\n3,4,5,6\n7,8,9" << header + "3,0=7/s1 3,1=8/s2 3,2=9/s2";
    QTest::newRow("trailing line feed") << "h\n1,2,3\n" << header + "1,0=1/s1 1,1=2/s2 1,2=3/s2";
    // The title line's own CR leaves the third title; any other CR stays.
    const QString titles_abc = QStringLiteral("0,0='a'/s1 0,1='b'/s1 0,2='c'/s1 ");
    QTest::newRow("title line ended by LF") << "a,b,c\n1,2.5,3\n" << titles_abc + "1,0=1/s1 1,1=2.5/s2 1,2=3/s2";
    QTest::newRow("Windows line ends: the same header")
        << "a,b,c\r\n1,2.5,3\r\n" << titles_abc + "1,0=1/s1 1,1=2.5/s2 1,2=3/s2";
    QTest::newRow("one title line ending in CR") << "a,b,c\r" << titles_abc.trimmed();
    // Only one CR comes off the end of the title line: c\r\r becomes c\r, and the CRs beside the
    // inner commas stay.
    QTest::newRow("CRs inside titles and a second one at the end")
        << "a\r,\rb,c\r\r\n" << "0,0='a\\r'/s1 0,1='\\rb'/s1 0,2='c\\r'/s1";
    QTest::newRow("CR after two fields makes no third") << "a,b\r\n1,2,3" << header + "1,0=1/s1 1,1=2/s2 1,2=3/s2";
    QTest::newRow("blanks around record fields") << "h\n2, -0.5 ,1.25e2" << header + "1,0=2/s1 1,1=-0.5/s2 1,2=125/s2";
    QTest::newRow("Chinese title, full-width digits and spaces")
        << QString::fromUtf8("编号,高度(米),距离(米)\n１,\u3000２.５,3\u3000")
        << QString::fromUtf8("0,0='编号'/s1 0,1='高度(米)'/s1 0,2='距离(米)'/s1 1,0=1/s1 1,1=2.5/s2 1,2=3/s2");
    // Where plain numbers stop being plain, the line is read field by field.
    QTest::newRow("16 digits and a five-digit exponent")
        << "h\n1234567890123456,2,3e00002" << header + "1,0=1234567890123456/s1 1,1=2/s2 1,2=300/s2";
    // The CR counts as a blank at the end of the third field, which reads as 3; the next line
    // shows that reading goes on normally.
    QTest::newRow("CR at the end of a line of plain numbers")
        << "h\n1,2.5,3\r\n4,5,6" << header + "1,0=1/s1 1,1=2.5/s2 1,2=3/s2 2,0=4/s1 2,1=5/s2 2,2=6/s2";
    QTest::newRow("four plain fields give no row") << "h\n1,2,3,4\n5,6,7" << header + "2,0=5/s1 2,1=6/s2 2,2=7/s2";
    QTest::newRow("record at the last row, then lines without three fields")
        << "h\n" + lines(65534, "") + "\n9,8,7\n\nx\n\n" << header + "65535,0=9/s1 65535,1=8/s2 65535,2=7/s2";

    // The comma makes a third, empty field, so this is a record with a bad distance; "1,2.5"
    // without it would just leave the row empty.
    QTest::newRow("trailing comma after the height")
        << "h\n1,2.5," << "failed: Line 2: the distance \"\" does not read as a number.";
    QTest::newRow("record number with a point")
        << "h\n1,2,3\n1.0,2,3" << "failed: Line 3: the record number \"1.0\" does not read as a whole number.";
    QTest::newRow("first bad field of the line is named")
        << "h\nz,x,y" << "failed: Line 2: the record number \"z\" does not read as a whole number.";
    QTest::newRow("sign alone before a comma")
        << "h\n1,2,3\n-,2,3" << "failed: Line 3: the record number \"-\" does not read as a whole number.";
    QTest::newRow("distance with an exponent but no digits")
        << "h\n1,2,3e" << "failed: Line 2: the distance \"3e\" does not read as a number.";
    QTest::newRow("height with a unit") << "h\n1,2m,y" << "failed: Line 2: the height \"2m\" does not read as a number.";
    QTest::newRow("record beyond the last row")
        << "h\n" + lines(65535, "") + "\n1,2,3" << "failed: Line 65,537 is a record, but a worksheet has only 65,536 rows.";
    // Fields are read before the row limit is checked, so the bad number is reported instead of
    // the full sheet.
    QTest::newRow("bad field beyond the last row is a bad field")
        << "h\n" + lines(65535, "") + "\nq,2,3"
        << "failed: Line 65,537: the record number \"q\" does not read as a whole number.";
    QTest::newRow("title of 32,768 characters")
        << "a," + QString(32768, 'x') + ",c"
        << "failed: The title \"" + QString(40, 'x') + QChar(0x2026) + "\" has 32,768 characters; a cell holds at most 32,767.";
}

void test_save_rules::texts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(outcome_of(text), expected);
}

void test_save_rules::echoes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("one line: remaining lines are the empty list") << "a,b,c" << "a,b,c\n['a', 'b', 'c']\n[]\n";
    QTest::newRow("empty first line") << "\n1,2,3" << "\n1,2,3\n['']\n['1,2,3']\n";
    // The first line is echoed with its CR, although the cells made from such a line drop it.
    QTest::newRow("escapes inside the quotes")
        << "C:\\data,it's,\ttab\r\n" << "C:\\data,it's,\ttab\r\n\n['C:\\\\data', 'it\\'s', '\\ttab\\r']\n['']\n";
    QTest::newRow("UTF-8 on the way out") << QString::fromUtf8("编号\n高度") << QString::fromUtf8("编号\n高度\n['编号']\n['高度']\n");
    QTest::newRow("echoes before the failing line")
        << "t\n1,x,2" << "t\n1,x,2\n['t']\n['1,x,2']\n";
    // The two halves of U+1F600. In the next case a comma parts them, so each half is echoed as a
    // question mark.
    const QChar high(0xD83D), low(0xDE00);
    QTest::newRow("a surrogate without its partner is a question mark")
        << QString("a") + high + "," + low + "b\n" + QChar(0xDBFF)
        << QStringLiteral("a?,?b\n?\n['a?', '?b']\n['?']\n");
    // Pairs at every offset, in lines longer than any piece of the echo.
    QString long_line;
    // Each round adds 0 to 6 letters, then a pair and two other characters: 4 to 10 code units, so
    // the pairs fall at shifting offsets.
    for (int i = 0; long_line.size() < 150000; ++i)
        long_line += QString(i % 7, u'x') + high + low + QString::fromUtf8("é中");
    QTest::newRow("long lines keep their pairs whole")
        << "t\n" + long_line + "\n" + long_line << "t\n" + long_line + "\n" + long_line + "\n['t']\n['" + long_line + "', '" + long_line + "']\n";
    // Lines are echoed eight code units at a time: each escape and each
    // character beyond ASCII at every offset of lines either side of one and
    // two such steps.
    const struct {
        QString character;
        QString echoed;
    } specials[] = {{"\\", "\\\\"}, {"'", "\\'"},       {"\t", "\\t"},  {"\r", "\\r"},
                    {"\x01", "\\x01"}, {"\x7f", "\\x7f"}, {"\u00e9", "\u00e9"}, {QString(high) + low, QString(high) + low}};
    // listed grows alongside text, holding the expected echo of each line. No line has a comma, so
    // none is taken as a record.
    QString text = "t\n", listed;
    for (const auto &special : specials) {
        for (int length = 1; length <= 18; ++length) {
            // For length 3 the special stands at 0, 1 and 2: \.., 7\. and 77\. for the backslash.
            // A surrogate pair takes two code units, making its line one longer than length.
            for (int at = 0; at < length; ++at) {
                const QString before(at, u'7'), after(length - at - 1, u'.');
                text += before + special.character + after + '\n';
                listed += "'" + before + special.echoed + after + "', ";
            }
        }
    }
    QTest::newRow("escapes and characters beyond ASCII at every offset")
        << text << text + "\n['t']\n[" + listed + "'']\n";
}

void test_save_rules::echoes()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    std::string echoes;
    outcome_of(text, &echoes);
    QCOMPARE(QString::fromStdString(echoes), expected);
}

void test_save_rules::csv_numbers_as_typed_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QByteArray>("written");

    // A record's line of printable ASCII is copied whole, eight code units
    // at a time; anything else in it, wherever it falls against those steps,
    // is taken field by field.
    for (int digits = 1; digits <= 18; ++digits) {
        const QString number(digits, u'4');
        const QByteArray ascii(digits, '4');
        // U+FF14 is the full-width 4. The file is expected to hold ASCII digits, so copying such a
        // line as it stands would give the wrong bytes.
        const QString full_width(digits, QChar(0xFF14));
        const struct {
            const char *name;
            QString line;
            QByteArray written;
        } cases[] = {
            {"plain", number + ",5,6.5", ascii + ",5,6.5"},
            {"CR LF line end", number + ",5,6.5\r", ascii + ",5,6.5"},
            {"blanks about a field", "2, " + number + "\t,6", "2," + ascii + ",6"},
            {"ideographic space at the end", "2,5," + number + QChar(0x3000), "2,5," + ascii},
            {"full-width digits", "2," + full_width + ",6", "2," + ascii + ",6"},
            {"two carriage returns", "2,5," + number + "\r\r", "2,5," + ascii},
        };
        for (const auto &c : cases)
            QTest::addRow("%s, %d digits", c.name, digits) << c.line << c.written;
    }
}

void test_save_rules::csv_numbers_as_typed()
{
    QFETCH(QString, line);
    // The x line has too few fields and adds no line to the file, so the two records are expected
    // one right after the other.
    QFETCH(QByteArray, written);
    // The line twice, the second ending the text without a line feed.
    const QString text = "a,b,c\n" + line + "\nx\n" + line;
    std::ostringstream echoes;
    const auto result = rows_from_text(text, echoes, format_csv.row_limit, format_csv.writes_numbers);
    if (const auto *refused = std::get_if<save_failure>(&result))
        QFAIL(qPrintable(refused->english));
    const auto *rows = std::get_if<sheet_rows>(&result);
    QByteArray file;
    QString reason;
    QVERIFY(format_csv.write(*rows, [&file](std::string_view bytes) {
        file.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
        return true;
    }, reason));
    // The literal is split after the byte order mark because a hex escape takes every hex digit
    // that follows it, and the a of the titles is one.
    QCOMPARE(file, "\xEF\xBB\xBF" "a,b,c\r\n" + written + "\r\n" + written + "\r\n");
}

void test_save_rules::format_by_extension_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("format");

    QTest::newRow(".xls") << "/d/records.xls" << "xls";
    QTest::newRow(".xlsx") << "/d/records.xlsx" << "xlsx";
    QTest::newRow(".csv") << "/d/records.csv" << "csv";
    QTest::newRow("case does not matter") << "C:/d/RECORDS.XlSx" << "xlsx";
    QTest::newRow("upper-case CSV") << "/d/r.CSV" << "csv";
    QTest::newRow("no extension") << "/d/records" << "xls";
    QTest::newRow("other extension") << "/d/records.txt" << "xls";
    QTest::newRow("only the last extension counts") << "/d/records.csv.xls" << "xls";
    QTest::newRow("a folder's extension does not count") << "/d.csv/records" << "xls";
}

void test_save_rules::format_by_extension()
{
    QFETCH(QString, path);
    QFETCH(QString, format);
    const sheet_format &chosen = format_for(path);
    // Compared by address: format_for returns a reference to the chosen format object itself, not
    // a copy.
    QCOMPARE(QString(&chosen == &format_xlsx ? "xlsx" : &chosen == &format_csv ? "csv" : "xls"), format);
}

// A record on the row after the last is refused, with the format's own count.
void test_save_rules::row_limit_of_each_format()
{
    const auto last_row_and_next = [](int rows) {
        return "h\n" + QString(rows - 2, u'\n') + "1,2,3\n4,5,6";
    };
    std::ostringstream out;
    const auto xlsx = rows_from_text(last_row_and_next(1048576), out, format_xlsx.row_limit, format_xlsx.writes_numbers);
    QCOMPARE(std::get<save_failure>(xlsx).english,
             QStringLiteral("Line 1,048,577 is a record, but a worksheet has only 1,048,576 rows."));
    const auto csv = rows_from_text(last_row_and_next(1048576), out, format_csv.row_limit, format_csv.writes_numbers);
    QCOMPARE(std::get<sheet_rows>(csv).record_rows.size(), std::size_t(2));
    QCOMPARE(std::get<sheet_rows>(csv).record_rows[1], 1048576);
}

QTEST_APPLESS_MAIN(test_save_rules)
#include "test_save_rules.moc"
