// Every download kept, through the whole download path: the real window
// (offscreen), libserialport and the receive loop against the simulated
// instrument plugged in as the USB port (run under in-usb-ns.sh). The kept
// file holds exactly the bytes that arrived, and Open brings back the text
// the window showed.
#include "app/open_text.h"
#include "app/translations.h"
#include "app/window_fixture.h"
#include "reception/download_keep.h"
#include "support/capture_stdout.h"
#include "support/instrument.h"

#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <algorithm>

Q_DECLARE_METATYPE(QStringList)

namespace {

// A link that a test put in the folder's place goes as a link: what it
// points to is not the test's to empty.
void forget_download_folder()
{
    if (!QFileInfo(download_folder()).isSymLink())
        QDir(download_folder()).removeRecursively();
    QFile::remove(download_folder());
}

// The receipts' log beside them is no kept download.
QStringList kept_files() { return QDir(download_folder()).entryList({"*.txt"}, QDir::Files); }

QByteArray kept_bytes()
{
    const QStringList files = kept_files();
    if (files.size() != 1)
        return "(" + QByteArray::number(files.size()) + " files)";
    QFile file(download_folder() + '/' + files[0]);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// The line and its tooltip: a long line shows whole in the tooltip.
QString said(const Window &w) { return w.status->text() + '\n' + w.status->toolTip(); }

} // namespace

class KeepSimTest : public QObject {
    Q_OBJECT
    Window w;
    Instrument instrument;
    QTemporaryDir data;
    QTemporaryFile answer_file;

    bool plugged = false;

    void plug_in(const QStringList &options)
    {
        QVERIFY(start_instrument(instrument, options));
        QVERIFY(plug(instrument, "ttyACM0"));
        plugged = true;
    }

    void unplug_instrument()
    {
        stop_instrument(instrument);
        if (plugged)
            unplug(instrument);
        plugged = false;
    }

    void press_read() { QTest::mouseClick(w.button1, Qt::LeftButton); }

    // Options that make the simulator answer each frame with `bytes`, then
    // hang up when `once`.
    QStringList answering(const QByteArray &bytes, bool once = true)
    {
        answer_file.open();
        answer_file.resize(0);
        answer_file.write(bytes);
        answer_file.close();
        QStringList options{"--file", answer_file.fileName()};
        if (once)
            options << "--once";
        return options;
    }

private slots:
    void init()
    {
        QVERIFY(!qEnvironmentVariable("USB_NS_HOLDER").isEmpty());
        QVERIFY(data.isValid());
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
        forget_download_folder();
        capture_stdout([] { main_window_build(); });
        w = find_window();
        QVERIFY(w.root);
    }

    void cleanup()
    {
        main_window_destroy();
        unplug_instrument();
        translations_remove();
        forget_download_folder();
    }

    void kept_file_holds_the_bytes_that_arrived()
    {
        const QStringList whole{"--records", "300", "--crlf", "--chinese-title", "--bad-bytes", "3:80@2", "--piece", "13"};
        const QByteArray sent = answer_bytes(whole);
        QVERIFY(sent.contains("\r\n") && sent.contains('\x80') && sent.startsWith("\xD0\xF2"));
        struct Case {
            const char *name;
            QStringList options;
            QByteArray arrives;
        } cases[] = {
            {"CR LF, Chinese title, a bad byte, writes cutting through lines", whole, sent},
            // The instrument hangs up in the middle of a line: what came, no more.
            {"hang-up mid-line", answering(sent.left(sent.indexOf("\r\n40,") + 5)),
             sent.left(sent.indexOf("\r\n40,") + 5)},
        };
        for (const Case &c : cases) {
            qInfo("%s", c.name);
            QDir(download_folder()).removeRecursively();
            plug_in(c.options);
            press_read();
            QTRY_COMPARE_WITH_TIMEOUT(kept_bytes(), c.arrives, 20000);
            // What the window showed, with the rest of an unfinished line
            // that it holds back until its line feed.
            const QString shown = text_whole();
            const QString opened = received_text(std::string_view(c.arrives.constData(), std::size_t(c.arrives.size())));
            QVERIFY(opened.startsWith(shown));
            QCOMPARE(opened.mid(shown.size()), QString::fromLatin1(c.arrives.mid(c.arrives.lastIndexOf('\n') + 1)));
            QVERIFY(open_file(w.T, download_folder() + '/' + kept_files().value(0)));
            QCOMPARE(text_whole(), opened);
            unplug_instrument();
        }
    }

    void open_of_a_kept_download_shows_what_the_window_showed()
    {
        const QStringList options{"--records", "200", "--crlf", "--chinese-title", "--bad-bytes", "5:A1@end"};
        const QByteArray sent = answer_bytes(options);
        plug_in(options);
        press_read();
        QTRY_COMPARE_WITH_TIMEOUT(text_whole().count('\n'), 201, 20000);
        const QString shown = text_whole();
        QVERIFY(shown.contains(QChar(0xFFFD)));
        QTRY_COMPARE(kept_bytes(), sent);
        w.T->clear();
        QVERIFY(open_file(w.T, download_folder() + '/' + kept_files().value(0)));
        QCOMPARE(text_whole(), shown);
        QCOMPARE(w.T->toPlainText().count(QChar(0x21B5)), shown.count('\r'));
    }

    void nothing_kept_without_an_answer()
    {
        // The instrument is there and says nothing; then it is not there at all.
        plug_in(answering({}, false));
        press_read();
        QTRY_VERIFY_WITH_TIMEOUT(w.status->text().startsWith("No answer"), 10000);
        unplug_instrument();
        capture_stdout([&] { press_read(); });
        QCOMPARE(text_whole(), QString("Device not connected"));
        QCOMPARE(kept_files(), QStringList());
    }

    void a_folder_that_refuses_costs_one_line_and_one_message()
    {
        QVERIFY(QDir().mkpath(QFileInfo(download_folder()).path()));
        QFile in_the_way(download_folder());  // a file where the folder should be
        QVERIFY(in_the_way.open(QIODevice::WriteOnly));
        in_the_way.close();
        const QStringList options{"--records", "300", "--crlf", "--chinese-title"};
        const QByteArray sent = answer_bytes(options);
        const QString all = received_text(std::string_view(sent.constData(), std::size_t(sent.size())));
        plug_in(options);
        const std::string reported = capture_stderr([&] {
            press_read();
            QTRY_VERIFY_WITH_TIMEOUT(said(w).contains("Download not kept"), 10000);
            QTRY_COMPARE_WITH_TIMEOUT(text_whole(), all, 20000);
        });
        QCOMPARE(QString::fromStdString(reported),
                 QString("download not kept: %1: the folder cannot be made\n").arg(download_folder()));
        // Still said once the download is over, after its count, naming the
        // folder, and more than a message's few seconds later.
        const QString not_kept = QString("Download not kept: %1 cannot be written").arg(download_folder());
        QTRY_VERIFY_WITH_TIMEOUT(said(w).contains("301 lines received"), 10000);
        QVERIFY2(said(w).contains(not_kept), qPrintable(said(w)));
        QTest::qWait(3500);
        QVERIFY2(said(w).contains(not_kept), qPrintable(said(w)));
        // A Copy's message says its own, then the warning is back.
        capture_stdout([&] { QTest::mouseClick(w.button2, Qt::LeftButton); });
        QVERIFY2(said(w).startsWith("Copied 301 lines"), qPrintable(said(w)));
        QTRY_VERIFY2_WITH_TIMEOUT(said(w).contains(not_kept), qPrintable(said(w)), 5000);

        // Until the next Read, which keeps its download again.
        QVERIFY(QFile::remove(download_folder()));
        unplug_instrument();
        plug_in(options);
        press_read();
        QTRY_COMPARE_WITH_TIMEOUT(text_whole(), all, 20000);
        QVERIFY2(!said(w).contains("not kept"), qPrintable(said(w)));
        QTRY_COMPARE(kept_bytes(), sent);
    }

    // sysfs takes no new file, from root neither: the system's own reason
    // goes to standard error in English under zh_CN as well, and the status
    // line names the folder, not the file the user never chose.
    void a_file_the_system_refuses_is_told_in_english_naming_the_folder()
    {
        QVERIFY2(QFileInfo("/sys/kernel").isDir(), "this test needs sysfs");
        QVERIFY(QDir().mkpath(QFileInfo(download_folder()).path()));
        QVERIFY(QFile::link("/sys/kernel", download_folder()));
        translations_install(true);
        plug_in({"--records", "20"});
        const QString folder = download_folder();
        const std::string reported = capture_stderr([&] {
            press_read();
            QTRY_VERIFY_WITH_TIMEOUT(said(w).contains(folder), 10000);
            QTRY_COMPARE_WITH_TIMEOUT(text_whole().count('\n'), 21, 20000);
        });
        translations_remove();
        QVERIFY2(!said(w).contains(".txt"), qPrintable(said(w)));
        const QString english = QString::fromStdString(reported);
        const QString start = "download not kept: " + folder + '/';
        QVERIFY2(english.startsWith(start) && english.endsWith('\n') && english.count('\n') == 1, qPrintable(english));
        const qsizetype reason = english.indexOf(".txt: ");
        QVERIFY2(reason > 0, qPrintable(english));
        const QString why = english.mid(reason + 6).trimmed();
        QVERIFY2(!why.isEmpty() && std::all_of(why.begin(), why.end(), [](QChar c) { return c.unicode() < 128; }),
                 qPrintable(english));
    }
};

QTEST_MAIN(KeepSimTest)
#include "test_keep_sim.moc"
