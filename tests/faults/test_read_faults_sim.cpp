// The port failing during a Read on the real serial path: libserialport on
// the simulated instrument, plugged in as a USB port (run under
// in-usb-ns.sh), with the real window (offscreen) and receive loop. After
// each fault the instrument comes back under another port name and the next
// Read downloads its whole answer.
#include "app/window_fixture.h"
#include "support/capture_stdout.h"
#include "support/instrument.h"

#include <QtTest>

namespace {

QString answer_of(const QStringList &options)
{
    QProcess sim;
    sim.start(beside_test(INSTRUMENT_SIM), QStringList(options) << "--print-answer");
    sim.waitForFinished(10000);
    return QString::fromLatin1(sim.readAllStandardOutput());
}

enum class Fault {
    gone_before_read,   // listed, but the line hung up: the open fails
    unplugged_mid_answer, // unplugged and hung up while lines arrive
    hang_up_between_polls, // hangs up once every byte sent was taken
};

} // namespace

Q_DECLARE_METATYPE(Fault)

class ReadFaultsSimTest : public QObject {
    Q_OBJECT
    Window w;
    Instrument first, second;

    void press_read() { QTest::mouseClick(w.button1, Qt::LeftButton); }

private slots:
    void initTestCase() { QVERIFY(!qEnvironmentVariable("USB_NS_HOLDER").isEmpty()); }

    void init()
    {
        capture_stdout([] { main_window_build(); });
        w = find_window();
        QVERIFY(w.root && w.button1);
    }

    void cleanup()
    {
        main_window_destroy();
        for (Instrument *i : {&first, &second}) {
            stop_instrument(*i);
            if (!i->name.isEmpty())
                unplug(*i);
            i->name.clear();
        }
    }

    void port_fails_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QStringList>("options");
        QTest::newRow("hung up before Read") << Fault::gone_before_read << QStringList{"--records", "20"};
        QTest::newRow("unplugged mid-answer")
            << Fault::unplugged_mid_answer << QStringList{"--records", "400", "--rate", "3000", "--piece", "7"};
        QTest::newRow("hang-up between polls")
            << Fault::hang_up_between_polls << QStringList{"--records", "100", "--hangup-after", "40"};
    }

    void port_fails()
    {
        QFETCH(Fault, fault);
        QFETCH(QStringList, options);
        const QString sent = answer_of(options);
        QVERIFY(sent.count('\n') > 20);

        QVERIFY(start_instrument(first, options));
        QVERIFY(plug(first, "ttyACM0"));
        QString shown;
        const std::string printed = capture_stdout([&] {
            switch (fault) {
            case Fault::gone_before_read:
                stop_instrument(first);
                press_read();
                QCOMPARE(text_whole(), QString("Device not connected"));
                break;
            case Fault::unplugged_mid_answer:
                press_read();
                QTRY_VERIFY(text_whole().count('\n') >= 5);
                QVERIFY(unplug(first));
                first.name.clear();
                stop_instrument(first);
                break;
            case Fault::hang_up_between_polls:
                press_read();
                // The command waits on the window's events for a quiet second.
                QTRY_VERIFY_WITH_TIMEOUT(instrument_ended(first, 10), 15000);
                break;
            }
            QTest::qWait(500);
            shown = text_whole();
            QTest::qWait(350);
        });
        QCOMPARE(text_whole(), shown); // nothing comes after the fault
        QCOMPARE(QString::fromStdString(printed), QString());
        if (fault == Fault::hang_up_between_polls)
            QCOMPARE(shown, sent.left(sent.indexOf(QStringLiteral("\n40,")) + 1));
        if (fault == Fault::unplugged_mid_answer) {
            QVERIFY(shown.endsWith('\n') && sent.startsWith(shown));
            QVERIFY(shown.size() < sent.size());
        }

        // Plugged in again under another name: the whole answer, after
        // whatever part of a line the loop was still holding.
        const QStringList again{"--records", "30"};
        QVERIFY(start_instrument(second, again));
        QVERIFY(plug(second, "ttyACM1"));
        press_read();
        const QString whole = answer_of(again);
        QTRY_VERIFY_WITH_TIMEOUT(text_whole().endsWith(whole), 15000);
        const QString held = text_whole().chopped(whole.size());
        QVERIFY2(!held.contains('\n'), qPrintable(held));
        if (fault == Fault::unplugged_mid_answer)
            QVERIFY(sent.startsWith(shown + held));
        else
            QCOMPARE(held, QString());
    }
};

QTEST_MAIN(ReadFaultsSimTest)
#include "test_read_faults_sim.moc"
