// Cutting the received byte stream into lines and decoding them.
#include "reception/gb2312.h"
#include "reception/line_cutter.h"

#include <QRandomGenerator>
#include <QtTest>

using Pieces = QList<QByteArray>;

namespace {

// What a stream was cut into: the finished lines with their line feeds, the bytes still waiting
// for one, and how often the limit forced a cut.
struct Cut {
    QList<QByteArray> lines;
    QByteArray rest;
    std::size_t overflows = 0;
};

// Plays the receive loop: one buffer lives through all the pieces, so a line begun in one is
// finished by a later one. `lines` and the overflow count are not cleared between calls either,
// and gather the results of the whole stream.
Cut feed(const Pieces &pieces)
{
    std::string buffer;
    std::vector<std::string> lines;
    Cut cut;
    for (const QByteArray &piece : pieces)
        cut_lines(buffer, std::string_view(piece.constData(), std::size_t(piece.size())), lines, cut.overflows);
    for (const std::string &line : lines)
        cut.lines.append(QByteArray::fromStdString(line));
    cut.rest = QByteArray::fromStdString(buffer);
    return cut;
}

// The lines of a whole stream cut at once, written independently of the
// cutter: every line feed ends a line; a run of more than the limit without
// one gives pieces of exactly the limit.
Cut reference_cut(const QByteArray &stream)
{
    Cut cut;
    // Signed like the positions below, so that the comparison does not mix signed and unsigned.
    const qsizetype limit = qsizetype(RECEIVE_BUFFER_LIMIT);
    qsizetype start = 0;
    for (qsizetype i = 0; i < stream.size(); ++i) {
        // Tested before the length: a line of exactly the limit plus its line feed stays whole, at
        // limit + 1 bytes.
        if (stream[i] == '\n') {
            cut.lines.append(stream.mid(start, i + 1 - start));
            start = i + 1;
        } else if (i + 1 - start > limit) {
            // Reached at the first byte past the limit that is not a line feed. The piece leaves
            // that byte out, and `start` moves by the limit rather than to i + 1, so the byte
            // begins the next piece.
            cut.lines.append(stream.mid(start, limit));
            start += limit;
            ++cut.overflows;
        }
    }
    // Empty when the stream ends in a line feed.
    cut.rest = stream.mid(start);
    return cut;
}

} // namespace

class LineCutterTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the pieces as polls would deliver them, the lines expected and what must stay
    // in the buffer. Only a line feed ends a line, and it stays part of it; a CR is an ordinary
    // byte.
    void cut_data()
    {
        QTest::addColumn<Pieces>("pieces");
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<QByteArray>("rest");

        QTest::newRow("line over several polls") << Pieces{"1,12.", "34", "5,20.5\n"}
                                                 << QList<QByteArray>{"1,12.345,20.5\n"} << QByteArray();
        QTest::newRow("two-byte character split between polls")
            << Pieces{"\xB2", "\xE2\xC1\xBF\n"} << QList<QByteArray>{"\xB2\xE2\xC1\xBF\n"} << QByteArray();
        QTest::newRow("several lines in one poll") << Pieces{"a\nb\nc\n"} << QList<QByteArray>{"a\n", "b\n", "c\n"}
                                                   << QByteArray();
        // "bc" waits, "d" joins it, "e\n" completes "bcde\n", and "f" is left over.
        QTest::newRow("bytes after the last line feed wait")
            << Pieces{"a\nbc", "d", "e\nf"} << QList<QByteArray>{"a\n", "bcde\n"} << QByteArray("f");
        QTest::newRow("lone line feed") << Pieces{"\n"} << QList<QByteArray>{"\n"} << QByteArray();
        QTest::newRow("two line feeds give an empty line")
            << Pieces{"1,2,3\n\n4,5,6\n"} << QList<QByteArray>{"1,2,3\n", "\n", "4,5,6\n"} << QByteArray();
        QTest::newRow("CRLF kept") << Pieces{"1,2,3\r", "\n"} << QList<QByteArray>{"1,2,3\r\n"} << QByteArray();
        QTest::newRow("lone CR is no line end") << Pieces{"a\rb\r"} << QList<QByteArray>{} << QByteArray("a\rb\r");
        QTest::newRow("no line feed at all") << Pieces{"abc", "def"} << QList<QByteArray>{} << QByteArray("abcdef");
    }

    void cut()
    {
        QFETCH(Pieces, pieces);
        QFETCH(QList<QByteArray>, lines);
        QFETCH(QByteArray, rest);
        const Cut result = feed(pieces);
        QCOMPARE(result.lines, lines);
        QCOMPARE(result.rest, rest);
        // These rows are a few bytes long, so a forced cut would be an error.
        QCOMPARE(result.overflows, std::size_t(0));
    }

    // `sizes` are the lengths of the lines expected from a run of 'x' and one line feed; the line
    // feed counts in the last of them.
    void bound_data()
    {
        QTest::addColumn<qsizetype>("run");  // bytes before the line feed
        QTest::addColumn<QList<qsizetype>>("sizes");
        QTest::addColumn<std::size_t>("overflows");
        const qsizetype limit = qsizetype(RECEIVE_BUFFER_LIMIT);
        QTest::newRow("exactly the limit, then a line feed") << limit << QList<qsizetype>{limit + 1} << std::size_t(0);
        // The byte past the limit forces a cut; that byte and the line feed make the line of 2.
        QTest::newRow("one byte over") << limit + 1 << QList<qsizetype>{limit, 2} << std::size_t(1);
        // Cuts come at limit + 1, 2 × limit + 1 and 3 × limit + 1 bytes; the 5 bytes left and the
        // line feed make 6.
        QTest::newRow("three times over") << 3 * limit + 5 << QList<qsizetype>{limit, limit, limit, 6}
                                          << std::size_t(3);
    }

    void bound()
    {
        QFETCH(qsizetype, run);
        QFETCH(QList<qsizetype>, sizes);
        QFETCH(std::size_t, overflows);
        QByteArray stream(run, 'x');
        stream += '\n';
        // Delivered in pieces of 1000 bytes: the buffer never holds more than
        // the limit between two pieces.
        std::string buffer;
        std::vector<std::string> lines;
        std::size_t counted = 0;
        for (qsizetype at = 0; at < stream.size(); at += 1000) {
            // mid() shortens the last piece to what is left.
            const QByteArray piece = stream.mid(at, 1000);
            cut_lines(buffer, std::string_view(piece.constData(), std::size_t(piece.size())), lines, counted);
            QVERIFY(buffer.size() <= RECEIVE_BUFFER_LIMIT);
        }
        QList<qsizetype> got;
        for (const std::string &line : lines)
            got.append(qsizetype(line.size()));
        QCOMPARE(got, sizes);
        QCOMPARE(counted, overflows);
        // The stream ends in a line feed, so nothing may wait.
        QVERIFY(buffer.empty());
    }

    // Cuts random streams in random pieces and compares the outcome with reference_cut on the
    // whole stream, which knows nothing of the pieces.
    void pieces_never_change_the_lines()
    {
        auto *random = QRandomGenerator::global();
        // Printed when the lines differ: the same start value gives the same streams and pieces
        // again, round by round.
        const quint32 start_value = random->generate();
        QRandomGenerator rng(start_value);
        for (int round = 0; round < 300; ++round) {
            // Mostly short lines, sometimes a run beyond the limit.
            QByteArray stream;
            const int size = round % 50 == 0 ? int(3 * RECEIVE_BUFFER_LIMIT) : rng.bounded(1, 4000);
            // A byte is made a line feed with a chance of one in lf_every; at 1 the stream is
            // nothing but empty lines.
            const int lf_every = round % 50 == 0 ? 100000 : rng.bounded(1, 60);
            for (int i = 0; i < size; ++i)
                stream += rng.bounded(lf_every) == 0 ? '\n' : char(rng.bounded(256));
            Pieces pieces;
            for (qsizetype at = 0; at < stream.size();) {
                // The upper bound is exclusive, so 1 to 699 bytes. `at` may pass the end on the
                // last turn, which mid() allows and the loop condition ends.
                const qsizetype n = rng.bounded(1, 700);
                pieces.append(stream.mid(at, n));
                at += n;
            }
            const Cut got = feed(pieces);
            const Cut expected = reference_cut(stream);
            QVERIFY2(got.lines == expected.lines, qPrintable(QString("start value %1 round %2").arg(start_value).arg(round)));
            QCOMPARE(got.rest, expected.rest);
            QCOMPARE(got.overflows, expected.overflows);
            // Holds for the forced cuts too: they split a run without dropping or adding a byte.
            QCOMPARE(got.lines.join() + got.rest, stream);  // every byte accounted for
        }
    }

    // Each byte that belongs to no character must give one U+FFFD and leave the byte after it to
    // be decoded on its own.
    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        const QString bad(QChar(0xFFFD));
        QTest::newRow("ASCII record") << QByteArray("1,12.345,20.5\r\n") << QString("1,12.345,20.5\r\n");
        QTest::newRow("Chinese title") << QByteArray("\xB5\xE3\xBA\xC5,\xB8\xDF\xB3\xCC,\xBE\xE0\xC0\xEB\n")
                                       << QString::fromUtf8("点号,高程,距离\n");
        QTest::newRow("full-width apostrophe A3A7") << QByteArray("\xA3\xA7") << QString(QChar(0xFF07));
        QTest::newRow("byte 0x80") << QByteArray("1,\x80,2\n") << "1," + bad + ",2\n";
        // The literal is split because a hex escape takes all the hex digits that follow: "\xB2A"
        // would be a single escape.
        QTest::newRow("lead byte before ASCII") << QByteArray("\xB2" "A\n") << bad + "A\n";
        QTest::newRow("lead byte before the line feed") << QByteArray("ab\xB2\n") << "ab" + bad + "\n";
        // A2 is refused because the pair has no character, then A1 because a line feed cannot
        // follow it: two U+FFFD, and the line feed survives.
        QTest::newRow("unassigned cell A2A1") << QByteArray("\xA2\xA1\n") << bad + bad + "\n";
        // FF is refused alone, so B2 E2 still pairs up.
        QTest::newRow("byte 0xFF") << QByteArray("\xFF\xB2\xE2\n") << bad + QString::fromUtf8("测\n");
        // The length is given because the NUL would otherwise end the string after "a".
        QTest::newRow("NUL and controls") << QByteArray("a\0\x11\x13", 4) << QString::fromLatin1("a\0\x11\x13", 4);
    }

    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(gb2312_decode(std::string_view(bytes.constData(), std::size_t(bytes.size()))), text);
    }

    // Cuts first and decodes each line by itself, as a stray byte in one line must not shift the
    // pairing in the next: 80 gives U+FFFD in the first line, and the third still reads B2 E2 as
    // one character.
    void a_bad_line_leaves_the_next_ones_alone()
    {
        const Cut cut = feed({"\xB2\xE2\x80\n2,1.5,2.5\n\xB2\xE2\n"});
        QCOMPARE(cut.lines.size(), 3);
        QStringList texts;
        for (const QByteArray &line : cut.lines)
            texts << gb2312_decode(std::string_view(line.constData(), std::size_t(line.size())));
        QCOMPARE(texts, (QStringList{QString::fromUtf8("测\uFFFD\n"), "2,1.5,2.5\n", QString::fromUtf8("测\n")}));
    }
};

QTEST_GUILESS_MAIN(LineCutterTest)
#include "test_line_cutter.moc"
