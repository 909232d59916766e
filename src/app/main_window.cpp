#include "app/main_window.h"
#include "app/download.h"
#include "app/download_filing.h"
#include "app/line_marks.h"
#include "app/locale_labels.h"
#include "app/plug_in_read.h"
#include "app/port_watch.h"
#include "app/root_window.h"
#include "com/standard_streams.h"
#include "app/status_line.h"
#include "app/text_area.h"
#include "app/text_feed.h"
#include "app/text_model.h"
#include "app/translations.h"
#include "app/window_failure.h"
#include "com/com.h"
#include "export/cells_html.h"
#include "app/save.h"
#include "app/settings_dialog.h"
#include "icon/icon.h"
#include "reception/reception.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWindow>

#include <string>
#include <cstring>
#include <exception>

namespace {

constexpr int bp = 124;

QPointer<RootWindow> root;
QPointer<TextArea> T;
QPointer<QScrollBar> S;
QPointer<QMenu> menu;

// A failure that escapes a command ends that command only.
template <typename Command> auto guarded(const char *name, Command command)
{
    return [name, command] {
        try {
            command();
        } catch (const std::exception &e) {
            write_standard_error(std::string(name) + " failed: " + e.what() + '\n');
        } catch (...) {
            write_standard_error(std::string(name) + " failed\n");
        }
    };
}

QFont text_font()
{
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei")});
    font.setPointSize(20);
    font.setStyleHint(QFont::Serif);
    return font;
}

QIcon window_icon()
{
    const QByteArray ico = QByteArray::fromBase64(QByteArray::fromRawData(img, qsizetype(img_length)));
    QPixmap picture;
    if (!picture.loadFromData(ico, "ICO"))
        write_standard_error("window icon could not be decoded\n");
    return QIcon(picture);
}

// 10 characters wide and 1 line high in the button's own font.
void size_button(QPushButton *button)
{
    const QFontMetrics metrics(button->font());
    QStyleOptionButton option;
    option.initFrom(button);
    const QSize text(10 * metrics.horizontalAdvance(QLatin1Char('0')), metrics.height());
    button->setFixedSize(button->style()->sizeFromContents(QStyle::CT_PushButton, &option, text, button));
}

QPushButton *make_button(const QString &label, int x, void (*command)(), const char *name)
{
    auto *button = new QPushButton(label, root);
    button->setObjectName(QString::fromLatin1(name));
    // The keyboard belongs to the text area: a clicked button that kept it
    // would take the next Space as another press. Tab still reaches it.
    button->setFocusPolicy(Qt::TabFocus);
    size_button(button);
    button->move(x, 550);
    QObject::connect(button, &QPushButton::clicked, root, guarded(name, command));
    return button;
}

// The view and its scrollbar follow each other both ways.
void wire_scrollbar()
{
    QScrollBar *inner = T->verticalScrollBar();
    QObject::connect(inner, &QScrollBar::rangeChanged, S, [inner](int min, int max) {
        S->setPageStep(inner->pageStep());
        S->setSingleStep(inner->singleStep());
        S->setRange(min, max);
    });
    QObject::connect(inner, &QScrollBar::valueChanged, S, &QScrollBar::setValue);
    QObject::connect(S, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    S->setRange(inner->minimum(), inner->maximum());
}

bool native_window_made(QWidget *window) { return window->windowHandle() && window->windowHandle()->handle(); }
bool (*window_made)(QWidget *) = native_window_made;

void _quit()
{
    com_close();
    text_feed_detach();
    QCoreApplication::quit();
    if (root)
        root->hide();
}

} // namespace

namespace {

void empty_text()
{
    // Nothing left to undo: an undo would bring back text of another time.
    if (T)
        text_model_reset(QString());
}

} // namespace

void text_clear()
{
    empty_text();
    download_cleared();
}

void text_append(const QString &text) { text_feed_append(text); }

QString text_whole() { return T ? text_model_text() : QString(); }

QWidget *main_window() { return root; }

// The plain text as it stands, and the same lines as the cells of a table,
// which a spreadsheet pastes as the workbook's rows.
void text_copy()
{
    const QString text = text_whole();
    auto *data = new QMimeData;
    data->setText(text);
    data->setHtml(cells_html(text));
    QGuiApplication::clipboard()->setMimeData(data);
    const QByteArray echo = text.toUtf8() + '\n';
    write_standard_output(std::string_view(echo.constData(), std::size_t(echo.size())));
    status_copied(line_count(text));
}

void read_data()
{
    if (!download_read_begins())
        return;
    empty_text();
    // The text area says the same in every failure; the status line tells them apart.
    if (!download_read())
        text_append(QStringLiteral("Device not connected"));
}

void on_closing() { _quit(); }

void settings_open() { settings_dialog_run(root); }

void main_window_build()
{
    const DefaultLocale locale = default_locale();
    write_standard_output(locale_line(locale) + '\n');
    translations_install(chinese_texts(locale.code));

    root = new RootWindow(on_closing);
    root->setWindowTitle(QStringLiteral("Data Manage"));
    root->setFixedSize(700, 600);
    // Windows would otherwise keep a sizing border that sizes nothing.
    root->setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    root->setWindowIcon(window_icon());

    menu = new QMenu(root);
    menu->setObjectName(QStringLiteral("menu"));
    menu->addAction(QStringLiteral("Copy"), root, guarded("Copy", text_copy));
    menu->addAction(QStringLiteral("Clear"), root, guarded("Clear", text_clear));
    menu->addAction(QStringLiteral("Read"), root, guarded("Read", read_data));
    menu->addAction(QStringLiteral("Settings…"), root, guarded("Settings", settings_open));

    S = new QScrollBar(Qt::Vertical, root);
    S->setObjectName(QStringLiteral("S"));
    S->setContextMenuPolicy(Qt::NoContextMenu);
    S->setGeometry(680, 0, 20, 520);
    T = new TextArea(menu, root);
    T->setObjectName(QStringLiteral("T"));
    T->setFont(text_font());
    T->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    T->setGeometry(0, 0, 680, 520);
    wire_scrollbar();
    text_model_attach(T);
    text_feed_attach(T);
    download_build(root);
    download_listen(status_show_download);
    download_filing_start();
    plug_in_read_start();
    status_use_marks(marked_lines, first_marked_lines);
    marks_use_change_listener(status_marks_changed);
    marks_attach(T);
    T->setFocus();

    make_button(QCoreApplication::translate("Window", "Read"), bp + 360, read_data, "button1");
    make_button(QCoreApplication::translate("Window", "Copy"), bp + 180, text_copy, "button2");
    QPushButton *save = make_button(QCoreApplication::translate("Window", "Save"), bp, save_to_file, "button4");
    status_build(root, save->geometry().bottom() + 1);
    // Wherever the keyboard is in the window, as the Save button does.
    auto *save_key = new QShortcut(QKeySequence::Save, root);
    save_key->setContext(Qt::WindowShortcut);
    QObject::connect(save_key, &QShortcut::activated, root, guarded("button4", save_to_file));

    start_thread();
    root->show();
}

void main_window_destroy()
{
    port_watch_stop();
    reception_stop();
    text_feed_detach();
    delete root;
    translations_remove();
}

void main_window_use_creation_check(bool (*check)(QWidget *)) { window_made = check ? check : native_window_made; }

int app_main(int argc, char **argv)
{
    QApplication application(argc, argv);
    // The kept downloads' folder is named after it, whatever the program's file is called.
    QCoreApplication::setApplicationName(QStringLiteral("datamanage"));
    // Ties the window to the installed menu entry, whose icon Wayland shows
    // instead of the window's own.
    QGuiApplication::setDesktopFileName(QStringLiteral("datamanage"));
    main_window_build();
    // Without its window the program would run on unseen until killed.
    if (!window_made(root)) {
        write_standard_error("the main window could not be created\n");
        window_failure_show(QCoreApplication::translate("Window", "The window could not be created. Data Manage ends."));
        main_window_destroy();
        return 1;
    }
    port_watch_start(root);
    const int status = application.exec();
    main_window_destroy();
    return status;
}
