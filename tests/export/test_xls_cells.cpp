// The writer's cell store: what a later write does to an earlier one, and
// what the sheet cannot hold. What the file makes of the cells is checked by
// other readers (xls_readers_test.py).
#include "cells_shown.h"
#include "xls/xls_writer.h"

#include <QTest>

#include <cmath>
#include <limits>

namespace {

const xls_format centred{xls_halign::centre, xls_valign::centre};
// Differs from centred in the horizontal alignment alone. The expected strings show centred as s1
// and right as s2, even for a book that uses only right.
const xls_format right{xls_halign::right, xls_valign::centre};

} // namespace

class test_xls_cells : public QObject {
    Q_OBJECT
private slots:
    void later_write_replaces();
    void cells_kept_in_sheet_order();
    void refused_cells_data();
    void refused_cells();
    void limits_themselves_accepted();
};

// The second round changes each cell's content, and for two of them the kind as well. The format
// follows the later write: 0,0 goes from centred to right, 0,2 from right to centred, and 0,1
// stays centred.
void test_xls_cells::later_write_replaces()
{
    xls_workbook book{u"sheet1", {}, {}};
    QVERIFY(xls_write_text(book, 0, 0, u"Number", centred));
    QVERIFY(xls_write_text(book, 0, 1, u"Height(m)", centred));
    QVERIFY(xls_write_number(book, 0, 2, 1.5, right));
    QVERIFY(xls_write_text(book, 0, 0, u"No.", right));   // text over text
    QVERIFY(xls_write_number(book, 0, 1, 7, centred));    // number over text
    QVERIFY(xls_write_text(book, 0, 2, u"D(m)", centred)); // text over number
    QCOMPARE(shown_cells(book), QStringLiteral("0,0='No.'/s2 0,1=7/s1 0,2='D(m)'/s1"));
}

// Six writes in mixed order give five cells, sorted by row and then by column. The second write to
// 2,2 replaces 22 with 23 in place and adds no cell.
void test_xls_cells::cells_kept_in_sheet_order()
{
    xls_workbook book{u"sheet1", {}, {}};
    QVERIFY(xls_write_number(book, 5, 1, 51, right));
    QVERIFY(xls_write_number(book, 2, 2, 22, right));
    QVERIFY(xls_write_number(book, 5, 0, 50, right));
    QVERIFY(xls_write_number(book, 2, 0, 20, right));
    QVERIFY(xls_write_number(book, 9, 0, 90, right));
    QVERIFY(xls_write_number(book, 2, 2, 23, right));
    QCOMPARE(shown_cells(book), QStringLiteral("2,0=20/s2 2,2=23/s2 5,0=50/s2 5,1=51/s2 9,0=90/s2"));
}

void test_xls_cells::refused_cells_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("text_length"); // -1: a number cell
    QTest::addColumn<double>("number");

    const double finite = 1;
    // The position cases switch between number and text, so both write functions meet a bad row
    // and a bad column. In the text cases the number column is just a filler.
    QTest::newRow("row past the last") << 65536 << 0 << -1 << finite;
    QTest::newRow("negative row") << -1 << 0 << 5 << finite;
    QTest::newRow("column past the last") << 0 << 256 << 5 << finite;
    QTest::newRow("negative column") << 0 << -1 << -1 << finite;
    QTest::newRow("text of 32,768 units") << 0 << 0 << 32768 << finite;
    QTest::newRow("infinity") << 0 << 0 << -1 << std::numeric_limits<double>::infinity();
    QTest::newRow("not a number") << 0 << 0 << -1 << std::nan("");
}

void test_xls_cells::refused_cells()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, text_length);
    QFETCH(double, number);
    xls_workbook book{u"sheet1", {}, {}};
    // The over-long text, the infinity and the not-a-number case aim at this same cell, so a write
    // that cleared or changed it before refusing would show in the last comparison.
    QVERIFY(xls_write_text(book, 0, 0, u"kept", centred));
    // A negative length selects the number write and must not reach the string constructor, which
    // would take it as a huge unsigned size.
    const bool written = text_length < 0
                             ? xls_write_number(book, row, column, number, right)
                             : xls_write_text(book, row, column, std::u16string(text_length, u'x'), right);
    QVERIFY(!written);
    QCOMPARE(shown_cells(book), QStringLiteral("0,0='kept'/s1"));
}

void test_xls_cells::limits_themselves_accepted()
{
    xls_workbook book{u"sheet1", {}, {}};
    QVERIFY(xls_write_text(book, 0, 0, std::u16string(xls_max_text, u'x'), centred));
    QVERIFY(xls_write_number(book, xls_last_row, xls_last_column, 1, right));
    // The count is enough to show that both cells were stored, without printing a text of the
    // greatest length.
    QCOMPARE(book.cells.size(), std::size_t{2});
}

QTEST_APPLESS_MAIN(test_xls_cells)
#include "test_xls_cells.moc"
