// Cutting the received byte stream into lines and decoding them.
#include "com/gb2312.h"
#include "reception/line_cutter.h"
#include "reception/received_text.h"

#include <QRandomGenerator>
#include <QtTest>

using Pieces = QList<QByteArray>;

namespace {

// What cutting a whole stream gives. feed fills it through cut_lines and reference_cut without it,
// so the two results can be compared field by field. A piece cut off at the limit is an entry of
// its own in lines and has no line feed at its end.
struct Cut {
    QList<QByteArray> lines;
    QByteArray rest;
    // Counts the cuts forced by the limit, not the lines that were too long: one line of three
    // times the limit and a little more counts 3.
    std::size_t overflows = 0;
};

// Runs the cutter as a series of polls would. buffer and lines live across all the pieces, so an
// unfinished line left by one call is completed by a later one, and what is still in buffer at the
// end becomes rest.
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

// The size is passed along with the pointer, so a NUL inside the bytes does not end the text
// early.
QString decoded(const QByteArray &bytes) { return gb2312_decode(std::string_view(bytes.constData(), std::size_t(bytes.size()))); }

// The lines of a whole stream cut at once, written independently of the
// cutter: every line feed ends a line; a run of more than the limit without
// one gives pieces of the limit, one byte fewer where the byte after the
// piece would make a character of its last.
Cut reference_cut(const QByteArray &stream)
{
    Cut cut;
    const qsizetype limit = qsizetype(RECEIVE_BUFFER_LIMIT);
    qsizetype start = 0;
    for (qsizetype i = 0; i < stream.size(); ++i) {
        // The line feed is tested before the length, so a line of exactly the limit plus its line
        // feed stays whole, at limit + 1 bytes.
        if (stream[i] == '\n') {
            cut.lines.append(stream.mid(start, i + 1 - start));
            start = i + 1;
        } else if (i + 1 - start > limit) {
            // A lead byte with nothing after it decodes to U+FFFD. If the next byte completes it,
            // as E2 does after B2, the longer text no longer starts with the shorter one. If the
            // next byte is an "A", the U+FFFD stays and the cut may fall at the limit.
            const bool splits_a_character = !decoded(stream.mid(start, limit + 1)).startsWith(decoded(stream.mid(start, limit)));
            const qsizetype piece = splits_a_character ? limit - 1 : limit;
            cut.lines.append(stream.mid(start, piece));
            // After a shortened piece the lead byte and byte i are both in the new run, so the
            // character is whole in the next piece.
            start += piece;
            ++cut.overflows;
        }
    }
    // Empty when the stream ends with a line feed, since start is then the size of the stream.
    cut.rest = stream.mid(start);
    return cut;
}

} // namespace

// The tests go from the cutter alone (cut, bound, pieces_never_change_the_lines) to the decoder's
// character boundaries, then to the two working together on a stream with pauses, and last to the
// decoder on its own.
class LineCutterTest : public QObject {
    Q_OBJECT

private slots:
    void cut_data()
    {
        QTest::addColumn<Pieces>("pieces");
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<QByteArray>("rest");

        QTest::newRow("line over several polls") << Pieces{"1,12.", "34", "5,20.5\n"}
                                                 << QList<QByteArray>{"1,12.345,20.5\n"} << QByteArray();
        // The cutter works on bytes and need not know that B2 waits for E2: the line comes out
        // joined, ready to be decoded as a whole.
        QTest::newRow("two-byte character split between polls")
            << Pieces{"\xB2", "\xE2\xC1\xBF\n"} << QList<QByteArray>{"\xB2\xE2\xC1\xBF\n"} << QByteArray();
        QTest::newRow("several lines in one poll") << Pieces{"a\nb\nc\n"} << QList<QByteArray>{"a\n", "b\n", "c\n"}
                                                   << QByteArray();
        QTest::newRow("bytes after the last line feed wait")
            << Pieces{"a\nbc", "d", "e\nf"} << QList<QByteArray>{"a\n", "bcde\n"} << QByteArray("f");
        QTest::newRow("lone line feed") << Pieces{"\n"} << QList<QByteArray>{"\n"} << QByteArray();
        QTest::newRow("two line feeds give an empty line")
            << Pieces{"1,2,3\n\n4,5,6\n"} << QList<QByteArray>{"1,2,3\n", "\n", "4,5,6\n"} << QByteArray();
        QTest::newRow("CRLF kept") << Pieces{"1,2,3\r", "\n"} << QList<QByteArray>{"1,2,3\r\n"} << QByteArray();
        // Only a line feed ends a line, so both carriage returns stay in the rest.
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
        QCOMPARE(result.overflows, std::size_t(0));
    }

    void bound_data()
    {
        // The sizes expected below count the line feed too. With 3 * limit + 5 bytes, three pieces
        // of the limit go first, and the last 5 bytes with the line feed make 6.
        QTest::addColumn<qsizetype>("run");  // bytes before the line feed
        QTest::addColumn<QList<qsizetype>>("sizes");
        QTest::addColumn<std::size_t>("overflows");
        const qsizetype limit = qsizetype(RECEIVE_BUFFER_LIMIT);
        QTest::newRow("exactly the limit, then a line feed") << limit << QList<qsizetype>{limit + 1} << std::size_t(0);
        QTest::newRow("one byte over") << limit + 1 << QList<qsizetype>{limit, 2} << std::size_t(1);
        QTest::newRow("three times over") << 3 * limit + 5 << QList<qsizetype>{limit, limit, limit, 6}
                                          << std::size_t(3);
    }

    void bound()
    {
        QFETCH(qsizetype, run);
        QFETCH(QList<qsizetype>, sizes);
        QFETCH(std::size_t, overflows);
        // ASCII only, so no cut can fall inside a character and each forced piece has exactly the
        // limit's size.
        QByteArray stream(run, 'x');
        stream += '\n';
        // Delivered in pieces of 1000 bytes: the buffer never holds more than
        // the limit between two pieces.
        std::string buffer;
        std::vector<std::string> lines;
        std::size_t counted = 0;
        for (qsizetype at = 0; at < stream.size(); at += 1000) {
            const QByteArray piece = stream.mid(at, 1000);
            cut_lines(buffer, std::string_view(piece.constData(), std::size_t(piece.size())), lines, counted);
            QVERIFY(buffer.size() <= RECEIVE_BUFFER_LIMIT);
        }
        QList<qsizetype> got;
        for (const std::string &line : lines)
            got.append(qsizetype(line.size()));
        QCOMPARE(got, sizes);
        QCOMPARE(counted, overflows);
        QVERIFY(buffer.empty());
    }

    void pieces_never_change_the_lines()
    {
        auto *random = QRandomGenerator::global();
        // Differs from run to run. The failure messages print it, and seeding rng with the printed
        // value brings the same streams and pieces back.
        const quint32 start_value = random->generate();
        QRandomGenerator rng(start_value);
        for (int round = 0; round < 300; ++round) {
            // Mostly short lines, sometimes a run beyond the limit.
            QByteArray stream;
            const int size = round % 50 == 0 ? int(3 * RECEIVE_BUFFER_LIMIT) : rng.bounded(1, 4000);
            const int lf_every = round % 50 == 0 ? 100000 : rng.bounded(1, 60);
            for (int i = 0; i < size; ++i)
                stream += rng.bounded(lf_every) == 0 ? '\n' : char(rng.bounded(256));
            stream += '\n';
            Pieces pieces;
            for (qsizetype at = 0; at < stream.size();) {
                const qsizetype n = rng.bounded(1, 700);
                // mid stops at the end of the stream, so the last piece may be shorter than n.
                pieces.append(stream.mid(at, n));
                at += n;
            }
            const Cut got = feed(pieces);
            const Cut expected = reference_cut(stream);
            QVERIFY2(got.lines == expected.lines, qPrintable(QString("start value %1 round %2").arg(start_value).arg(round)));
            QCOMPARE(got.rest, expected.rest);
            QCOMPARE(got.overflows, expected.overflows);
            QCOMPARE(got.lines.join() + got.rest, stream);  // every byte accounted for
            QString pieces_decoded;
            for (const QByteArray &line : got.lines)
                pieces_decoded += decoded(line);
            // Decoding line by line must equal decoding the whole stream. This holds only if no
            // cut separates the two bytes of a character; otherwise each half would give its own
            // U+FFFD or pair up wrongly.
            QVERIFY2(pieces_decoded == decoded(stream), qPrintable(QString("start value %1 round %2").arg(start_value).arg(round)));
        }
    }

    void character_boundaries_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("whole");  // bytes that decode the same whatever follows
        QTest::newRow("ASCII") << QByteArray("1,2") << 3;
        QTest::newRow("a character") << QByteArray("3,\xB2\xE2") << 4;
        QTest::newRow("a lead byte alone") << QByteArray("3,\xB2") << 2;
        QTest::newRow("a lead byte after a character") << QByteArray("\xB2\xE2\xB2") << 2;
        // E2 cannot belong to the character before it, which is complete, but it may itself be the
        // lead of the next one, so it has to wait.
        QTest::newRow("a trail-range byte after a character") << QByteArray("\xB2\xE2\xE2") << 2;
        QTest::newRow("a row without characters") << QByteArray("3,\xAA") << 3;
        QTest::newRow("0x80 is no lead") << QByteArray("3,\x80") << 3;
        QTest::newRow("0xFF is no lead") << QByteArray("3,\xFF") << 3;
        // The first B2 is settled as a bad byte once "A" follows; only the last one is still open.
        // The literal is in two parts because "A" is a hex digit and would otherwise be read into
        // the escape.
        QTest::newRow("a lead after an unpaired lead") << QByteArray("\xB2" "A\xB2") << 2;
    }

    void character_boundaries()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, whole);
        QCOMPARE(gb2312_whole_length(std::string_view(bytes.constData(), std::size_t(bytes.size()))), std::size_t(whole));
    }

    // What the window is handed, piece by piece, against the decoding of
    // the bytes joined.
    void received_texts_data()
    {
        QTest::addColumn<QList<QByteArray>>("steps");  // bytes, "|" a pause, "||" a pause at the end
        QTest::addColumn<QStringList>("texts");          // "+" before a text that goes on with the line
        QTest::newRow("pause inside a character")
            << QList<QByteArray>{"\xD0", "|", "\xF2\xBA\xC5,H\n"} << QStringList{QString::fromUtf8("序号,H\n")};
        // The third pause adds no text: B2 alone is held back until E2 arrives, and both come out
        // together as the start of "+测,5\n".
        QTest::newRow("pause after a whole character")
            << QList<QByteArray>{"3,\xB2\xE2", "|", "\xD5\xBE", "|", "\xB2", "|", "\xE2,5\n"}
            << QStringList{"3,测", "+站", "+测,5\n"};
        // The first pause hands out "1," and keeps B2. The pause at the end has nothing more to
        // wait for, so the byte is given up as U+FFFD.
        QTest::newRow("a lead byte alone at the end") << QList<QByteArray>{"1,\xB2", "|", "||"}
                                                        << QStringList{"1,", "+\uFFFD"};
        QTest::newRow("the next line begins one") << QList<QByteArray>{"1,2", "|", ",3\n4\n"}
                                                    << QStringList{"1,2", "+,3\n", "4\n"};
    }

    void received_texts()
    {
        QFETCH(QList<QByteArray>, steps);
        QFETCH(QStringList, texts);
        ReceivedStream stream;
        std::vector<ReceivedText> out;
        std::size_t overflows = 0;
        QByteArray all;
        for (const QByteArray &step : steps) {
            if (step == "|" || step == "||") {
                // The marks go no further than this branch, so they are never counted among the
                // received bytes in all.
                receive_pause(stream, step == "||", out);
                continue;
            }
            all += step;
            receive_bytes(stream, std::string_view(step.constData(), std::size_t(step.size())), out, overflows);
        }
        QStringList got;
        QString joined;
        std::size_t bytes = 0;
        for (const ReceivedText &text : out) {
            got << (text.new_line ? text.text : "+" + text.text);
            joined += text.text;
            bytes += text.bytes;
        }
        QCOMPARE(got, texts);
        // Compares with just as many bytes as the texts claim to cover, so a wrong count in bytes
        // shows up even when the texts themselves are right.
        QCOMPARE(joined, decoded(all.left(qsizetype(bytes))));
    }

    // A line longer than the buffer comes in pieces that end at characters,
    // and is one line: its first piece begins it, the others go on with it.
    void a_line_longer_than_the_buffer_is_one_line()
    {
        // Five bytes put every lead byte at an odd offset, so a cut after an even number of bytes
        // would fall inside a character. The whole line is 5 + 100000 + 1 = 100006 bytes.
        QByteArray line = "12345";
        for (int i = 0; i < 50000; ++i)
            line += "\xB2\xE2";
        line += '\n';
        ReceivedStream stream;
        std::vector<ReceivedText> out;
        std::size_t overflows = 0;
        // The odd step makes some deliveries end inside a character as well: the second ends after
        // 8186 bytes, 8181 of them past the digits.
        for (qsizetype at = 0; at < line.size(); at += 4093)
            receive_bytes(stream, std::string_view(line.constData() + at, std::size_t(std::min<qsizetype>(4093, line.size() - at))),
                          out, overflows);
        QCOMPARE(overflows, std::size_t(1));
        QCOMPARE(out.size(), std::size_t(2));
        QVERIFY(out[0].new_line && !out[1].new_line);
        QCOMPARE(out[0].text + out[1].text, decoded(line));
        QVERIFY(!(out[0].text + out[1].text).contains(QChar(0xFFFD)));
    }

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
        QTest::newRow("lead byte before ASCII") << QByteArray("\xB2" "A\n") << bad + "A\n";
        QTest::newRow("lead byte before the line feed") << QByteArray("ab\xB2\n") << "ab" + bad + "\n";
        // A pair in a lead byte's range but with no character gives one U+FFFD for each byte, not
        // one for the pair.
        QTest::newRow("unassigned cell A2A1") << QByteArray("\xA2\xA1\n") << bad + bad + "\n";
        QTest::newRow("byte 0xFF") << QByteArray("\xFF\xB2\xE2\n") << bad + QString::fromUtf8("测\n");
        // The explicit length 4 keeps the bytes after the NUL on both sides of the comparison.
        QTest::newRow("NUL and controls") << QByteArray("a\0\x11\x13", 4) << QString::fromLatin1("a\0\x11\x13", 4);
    }

    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(gb2312_decode(std::string_view(bytes.constData(), std::size_t(bytes.size()))), text);
    }

    void a_bad_line_leaves_the_next_ones_alone()
    {
        // The bad byte stands right before the line feed: it must neither swallow the line feed
        // nor upset the two lines after it.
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
