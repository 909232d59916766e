// The two conversion rules of Save, as tables of fields and what they read as.
#include "export/number_fields.h"

#include <QTest>

#include <bit>
#include <cfloat>
#include <cstdint>

namespace {

constexpr double refused = -1234.5; // marks a field that must not read as a number

QString repeated(const char *s, int n) { return QString::fromLatin1(s).repeated(n); }

// An empty optional means that the field was refused. The marker is compared with ==, so no row
// may use -1234.5 as a real reading. A failed check leaves only this function, which is why the
// tests call it as their last step.
void check(const std::optional<double> &got, double expected)
{
    if (expected == refused) {
        // value_or(0) only serves the message, which is built even when the check passes; 17
        // significant digits tell any two doubles apart.
        QVERIFY2(!got, qPrintable(QString::number(got.value_or(0), 'g', 17)));
        return;
    }
    // Comes before *got, which must not be read from an empty optional. The comparison after it
    // uses the bits because QCOMPARE of two doubles allows a small difference and == takes -0.0
    // and 0.0 as equal.
    QVERIFY(got.has_value());
    // Bit for bit: the sign of zero and the last bit of rounding count.
    QCOMPARE(std::bit_cast<uint64_t>(*got), std::bit_cast<uint64_t>(expected));
}

} // namespace

// Each rule has a table and a test that runs once per row: whole_number() for read_whole_number(),
// decimal() for read_decimal().
class test_number_fields : public QObject {
    Q_OBJECT
private slots:
    void whole_number_data();
    void whole_number();
    void decimal_data();
    void decimal();
};

void test_number_fields::whole_number_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("expected");

    QTest::newRow("digits") << "7" << 7.0;
    QTest::newRow("leading zeros") << "007" << 7.0;
    QTest::newRow("plus") << "+5" << 5.0;
    QTest::newRow("minus") << "-12" << -12.0;
    // The result must be +0.0, as the bits are compared; read_decimal() in contrast keeps the sign
    // of "-0.0".
    QTest::newRow("minus zero is zero") << "-0" << 0.0;
    QTest::newRow("blanks around") << "  3 " << 3.0;
    QTest::newRow("tab and CR around") << "\t4\r" << 4.0;
    QTest::newRow("ideographic space") << QString::fromUtf8("\u30005\u3000") << 5.0;
    QTest::newRow("no-break and em space") << QString::fromUtf8("\u00A0\u20036") << 6.0;
    QTest::newRow("full-width digits") << QString::fromUtf8("１２") << 12.0;
    QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("٣٤") << 34.0;
    // Each of these digits takes two UTF-16 units in a QString, so a reader that goes unit by unit
    // would find no digit here.
    QTest::newRow("digits beyond the BMP") << QString::fromUtf8("𝟏𝟐") << 12.0;
    // From 2^53 = 9007199254740992 on, doubles are 2 apart. This number lies halfway between
    // ...992 and ...994 and goes to the one with the even significand, ...992; the next row lies
    // between ...994 and ...996 and goes up.
    QTest::newRow("2^53+1 rounds to even") << "9007199254740993" << 9007199254740992.0;
    QTest::newRow("2^53+3 rounds to even") << "9007199254740995" << 9007199254740996.0;
    QTest::newRow("300 digits") << "1" + repeated("0", 300) << 1e300;
    // The length of a field says nothing about its size: these 402 characters are more than the
    // 309 digits of the largest double, yet the value is 42.
    QTest::newRow("400 leading zeros") << repeated("0", 400) + "42" << 42.0;
    // 17 digits and 292 zeros make 309 digits, the most a finite double can have.
    QTest::newRow("largest double") << "17976931348623157" + repeated("0", 292) << DBL_MAX;

    QTest::newRow("empty") << "" << refused;
    QTest::newRow("blanks only") << "   " << refused;
    // The notation decides, not the value: 1.0 is whole but is refused, and so is 1e3.
    QTest::newRow("decimal point") << "1.0" << refused;
    QTest::newRow("exponent") << "1e3" << refused;
    QTest::newRow("sign alone") << "-" << refused;
    QTest::newRow("two signs") << "+-1" << refused;
    QTest::newRow("blank inside") << "1 2" << refused;
    QTest::newRow("ideographic space inside") << QString::fromUtf8("1\u30002") << refused;
    QTest::newRow("underscore") << "1_000" << refused;
    QTest::newRow("hexadecimal") << "0x10" << refused;
    QTest::newRow("letter") << "12a" << refused;
    // Unicode counts the superscript two as a number but not as a decimal digit.
    QTest::newRow("superscript digit") << QString::fromUtf8("²") << refused;
    QTest::newRow("inf") << "inf" << refused;
    // 10^309 is beyond DBL_MAX and must be refused, not read as infinity.
    QTest::newRow("too large for a double") << "1" + repeated("0", 309) << refused;
}

void test_number_fields::whole_number()
{
    QFETCH(QString, field);
    QFETCH(double, expected);
    check(read_whole_number(field), expected);
}

// Unlike whole numbers, these fields may have a point and an exponent. Rows with an inexact value
// expect the double nearest to the text, to the last bit.
void test_number_fields::decimal_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("expected");

    QTest::newRow("whole") << "5" << 5.0;
    // Digits on one side of the point are enough, as here and in ".5"; a point with none on either
    // side is refused below.
    QTest::newRow("trailing point") << "5." << 5.0;
    QTest::newRow("leading point") << ".5" << 0.5;
    QTest::newRow("fraction") << "5.25" << 5.25;
    QTest::newRow("negative") << "-0.5" << -0.5;
    QTest::newRow("negative zero") << "-0.0" << -0.0;
    QTest::newRow("signed exponent") << "+1.25e2" << 125.0;
    QTest::newRow("capital E, negative exponent") << "1E-3" << 0.001;
    QTest::newRow("exponent with plus") << "2.5e+1" << 25.0;
    QTest::newRow("blanks around") << " 12.345 " << 12.345;
    QTest::newRow("CR after, ideographic space before") << QString::fromUtf8("\u300020.5\r") << 20.5;
    // Digits of other scripts count in the exponent as well: 12.5 times 10^1 is 125.
    QTest::newRow("full-width digits and exponent") << QString::fromUtf8("１２.５e１") << 125.0;
    QTest::newRow("0.1 written out exactly") << "0.1000000000000000055511151231257827021181583404541015625" << 0.1;
    // Just above the midpoint between two doubles, decided 1000 digits on.
    QTest::newRow("far decided rounding") << "9007199254740993" + repeated("0", 1000) + "1e-1001"
                                          << 9007199254740994.0;
    // Around the limits of reading by one exact multiplication or division.
    QTest::newRow("2^53 digits") << "9007199254740992" << 9007199254740992.0;
    // Exactly halfway between two doubles, so the even one wins. The row "far decided rounding"
    // exceeds this midpoint by only 10^-1001 and must go up to ...994, so no digit may be dropped
    // unseen.
    QTest::newRow("2^53 + 1 rounds to even") << "9007199254740993" << 9007199254740992.0;
    QTest::newRow("many digits after the point") << "0.30000000000000001665" << 0.30000000000000001665;
    // 10^22 is the largest power of ten that a double holds exactly; with 10^23 in the next row, a
    // single multiplication would start from a rounded factor.
    QTest::newRow("10^22") << "1e22" << 1e22;
    QTest::newRow("10^23 is inexact") << "3e23" << 3e23;
    QTest::newRow("10^-23 is inexact") << "1e-23" << 1e-23;
    // 123456789012345 is below 2^53 and 10^22 is exact, so one division still rounds correctly.
    QTest::newRow("22 places") << "-123456789012345e-22" << -123456789012345e-22;
    // Without the point these digits are about 8.04e16, more than 2^53, so they do not fit a
    // double exactly.
    QTest::newRow("17 digits, beyond 2^53") << "80.406916478528393" << 80.406916478528393;
    QTest::newRow("largest double") << "1.7976931348623157e308" << DBL_MAX;
    QTest::newRow("smallest subnormal") << "4.9e-324" << 4.9406564584124654e-324;
    // Less than half of the smallest subnormal, about 4.94e-324, so the nearest double is zero.
    // Underflow is a reading, overflow a refusal.
    QTest::newRow("underflow to zero") << "2.4e-324" << 0.0;
    QTest::newRow("far underflow keeps sign") << "-1e-400" << -0.0;
    // The exponent does not fit a 64-bit integer; it must neither wrap round nor make the field
    // unreadable.
    QTest::newRow("huge exponent of a tiny value") << "1e-99999999999999999999" << 0.0;

    QTest::newRow("empty") << "" << refused;
    QTest::newRow("point alone") << "." << refused;
    QTest::newRow("sign and point") << "-." << refused;
    QTest::newRow("second point") << "1.2.3" << refused;
    QTest::newRow("exponent alone") << "e5" << refused;
    QTest::newRow("exponent without digits") << "5e" << refused;
    QTest::newRow("exponent sign without digits") << "5e+" << refused;
    QTest::newRow("unit") << "12m" << refused;
    QTest::newRow("blank inside") << "1 .5" << refused;
    QTest::newRow("underscore") << "1_000.5" << refused;
    QTest::newRow("inf") << "inf" << refused;
    QTest::newRow("Infinity") << "-Infinity" << refused;
    QTest::newRow("nan") << "NaN" << refused;
    QTest::newRow("hexadecimal float") << "0x1p3" << refused;
    QTest::newRow("overflow") << "1e400" << refused;
    // DBL_MAX is about 1.79769313486231571e308. This value is more than half a step above it and
    // so rounds to infinity, whereas ...157e308 rounds back to DBL_MAX.
    QTest::newRow("just past the largest double") << "1.7976931348623159e308" << refused;
}

void test_number_fields::decimal()
{
    QFETCH(QString, field);
    QFETCH(double, expected);
    check(read_decimal(field), expected);
}

QTEST_APPLESS_MAIN(test_number_fields)
#include "test_number_fields.moc"
