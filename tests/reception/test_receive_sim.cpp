// The whole download path in one process: the real window (offscreen), the
// serial link on libserialport and the receive loop, against the simulated
// instrument plugged in as the USB port (run under in-usb-ns.sh).
#include "app/window_fixture.h"
#include "support/capture_stdout.h"
#include "support/instrument.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {

// True when `text` is a run of whole lines at the end of `all`.
bool whole_lines_at_end(const QString &text, const QString &all)
{
    return all.endsWith(text) && (text.size() == all.size() || all[all.size() - text.size() - 1] == '\n');
}

// What a failed comparison shows of a long text.
QString ending_of(const QString &text)
{
    return QString("%1 characters, ending in \"%2\"").arg(text.size()).arg(text.right(40));
}

} // namespace

class ReceiveSimTest : public QObject {
    Q_OBJECT
    Window w;
    Instrument instrument;

    void plug_in(const QStringList &options, const QString &name = "ttyACM0")
    {
        QVERIFY(start_instrument(instrument, options));
        QVERIFY(plug(instrument, name));
    }

    void press_read() { QTest::mouseClick(w.button1, Qt::LeftButton); }

private slots:
    void init()
    {
        QVERIFY(!qEnvironmentVariable("USB_NS_HOLDER").isEmpty());
        capture_stdout([] { main_window_build(); });
        w = find_window();
        QVERIFY(w.root);
    }

    void cleanup()
    {
        main_window_destroy();
        stop_instrument(instrument);
        unplug(instrument);
    }

    void shows_exactly_the_lines_sent()
    {
        const QStringList options{"--records", "500", "--crlf", "--chinese-title", "--bad-bytes", "3:80@2",
                                  "--piece", "13"};
        const QByteArray sent = answer_bytes(options);
        QVERIFY(sent.count('\n') == 501);
        plug_in(options);
        press_read();
        // The generated records are ASCII; the title is known; the bad byte
        // must show as one U+FFFD.
        QString expected = QString::fromUtf8("序号,高度(m),距离(m)\r\n");
        for (const QByteArray &line : sent.split('\n').mid(1, 500))
            expected += QString::fromLatin1(line).replace(QChar(0x80), QChar(0xFFFD)) + '\n';
        QVERIFY(expected.contains(QChar(0xFFFD)));
        QTRY_COMPARE_WITH_TIMEOUT(text_whole(), expected, 20000);
    }

    void clear_while_lines_arrive()
    {
        // At the instrument's pace the answer takes seconds, so Clear comes
        // in its middle however busy the machine; a burst could be over
        // before the window first shows a thousand characters.
        const QStringList options{"--records", "2000", "--rate", "10836"};
        const QString all = QString::fromLatin1(answer_bytes(options));
        plug_in(options);
        press_read();
        QTRY_VERIFY(text_whole().size() > 1000);
        QVERIFY2(text_whole().size() < all.size(), "the answer was over before the test could act in its middle");
        w.menu->actions().at(1)->trigger();
        QVERIFY(text_whole().size() < all.size());
        QTRY_VERIFY2_WITH_TIMEOUT(text_whole().endsWith(all.right(30)), qPrintable(ending_of(text_whole())), 20000);
        QVERIFY(whole_lines_at_end(text_whole(), all));
        QVERIFY(text_whole().size() < all.size());
    }

    void read_again_shows_one_whole_answer_data()
    {
        QTest::addColumn<QStringList>("behaviour");
        QTest::addColumn<QString>("when");
        const QStringList finishes{}, restarts{"--restart"};
        for (const QString when : {"start", "middle", "end"}) {
            QTest::newRow(qPrintable("finishes first, Read at the " + when)) << finishes << when;
            QTest::newRow(qPrintable("starts again, Read at the " + when)) << restarts << when;
        }
    }

    // However the instrument treats a command that comes during an answer,
    // a second Read leaves the text with one answer, whole, never parts of two.
    void read_again_shows_one_whole_answer()
    {
        QFETCH(QStringList, behaviour);
        QFETCH(QString, when);
        const QStringList options = QStringList{"--records", "1500", "--rate", "10836"} + behaviour;
        const QString all = QString::fromLatin1(answer_bytes(options));
        plug_in(options);
        press_read();
        // The command goes out after a quiet second: the answer starts then.
        if (when == "start") {
            QTRY_VERIFY(!text_whole().isEmpty());
        } else if (when == "middle") {
            QTRY_VERIFY(text_whole().size() > 2000);
            QVERIFY2(text_whole().size() < all.size(), "the answer was over before the test could act in its middle");
        } else if (when == "end") {
            QTRY_COMPARE_WITH_TIMEOUT(text_whole(), all, 20000);
        }
        press_read();
        if (when != "end")
            QCOMPARE(w.status->text(), QString("Waiting for the earlier answer to end…"));
        QTRY_VERIFY2_WITH_TIMEOUT(text_whole() == all, qPrintable(ending_of(text_whole())), 30000);
        QTest::qWait(1500);  // a second copy of the answer would have begun by now
        QVERIFY2(text_whole() == all, qPrintable(ending_of(text_whole())));
    }

    void answer_cut_off_mid_line_then_read_again()
    {
        // Each frame is answered with the file: whole lines, then "4,5".
        const QByteArray lines = answer_bytes({"--records", "2", "--chinese-title", "--crlf"});
        QTemporaryFile answer;
        QVERIFY(answer.open());
        answer.write(lines + "4,5");
        answer.close();
        plug_in({"--file", answer.fileName()});
        const QString expected = QString::fromUtf8("序号,高度(m),距离(m)\r\n") +
                                 QString::fromLatin1(lines.mid(lines.indexOf('\n') + 1));
        press_read();
        QTRY_COMPARE(text_whole(), expected);
        const std::string reported = capture_stderr([&] {
            press_read();
            QTRY_COMPARE(text_whole(), expected);
            QTest::qWait(250);
        });
        QCOMPARE(text_whole(), expected);
        QCOMPARE(reported, std::string("receive: 3 bytes of an unfinished line from the previous connection dropped\n"));
    }

    void hang_up_mid_answer_keeps_what_came()
    {
        const QStringList options{"--records", "100", "--hangup-after", "40"};
        const QString all = QString::fromLatin1(answer_bytes(options));
        const QString first_40 = all.left(int(all.indexOf("40,")));
        QCOMPARE(first_40.count('\n'), 40);
        plug_in(options);
        const std::string printed = capture_stdout([&] {
            press_read();
            QTRY_COMPARE(text_whole(), first_40);
            QVERIFY(instrument_ended(instrument, 10000));
            QTest::qWait(300);
        });
        QCOMPARE(text_whole(), first_40);
        QCOMPARE(QString::fromStdString(printed), QString());
        // The next Read finds the line dead but still listed: it connects
        // or not, and shows nothing it did not receive.
        capture_stdout([&] { press_read(); });
        QTest::qWait(300);
        QVERIFY(text_whole().isEmpty() || text_whole() == "Device not connected");
    }

    void closing_while_records_arrive_ends_promptly()
    {
        plug_in({"--records", "65535"});
        press_read();
        QTRY_VERIFY(text_whole().size() > 1000);
        w.root->close();
        QElapsedTimer ending;
        ending.start();
        main_window_destroy();  // stops the loop and waits for its threads
        qInfo("receive threads ended %lld ms after the window closed", ending.elapsed());
        QVERIFY(!main_window());
        w = {};
    }
};

QTEST_MAIN(ReceiveSimTest)
#include "test_receive_sim.moc"
