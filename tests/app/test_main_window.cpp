// The main window offscreen: layout, labels, menu, Read, Copy, Clear, closing
// and appends from other threads, over scripted serial ports.
#include "app/save.h"
#include "app/status_line.h"
#include "support/capture_stdout.h"
#include "window_fixture.h"

#include <QClipboard>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <thread>

namespace {

// The port a test lists when Read is to find an instrument. Its second field carries the USB ids;
// the "no tagged port" row further down lists a port without them, and Read passes that one over.
const PortListEntry instrument{"/dev/ttyACM0", "USB VID:PID=0483:5740 SER=1"};
const QChar arrow(0x21B5);  // what the area shows for a carriage return, and a character of its own

// An empty file name is what Save gets when the user cancels. Standing in for the dialog, it lets
// a test click Save without a window that waits for an answer.
QString dialog_cancelled() { return {}; }

// A key that produces `text`, whatever key that takes on a keyboard.
void type(QWidget *widget, const QString &text)
{
    // No key code stands for a character such as U+21B5, so the event carries Key_unknown and the
    // text itself, and the editor inserts what the text says.
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text, Qt::NoModifier);
}

// Without an anchor nothing is selected: both ends land on `position`. With one, the text between
// the two is selected: put_cursor(area, 3, 2) selects the single character between positions 2 and
// 3.
void put_cursor(QPlainTextEdit *area, int position, int anchor = -1)
{
    QTextCursor cursor = area->textCursor();
    // A plain setPosition moves the anchor along with the cursor, so this call has to come first;
    // the next one moves the cursor alone and leaves the anchor here.
    cursor.setPosition(anchor < 0 ? position : anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    // textCursor() hands out a copy, so the area takes no notice of the moves until the cursor is
    // set back.
    area->setTextCursor(cursor);
}

// A null pointer removes the variable rather than leaving it alone, so nothing from the
// environment the tests were started in can decide the labels.
void set_locale(const char *lc_all, const char *lc_ctype, const char *lang)
{
    auto put = [](const char *name, const char *value) {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    };
    put("LC_ALL", lc_all);
    put("LC_CTYPE", lc_ctype);
    put("LANG", lang);
}

} // namespace

// Qt Test calls init() and cleanup() around each test and each data row. A test first sets up the
// ports and the locale it wants and then calls build() itself, because the window chooses its
// labels and prints the locale while it is being built.
class MainWindowTest : public QObject {
    Q_OBJECT
    FakeSystem system;
    // Pointers into the window of the running test, filled by build(). They do not own the widgets
    // and must not be used between cleanup() and the next build().
    Window w;
    // What the program prints while the window is built; labels() compares it whole with the
    // expected locale line.
    std::string startup_output;

    // This helper stays outside the slots section, since Qt Test would run a private slot as a
    // test of its own.
    void build()
    {
        startup_output = capture_stdout([] { main_window_build(); });
        // The widgets can be looked up only once main_window_build() has made them.
        w = find_window();
        QVERIFY(w.root && w.T && w.S && w.menu && w.button1 && w.button2 && w.button4 && w.status);
    }

private slots:
    void init()
    {
        // A fresh system also resets what the fake has recorded. Checks such as list_calls being 2
        // or handles holding one entry count from here.
        system = FakeSystem{};
        com_use_port_access(&fake_access(system));
        // A fixed English locale is the starting point; labels() replaces it before it builds the
        // window.
        set_locale(nullptr, nullptr, "en_US.UTF-8");
    }

    void cleanup()
    {
        // The window goes while the scripted ports are still in place: a test such as
        // read_sends_the_frame ends with its port open.
        main_window_destroy();
        com_use_port_access(nullptr);
    }

    void layout()
    {
        build();
        QCOMPARE(w.root->windowTitle(), QString("Data Manage"));
        // Equal minimum and maximum sizes are what keep the user from resizing the window, so the
        // fixed coordinates below hold.
        QCOMPARE(w.root->minimumSize(), QSize(700, 600));
        QCOMPARE(w.root->maximumSize(), QSize(700, 600));
        QCOMPARE(w.root->size(), QSize(700, 600));
        QCOMPARE(w.T->geometry(), QRect(0, 0, 680, 520));
        // The scroll bar is a widget of its own beside the text: 680 + 20 fills the width of 700.
        // The area's built-in bar is switched off, or there would be two.
        QCOMPARE(w.S->geometry(), QRect(680, 0, 20, 520));
        QCOMPARE(w.S->orientation(), Qt::Vertical);
        QVERIFY(w.S->isVisible());
        QCOMPARE(w.T->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        const QList<QPushButton *> left_to_right{w.button4, w.button2, w.button1};
        for (int i = 0; i < 3; ++i) {
            // The buttons stand 180 apart: Save at x = 124, Copy at 304 and Read at 484.
            QCOMPARE(left_to_right[i]->pos(), QPoint(124 + 180 * i, 550));
            QCOMPARE(left_to_right[i]->size(), w.button1->size());
            const QFontMetrics metrics(left_to_right[i]->font());
            QVERIFY(left_to_right[i]->width() >= 10 * metrics.horizontalAdvance('0'));
            // QRect::bottom() is the last row inside the rectangle, so a value below 600 means
            // that the whole button lies in the window.
            QVERIFY(left_to_right[i]->geometry().bottom() < 600);
        }
        QCOMPARE(w.T->font().pointSize(), 20);
        // families() gives the names asked for, not the font found in their place, so this holds
        // on a machine without the font as well.
        QCOMPARE(w.T->font().families().first(), QString::fromUtf8("宋体"));
        QVERIFY(!w.T->isReadOnly());
        QVERIFY(!w.root->windowIcon().isNull());
        // value(0) yields an invalid size for an empty list, which makes the comparison fail
        // instead of reading past the end.
        QCOMPARE(w.root->windowIcon().availableSizes().value(0), QSize(148, 128));
        QCOMPARE(w.status->text(), QString());
    }

    // An empty lc_all or lang means that the variable is unset. `line` is the language and
    // encoding pair printed at startup, without its line end. Chinese labels belong to the
    // language zh_CN exactly, whatever the encoding.
    void labels_data()
    {
        QTest::addColumn<QByteArray>("lc_all");
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("labels");  // Save, Copy, Read

        const QStringList chinese{QString::fromUtf8("保存文件"), QString::fromUtf8("拷贝记录"),
                                  QString::fromUtf8("读取记录")};
        const QStringList english{"Save", "Copy", "Read"};
        QTest::newRow("zh_CN") << QByteArray("zh_CN.UTF-8") << QByteArray() << "('zh_CN', 'UTF-8')" << chinese;
        // With LC_ALL unset, LANG decides both the printed pair and the labels.
        QTest::newRow("zh_CN from LANG") << QByteArray() << QByteArray("zh_CN.GB2312") << "('zh_CN', 'GB2312')"
                                         << chinese;
        // Sharing the language code zh is not enough: zh_TW gets the English labels.
        QTest::newRow("zh_TW") << QByteArray("zh_TW.UTF-8") << QByteArray() << "('zh_TW', 'UTF-8')" << english;
        // Locale names are case-sensitive: the system knows no "zh_cn".
        QTest::newRow("zh_cn lower case") << QByteArray("zh_cn.UTF-8") << QByteArray() << "('zh_cn', None)"
                                          << english;
        QTest::newRow("en_US") << QByteArray("en_US.UTF-8") << QByteArray() << "('en_US', 'UTF-8')" << english;
        QTest::newRow("C") << QByteArray("C") << QByteArray() << "(None, None)" << english;
        QTest::newRow("POSIX") << QByteArray("POSIX") << QByteArray() << "(None, None)" << english;
        QTest::newRow("unset") << QByteArray() << QByteArray() << "(None, None)" << english;
        // The two variables ask for different labels here, so the row shows which one won. It also
        // shows the encoding respelled: ISO-8859-1 in the name, ISO8859-1 in the output.
        QTest::newRow("LC_ALL wins over LANG") << QByteArray("en_GB.ISO-8859-1") << QByteArray("zh_CN.UTF-8")
                                               << "('en_GB', 'ISO8859-1')" << english;
        // The encoding the locale uses, whether or not it is installed here,
        // under its usual name rather than as the name spells it.
        QTest::newRow("zh_CN without encoding") << QByteArray() << QByteArray("zh_CN") << "('zh_CN', 'GB2312')"
                                                << chinese;
        QTest::newRow("zh_CN.utf8") << QByteArray() << QByteArray("zh_CN.utf8") << "('zh_CN', 'UTF-8')" << chinese;
        QTest::newRow("zh_CN.gbk") << QByteArray("zh_CN.gbk") << QByteArray() << "('zh_CN', 'GBK')" << chinese;
        QTest::newRow("en_US without encoding") << QByteArray("en_US") << QByteArray() << "('en_US', 'ISO8859-1')"
                                                << english;
        // The part after @ counts for the encoding: de_DE@euro gives ISO8859-15, while en_US
        // without a modifier gives ISO8859-1.
        QTest::newRow("modifier") << QByteArray("de_DE@euro") << QByteArray() << "('de_DE', 'ISO8859-15')" << english;
        // C names no language, but an encoding written after it is still reported, unlike in the
        // plain C row, where both are None.
        QTest::newRow("C.UTF-8") << QByteArray("C.UTF-8") << QByteArray() << "(None, 'UTF-8')" << english;
        QTest::newRow("C.utf8, installed") << QByteArray("C.utf8") << QByteArray() << "(None, 'UTF-8')" << english;
        QTest::newRow("unknown to the system") << QByteArray("xx_YY") << QByteArray() << "('xx_YY', None)" << english;
        // An unknown encoding becomes None without taking the language with it, so the labels are
        // still Chinese.
        QTest::newRow("encoding unknown to the system") << QByteArray("zh_CN.nonsense") << QByteArray()
                                                        << "('zh_CN', None)" << chinese;
    }

    void labels()
    {
        if (QSysInfo::productType() == "windows")
            QSKIP("Windows takes the user's locale from its settings, not the environment: the wine window test sets it");
        QFETCH(QByteArray, lc_all);
        QFETCH(QByteArray, lang);
        QFETCH(QString, line);
        QFETCH(QStringList, labels);
        set_locale(lc_all.isEmpty() ? nullptr : lc_all.constData(), nullptr,
                   lang.isEmpty() ? nullptr : lang.constData());
        build();
        // The whole output is compared, so one more line printed at startup would fail every row.
        QCOMPARE(QString::fromStdString(startup_output), line + "\n");
        // The same order as in the labels column and on the screen: Save, Copy, Read.
        QCOMPARE((QStringList{w.button4->text(), w.button2->text(), w.button1->text()}), labels);
        // The status line sits beneath the buttons, whatever height the
        // locale's font gives them, and holds a whole line of its font.
        for (QWidget *other : std::initializer_list<QWidget *>{w.T, w.S, w.button1, w.button2, w.button4})
            QVERIFY(!w.status->geometry().intersects(other->geometry()));
        QVERIFY(w.root->rect().contains(w.status->geometry()));
        QVERIFY(w.status->contentsRect().height() >= w.status->fontMetrics().height());
        QStringList items;
        for (QAction *action : w.menu->actions())
            items << action->text();
        // The menu stays English in every locale, also where the buttons are Chinese. The order
        // matters to other tests: they reach Clear as actions().at(1).
        QCOMPARE(items, (QStringList{"Copy", "Clear", "Read", "Settings…"}));
        QVERIFY(!w.menu->isTearOffEnabled());
    }

    void startup_leaves_no_file_behind()
    {
        QTemporaryDir dir;
        const QString before = QDir::currentPath();
        QDir::setCurrent(dir.path());
        build();
        // The directory is put back before the check, because a failing QCOMPARE leaves the test
        // at once and the later tests would then run in a directory that QTemporaryDir has
        // deleted.
        QDir::setCurrent(before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    // The text area says the same in every failure; the status line tells
    // them apart (the texts themselves: test_port_status).
    void read_without_instrument_data()
    {
        QTest::addColumn<std::vector<PortListEntry>>("ports");
        QTest::addColumn<int>("open_failure");  // a PortResult; opened: the open does not fail
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("status");  // its beginning
        const int opens = int(PortResult::opened);
        const QString not_found = "Instrument not found — is it plugged in and switched on?";
        // An empty port list and a list without an instrument give the same status; only the empty
        // list also prints a line to standard output.
        QTest::newRow("no ports at all") << std::vector<PortListEntry>{} << opens
                                         << QString("The Serial port can't find!\n") << not_found;
        QTest::newRow("no tagged port") << std::vector<PortListEntry>{{"/dev/ttyS0", "ttyS0"}} << opens << QString()
                                        << not_found;
        QTest::newRow("permission refused") << std::vector{instrument} << int(PortResult::refused) << QString()
                                            << QString("The instrument is on ttyACM0, but you may not open it — ");
        QTest::newRow("port held elsewhere")
            << std::vector{instrument} << int(PortResult::busy) << QString()
            << QString("ttyACM0 is in use by another program — close it and press Read again");
        QTest::newRow("another failure") << std::vector{instrument} << int(PortResult::failed) << QString()
                                         << QString("Cannot open ttyACM0: Input/output error");
    }

    void read_without_instrument()
    {
        QFETCH(std::vector<PortListEntry>, ports);
        QFETCH(int, open_failure);
        QFETCH(QString, output);
        QFETCH(QString, status);
        system.ports = ports;
        // Rows whose port opens leave the fake alone. In the others the open of the instrument's
        // device, and of no other, ends with the row's result.
        if (PortResult(open_failure) != PortResult::opened) {
            system.failing_devices = {instrument.device};
            system.open_failure.result = PortResult(open_failure);
        }
        build();
        // Text that was there before shows that Read replaces the area's content with its message
        // instead of adding to it.
        w.T->setPlainText("typed by the user");
        const std::string printed = capture_stdout([&] { QTest::mouseClick(w.button1, Qt::LeftButton); });
        QCOMPARE(text_whole(), QString("Device not connected"));
        QCOMPARE(QString::fromStdString(printed), output);
        // Shortened in its middle, it is whole in the tooltip's first line.
        const QString whole = w.status->text().contains(QChar(0x2026)) ? w.status->toolTip().section('\n', 0, 0)
                                                                      : w.status->text();
        QVERIFY2(whole.startsWith(status), qPrintable(whole));
        // A failure is set apart by colour as well: the status does not use the window's ordinary
        // text colour.
        QVERIFY(w.status->palette().color(QPalette::WindowText) != w.root->palette().color(QPalette::WindowText));
        // A second Read empties the area and tries again; one within the
        // double-click interval would be the same Read.
        QTest::qWait(QApplication::doubleClickInterval() + 1);
        capture_stdout([&] { QTest::mouseClick(w.button1, Qt::LeftButton); });
        QCOMPARE(text_whole(), QString("Device not connected"));
        // Each Read lists the ports again, so an instrument plugged in between two attempts can be
        // found by the second.
        QCOMPARE(system.list_calls, 2);
    }

    void read_names_the_port_and_the_usb_device()
    {
        const PortListEntry named{"/dev/ttyACM2", "USB VID:PID=0483:5740", "Virtual COM Port", "Maker"};
        // Both entries carry the instrument's USB ids. The first in the list is read, the other is
        // only mentioned in the status.
        system.ports = {named, instrument};
        build();
        capture_stdout([&] { QTest::mouseClick(w.button1, Qt::LeftButton); });
        QCOMPARE(text_whole(), QString());
        QCOMPARE(w.status->text(), "Waiting for the instrument on ttyACM2… (2 instruments found: ttyACM2, ttyACM0; reading the first)");
        QCOMPARE(w.status->toolTip(), "USB device on ttyACM2: Virtual COM Port, Maker");
        // Finding a second instrument must not open it: one open is recorded, that of the first.
        QCOMPARE(system.opened, std::vector<std::string>{named.device});
        // Clear before the answer leaves the download going: the port stays named.
        w.menu->actions().at(1)->trigger();
        QCOMPARE(w.status->toolTip(), "USB device on ttyACM2: Virtual COM Port, Maker");
    }

    void read_sends_the_frame()
    {
        system.ports = {instrument};
        build();
        w.T->setPlainText("old");
        // The click returns with the old text gone and the port open, but with nothing written
        // yet.
        QTest::mouseClick(w.button1, Qt::LeftButton);
        QCOMPARE(text_whole(), QString());
        // Checked before use: last() has no port to give if Read opened none.
        QVERIFY(system.last());
        // Only once the line has been heard quiet for a second on the new port.
        QCOMPARE(system.last()->writes.size(), std::size_t(0));
        // QTRY_COMPARE keeps the event loop running while it waits, by default for up to five
        // seconds, which leaves room for the second of quiet. The length is given with the bytes,
        // so exactly three are compared.
        QTRY_COMPARE(system.last()->writes, std::vector<std::string>{std::string("\x5A\xBB\x35", 3)});
    }

    // Texts that a plain trip through a Qt text document would alter, such as carriage returns and
    // no-break spaces, and the empty text.
    void copy_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("records with CR") << QString("No.,H,D\r\n1,2.5,3\r\n");
        QTest::newRow("NBSP, CR alone, no final line end") << QString::fromUtf8("a\u00A0b\rc\n\nd");
        QTest::newRow("Chinese") << QString::fromUtf8("点号,高程,距离\n");
        QTest::newRow("empty") << QString();
    }

    void copy()
    {
        QFETCH(QString, text);
        build();
        // Old content on the clipboard makes a Copy that does nothing visible; in the empty row it
        // has to be replaced by an empty text.
        QGuiApplication::clipboard()->setText("earlier content");
        text_append(text);
        QCOMPARE(text_whole(), text);
        const std::string printed = capture_stdout([&] { QTest::mouseClick(w.button2, Qt::LeftButton); });
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        // Copy also prints the text, followed by one line end of its own.
        QCOMPARE(QString::fromStdString(printed), text + "\n");
    }

    void typed_text_counts()
    {
        build();
        w.T->setFocus();
        QTest::keyClicks(w.T, "1,2,3");
        QTest::keyClick(w.T, Qt::Key_Return);
        QTest::keyClicks(w.T, "4");
        // Qt's editors enter U+2028 for Shift+Return by default. Here it has to come out as \n,
        // while a U+2028 that arrives with the text stays what it is.
        QTest::keyClick(w.T, Qt::Key_Return, Qt::ShiftModifier);  // a line break like any other
        QTest::keyClicks(w.T, "5");
        QCOMPARE(text_whole(), QString("1,2,3\n4\n5"));
    }

    // The area shows a carriage return as U+21B5, so the rows mix returns with real U+21B5
    // characters, which look the same on the screen and must still be told apart on the way out.
    void text_leaves_as_it_came_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("CR alone") << QString("a\rb");
        QTest::newRow("CR LF") << QString("No.,H,D\r\n1,2.5,3\r\n");
        QTest::newRow("CR at the end") << QString("11.444\r");
        QTest::newRow("U+21B5 of its own") << QString("11.444") + arrow;
        // Six characters in a row that the area draws alike: a return, two arrows, two returns and
        // an arrow.
        QTest::newRow("CR and U+21B5 next to each other") << QString("\r") + arrow + arrow + "\r\r" + arrow;
        // QPlainTextEdit's own toPlainText() turns no-break spaces into ordinary ones, so this row
        // fails if the text is taken from there unchanged.
        QTest::newRow("NBSP") << QString::fromUtf8("1\u00A0,2, 3\u00A0\n");
        QTest::newRow("U+2028") << QString::fromUtf8("a\u2028b\u2028");
        QTest::newRow("Chinese, empty lines") << QString::fromUtf8("\n\n点号,高程,距离\r\n\n");
    }

    // Every way out of the area gives the characters it holds: Ctrl+C and
    // Ctrl+X of a selection (drag and the X11 selection take the same data),
    // and the Copy command, after an append or a paste.
    void text_leaves_as_it_came()
    {
        QFETCH(QString, text);
        build();
        QClipboard *clipboard = QGuiApplication::clipboard();
        w.T->setFocus();

        text_append(text);
        QCOMPARE(text_whole(), text);
        QTest::keySequence(w.T, QKeySequence::SelectAll);
        QTest::keySequence(w.T, QKeySequence::Copy);
        QCOMPARE(clipboard->text(), text);
        QCOMPARE(clipboard->mimeData()->formats(), QStringList{"text/plain"});

        clipboard->setText("earlier content");
        capture_stdout([&] { QTest::mouseClick(w.button2, Qt::LeftButton); });
        QCOMPARE(clipboard->text(), text);

        // Cutting must fill the clipboard with the real characters before they leave the area; the
        // paste below takes them from there.
        QTest::keySequence(w.T, QKeySequence::SelectAll);
        QTest::keySequence(w.T, QKeySequence::Cut);
        QCOMPARE(clipboard->text(), text);
        QCOMPARE(text_whole(), QString());

        // Pasted back, also into the middle of a line, and copied again.
        QTest::keyClicks(w.T, "<>");
        // The cursor now stands between < and >, so the paste has text on both sides of it.
        QTest::keyClick(w.T, Qt::Key_Left);
        QTest::keySequence(w.T, QKeySequence::Paste);
        QCOMPARE(text_whole(), "<" + text + ">");
        // Selects just what was pasted. Each character, line ends included, takes one position in
        // the document: "a\rb" runs from 1 to 4.
        put_cursor(w.T, 1 + int(text.size()), 1);
        QTest::keySequence(w.T, QKeySequence::Copy);
        QCOMPARE(clipboard->text(), text);
        clipboard->setText("earlier content");
        QTest::keySequence(w.T, QKeySequence::Undo);
        QTest::keySequence(w.T, QKeySequence::Redo);
        const std::string printed = capture_stdout([&] { QTest::mouseClick(w.button2, Qt::LeftButton); });
        QCOMPARE(clipboard->text(), "<" + text + ">");
        QCOMPARE(QString::fromStdString(printed), "<" + text + ">\n");
    }

    // Typed text takes on its neighbour's format; a U+21B5 typed next to, or
    // over, the stand-in of a carriage return must not become one.
    void typing_next_to_a_carriage_return()
    {
        build();
        w.T->setFocus();
        text_append("1\r");
        w.T->moveCursor(QTextCursor::End);
        type(w.T, arrow);  // at the end, right after the stand-in
        QCOMPARE(text_whole(), "1\r" + QString(arrow));
        put_cursor(w.T, 1);  // right before it
        type(w.T, arrow);
        QCOMPARE(text_whole(), "1" + QString(arrow) + "\r" + arrow);
        put_cursor(w.T, 3, 2);  // the stand-in selected, typed over
        type(w.T, arrow);
        QCOMPARE(text_whole(), "1" + QString(arrow) + arrow + arrow);
        QTest::keySequence(w.T, QKeySequence::Undo);
        QCOMPARE(text_whole(), "1" + QString(arrow) + "\r" + arrow);
        QTest::keySequence(w.T, QKeySequence::Redo);
        QCOMPARE(text_whole(), "1" + QString(arrow) + arrow + arrow);

        // At the start of a line that begins with a stand-in, and after Enter.
        text_clear();
        text_append("\r\n");
        put_cursor(w.T, 0);
        type(w.T, arrow);
        QCOMPARE(text_whole(), QString(arrow) + "\r\n");
        put_cursor(w.T, 2);
        QTest::keyClick(w.T, Qt::Key_Return);
        type(w.T, arrow);
        QCOMPARE(text_whole(), QString(arrow) + "\r\n" + arrow + "\n");
    }

    void clicked_buttons_leave_the_keyboard_to_the_text_area()
    {
        system.ports = {instrument};
        // Save is clicked below, and its cancelled dialog makes the click return at once.
        save_use_file_name_reader(dialog_cancelled);
        build();
        // Without an active window Qt reports no focus widget, and the keys sent to nullptr below
        // would have nowhere to go.
        QVERIFY(QTest::qWaitForWindowActive(w.root));
        QCOMPARE(QApplication::focusWidget(), w.T);
        const auto click = [](QPushButton *button) {
            capture_stdout([&] { QTest::mouseClick(button, Qt::LeftButton); });
        };
        // Keys go wherever the keyboard is.
        click(w.button4);
        QTest::keyClicks(nullptr, "save");
        click(w.button2);
        QTest::keyClicks(nullptr, "copy");
        save_use_file_name_reader(nullptr);
        // Copy ran between the two words, so the clipboard holds the first alone while the area
        // holds both. Had a button kept the keyboard, its word would be missing from the area.
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("save"));
        QCOMPARE(text_whole(), QString("savecopy"));

        // Read empties the area; a Space after it is a space, not a second Read.
        click(w.button1);
        QTest::keyClicks(nullptr, "read ");
        QCOMPARE(text_whole(), QString("read "));
        // A Space that pressed the Read button again would have opened the port a second time.
        QCOMPARE(system.handles.size(), std::size_t(1));
        // Typing into the area does not disturb the download: the command still goes out after the
        // quiet wait.
        QTRY_COMPARE(system.last()->writes.size(), std::size_t(1));
    }

    void clear_from_the_menu()
    {
        build();
        text_append("1,2,3\n");
        w.menu->actions().at(1)->trigger();
        QCOMPARE(text_whole(), QString());
    }

    void right_press_posts_the_menu_on_the_text_area_only()
    {
        build();
        const QPoint at(200, 150);
        // The press alone, with no release, has to bring up the menu. It goes to the viewport, the
        // child widget that receives a text area's mouse events.
        QTest::mousePress(w.T->viewport(), Qt::RightButton, {}, at);
        QTRY_VERIFY(w.menu->isVisible());
        QCOMPARE(w.menu->pos(), w.T->viewport()->mapToGlobal(at));
        w.menu->hide();

        // The editor's own context menu is gone too.
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(10, 10), w.T->viewport()->mapToGlobal(QPoint(10, 10)));
        QCoreApplication::sendEvent(w.T->viewport(), &event);
        QCOMPARE(QApplication::activePopupWidget(), nullptr);

        const QList<QPair<QWidget *, QPoint>> elsewhere{
            {w.S, QPoint(10, 200)}, {w.button1, QPoint(5, 5)}, {w.root, QPoint(350, 580)}};
        // Platforms differ in whether a context menu belongs to the press or the release, so each
        // widget gets both and the context-menu event too, and none of them may open a popup.
        for (const auto &[widget, point] : elsewhere) {
            QTest::mousePress(widget, Qt::RightButton, {}, point);
            QTest::mouseRelease(widget, Qt::RightButton, {}, point);
            QContextMenuEvent menu_event(QContextMenuEvent::Mouse, point, widget->mapToGlobal(point));
            QCoreApplication::sendEvent(widget, &menu_event);
            QCOMPARE(QApplication::activePopupWidget(), nullptr);
            QVERIFY(!w.menu->isVisible());
        }
    }

    void long_status_is_shortened_in_its_middle()
    {
        build();
        // The 200 letters make the reason too wide for the status line, whatever its font. What
        // the user needs is at the ends: what failed, and the file's name with the cause.
        const QString reason = "Cannot write /" + QString(200, 'd') + "/records.xls: Permission denied";
        status_save_failed(reason);
        const QString shown = w.status->text();
        QVERIFY(shown.startsWith("Not saved: Cannot write /d"));
        QVERIFY(shown.contains(QChar(0x2026)));
        QVERIFY(shown.endsWith("/records.xls: Permission denied"));
        // Measured in the label's own font, the shortened text fits inside its margins; the
        // tooltip keeps the reason whole.
        QVERIFY(w.status->fontMetrics().horizontalAdvance(shown) <= w.status->contentsRect().width());
        QCOMPARE(w.status->toolTip(), "Not saved: " + reason);
    }

    void scrollbar_follows_the_text()
    {
        build();
        QString lines;
        for (int i = 0; i < 200; ++i)
            lines += QString("%1,1.5,2.5\n").arg(i);
        text_append(lines);
        // The maximum rises above 0 once the laid-out lines no longer fit the area, so the check
        // waits for that instead of reading it at once.
        QTRY_VERIFY(w.S->maximum() > 0);
        QCOMPARE(w.S->value(), 0);  // appending leaves the view at the top
        // Moved from either side, the two bars keep the same value: first the window's bar drives
        // the text, then the text's hidden bar drives the window's.
        w.S->setValue(w.S->maximum());
        QCOMPARE(w.T->verticalScrollBar()->value(), w.S->maximum());
        w.T->verticalScrollBar()->setValue(3);
        QCOMPARE(w.S->value(), 3);
    }

    void appends_from_another_thread_keep_their_order()
    {
        build();
        QString expected;
        for (int i = 0; i < 3000; ++i)
            expected += QString("%1,1.%2,2.5\r\n").arg(i).arg(i % 7);
        std::thread producer([] {
            for (int i = 0; i < 3000; ++i)
                text_append(QString("%1,1.%2,2.5\r\n").arg(i).arg(i % 7));
        });
        // The window's thread stands still in join() and handles no events, so text_append() must
        // not wait for it, or both would hang. The lines may reach the area only afterwards, while
        // QTRY_COMPARE runs the event loop.
        producer.join();
        QTRY_COMPARE(text_whole(), expected);
    }

    void closing_closes_the_port_and_drops_later_appends()
    {
        system.ports = {instrument};
        build();
        QTest::mouseClick(w.button1, Qt::LeftButton);
        // Kept from before the close, so that the same port can be asked afterwards whether it is
        // still open.
        FakePort *port = system.last();
        QVERIFY(port && port->open);
        text_append("kept\n");
        w.root->close();
        QVERIFY(!port->open);
        std::thread late([] { text_append("late\n"); });
        late.join();
        // Runs the event loop for a moment, so that a late append would have time to arrive;
        // without it the check could pass merely because nothing had been delivered yet.
        QTest::qWait(50);
        // The text stays readable after the window has closed, with what was appended before.
        QCOMPARE(text_whole(), QString("kept\n"));
    }
};

// Makes a main() with a QApplication, which the widgets need. The moc file has to be included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
