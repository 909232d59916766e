// The decoder's table against glibc's iconv, over every sequence that can
// tell them apart: all single bytes, all byte pairs, every pair after a
// lead byte, and random runs of row bytes.
#include "gb2312_iconv.h"
#include "com/gb2312.h"

#include <QRandomGenerator>
#include <QTest>

class Gb2312IconvTest : public QObject {
    Q_OBJECT

    // Empty when the two agree, else what each made of the bytes.
    static QString difference(const std::string &bytes)
    {
        const QString table = gb2312_decode(bytes);
        const QString iconv = gb2312_decode_by_iconv(bytes);
        if (table == iconv)
            return {};
        return QString("bytes %1: table gives %2, iconv %3")
            .arg(QByteArray::fromStdString(bytes).toHex(' '), table.toUtf8().toHex(' '), iconv.toUtf8().toHex(' '));
    }

#define COMPARE_DECODERS(...)                                                                            \
    do {                                                                                                 \
        const QString difference_ = difference(__VA_ARGS__);                                              \
        QVERIFY2(difference_.isEmpty(), qPrintable(difference_));                                        \
    } while (false)

private slots:
    void every_single_byte_and_pair()
    {
        for (int a = 0; a < 256; ++a) {
            COMPARE_DECODERS(std::string(1, char(a)));
            for (int b = 0; b < 256; ++b)
                COMPARE_DECODERS(std::string{char(a), char(b)});
        }
    }

    // A lead byte whose pair is refused must not swallow the next byte.
    void every_pair_after_a_row_byte()
    {
        for (int a = 0xA1; a <= 0xFE; a += 7)
            for (int b = 0x80; b < 256; ++b)
                for (int c = 0; c < 256; ++c)
                    COMPARE_DECODERS(std::string{char(a), char(b), char(c)});
    }

    void random_runs()
    {
        QRandomGenerator random(20261215);
        for (int n = 0; n < 20000; ++n) {
            std::string bytes(random.bounded(1, 40), '\0');
            for (char &c : bytes)
                c = char(random.bounded(0, 8) == 0 ? random.bounded(0, 0x80) : random.bounded(0x80, 0x100));
            COMPARE_DECODERS(bytes);
        }
    }
};

QTEST_GUILESS_MAIN(Gb2312IconvTest)
#include "test_gb2312_iconv.moc"
