// The embedded window icon: the text must be plain padded Base64, and what it
// decodes to must be exactly the ICO layout the window expects, readable by
// Qt straight from memory.
#include "icon/icon.h"

#include <QImage>
#include <QTest>

#include <cstring>

namespace {

constexpr int width = 148, height = 128;
// The 22 bytes are the 6-byte icon directory and its one 16-byte entry, the 40 are the bitmap
// header; the pixels follow directly.
constexpr qsizetype pixels_offset = 22 + 40;
// 148 × 128 pixels of 4 bytes are 75776 bytes; rows of 4-byte pixels need no padding.
constexpr qsizetype pixels_size = width * height * 4;
// One bit per pixel takes 148 / 8 = 18.5 bytes a row, and bitmap rows are padded to a multiple of
// 4, hence 20. The whole file is then 62 + 75776 + 20 × 128 = 78398 bytes.
constexpr qsizetype mask_row = 20;

QByteArray icon_text()
{
    return QByteArray(icon_base64().data(), static_cast<qsizetype>(icon_base64().size()));
}

// Gives an empty array when the text does not decode. The tests that index the bytes compare their
// size first: a failed QCOMPARE returns before anything is read out of range.
QByteArray icon_bytes()
{
    const auto result = QByteArray::fromBase64Encoding(
        icon_text(), QByteArray::AbortOnBase64DecodingErrors);
    return result ? result.decoded : QByteArray();
}

// Goes from the highest byte down, so 28 32 01 00 gives 0x00013228 = 78376. `size` is at most 4,
// the width of quint32, and offset + size must stay within `bytes`.
quint32 little_endian(const QByteArray &bytes, qsizetype offset, int size)
{
    quint32 value = 0;
    // The cast to quint8 keeps a byte of 0x80 or more from being sign-extended over the bits
    // already gathered where char is signed.
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<quint8>(bytes[offset + i]);
    return value;
}

// Pixel at (x, y) counted from the top left, read from the bottom-up rows.
QRgb stored_pixel(const QByteArray &bytes, int x, int y)
{
    // The top row is stored last: (0, 0) is at 62 + 127 × 148 × 4 = 75246, and (0, 127) at 62.
    const qsizetype at = pixels_offset + (static_cast<qsizetype>(height - 1 - y) * width + x) * 4;
    auto byte = [&](int i) { return static_cast<quint8>(bytes[at + i]); };
    // The stored order is blue, green, red, alpha, while qRgba takes red first.
    return qRgba(byte(2), byte(1), byte(0), byte(3));
}

}  // namespace

class IconTest : public QObject {
    Q_OBJECT

private slots:
    void text_is_padded_standard_base64()
    {
        const QByteArray text = icon_text();
        // 78398 bytes are 26132 groups of three and two bytes over, so 26133 groups of four
        // characters, the last ending in one '='.
        QCOMPARE(text.size(), 104532);
        // strlen stops at the first NUL, so this also shows that none comes before img_length
        // characters.
        QCOMPARE(std::strlen(img), img_length);
        QCOMPARE(text.size() % 4, 0);
        // At most two trailing '=' are set aside; one anywhere else fails the alphabet check
        // below.
        const qsizetype body = text.size() - (text.endsWith("==") ? 2 : text.endsWith('=') ? 1 : 0);
        for (qsizetype i = 0; i < body; ++i) {
            const char c = text[i];
            const bool in_alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                     (c >= '0' && c <= '9') || c == '+' || c == '/';
            if (!in_alphabet)
                QFAIL(qPrintable(QStringLiteral("character %1 at %2").arg(QChar(c)).arg(i)));
        }
        const auto decoded =
            QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
        QVERIFY(decoded);
        // Canonical: unused bits in the last group are zero.
        QCOMPARE(decoded.decoded.toBase64(), text);
    }

    void file_fields_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("size");
        QTest::addColumn<quint32>("expected");
        // The typed parameters turn plain literals into the declared column types; QTest refuses a
        // value of another type, such as an int for quint32.
        auto row = [](const char *name, int offset, int size, quint32 expected) {
            QTest::newRow(name) << offset << size << expected;
        };
        row("directory reserved", 0, 2, 0);
        row("directory type icon", 2, 2, 1);
        row("directory image count", 4, 2, 1);
        row("entry width", 6, 1, 148);
        row("entry height", 7, 1, 128);
        row("entry colour count", 8, 1, 0);
        row("entry reserved", 9, 1, 0);
        row("entry planes", 10, 2, 1);
        row("entry bits per pixel", 12, 2, 32);
        // Header, pixels and mask: 40 + 75776 + 2560 = 78376.
        row("entry image bytes", 14, 4, 78376);
        row("entry image offset", 18, 4, 22);
        row("header size", 22, 4, 40);
        row("header width", 26, 4, 148);
        // An icon's bitmap header counts the picture and the mask above each other, so 2 × 128.
        row("header height, picture and mask", 30, 4, 256);
        row("header planes", 34, 2, 1);
        row("header bits per pixel", 36, 2, 32);
        row("header compression BI_RGB", 38, 4, 0);
        row("header image size", 42, 4, 75776);
        row("header x pixels per metre", 46, 4, 3779);
        row("header y pixels per metre", 50, 4, 3779);
        row("header colours used", 54, 4, 0);
    }

    void file_fields()
    {
        QFETCH(int, offset);
        QFETCH(int, size);
        QFETCH(quint32, expected);
        const QByteArray bytes = icon_bytes();
        QCOMPARE(bytes.size(), 78398);
        QCOMPARE(little_endian(bytes, offset, size), expected);
    }

    void pixels_are_opaque_and_mask_is_clear()
    {
        const QByteArray bytes = icon_bytes();
        QCOMPARE(bytes.size(), pixels_offset + pixels_size + mask_row * height);
        // Alpha is the fourth byte of each pixel, hence the + 3.
        for (qsizetype i = 0; i < width * height; ++i)
            if (static_cast<quint8>(bytes[pixels_offset + i * 4 + 3]) != 255)
                QFAIL(qPrintable(QStringLiteral("pixel %1 is not opaque").arg(i)));
        for (qsizetype i = pixels_offset + pixels_size; i < bytes.size(); ++i)
            if (bytes[i] != 0)
                QFAIL(qPrintable(QStringLiteral("mask byte at %1 is set").arg(i)));
    }

    // Blue behind, a yellow instrument in front, sky deepest at the top: a
    // picture stored as RGB instead of BGR, upside down, or blank fails here.
    void picture_is_upright_yellow_instrument_on_blue()
    {
        const QByteArray bytes = icon_bytes();
        QCOMPARE(bytes.size(), 78398);
        // Sums the three colours over the 16 × 16 block at the left edge that starts at row `top`.
        // The most it can reach is 256 × 765 = 195840, well within int.
        auto brightness = [&](int top) {
            int sum = 0;
            for (int y = top; y < top + 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    const QRgb p = stored_pixel(bytes, x, y);
                    sum += qRed(p) + qGreen(p) + qBlue(p);
                }
            return sum;
        };
        QVERIFY(brightness(0) < brightness(96));
        for (const auto &[x, y] : {std::pair{0, 0}, {width - 1, 0}, {0, height - 1}, {width - 1, height - 1}}) {
            const QRgb p = stored_pixel(bytes, x, y);
            QVERIFY2(qBlue(p) > qRed(p) + 40 && qBlue(p) > qGreen(p),
                     qPrintable(QStringLiteral("corner %1,%2 is not blue").arg(x).arg(y)));
        }
        int yellow = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const QRgb p = stored_pixel(bytes, x, y);
                // The condition counts as 1 or 0; more than 18944 / 10 = 1894 pixels must meet it.
                yellow += qRed(p) > 170 && qGreen(p) > 120 && qBlue(p) < 90;
            }
        QVERIFY2(yellow > width * height / 10, qPrintable(QString::number(yellow)));
    }

    void qt_reads_it_from_memory()
    {
        const QByteArray bytes = icon_bytes();
        // A null image means that Qt's ICO reader was not available or refused the bytes.
        const QImage image = QImage::fromData(bytes, "ICO");
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), QSize(width, height));
        // Rows are stored bottom-up; Qt's top row must be the file's last row.
        for (const auto &[x, y] : {std::pair{0, 0}, {width - 1, height - 1}, {74, 41}, {10, 120}})
            QCOMPARE(image.pixel(x, y), stored_pixel(bytes, x, y));
    }
};

QTEST_GUILESS_MAIN(IconTest)
#include "icon_test.moc"
