#include "app/status_line.h"
#include "app/port_status.h"
#include "com/com.h"
#include "com/protocol.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>

namespace {

constexpr qint64 quiet_ms = ANSWER_OVER_AFTER.count();
constexpr qint64 no_answer_ms = ANSWER_STARTS_WITHIN.count();
// The count is redrawn at most four times a second, so a flood of lines costs
// an addition per batch and the label almost nothing.
constexpr int tick_ms = 250;
// A Save or Copy message stays readable this long before the progress of a
// download that is still running takes the line back.
constexpr qint64 message_hold_ms = 3000;

enum class Download { none, not_connected, earlier_answer, waiting, receiving, received, no_answer, lost };

QPointer<QLabel> label;
QPointer<QTimer> ticker;
Download download = Download::none;
qsizetype lines = 0;
// What the last Read's port came to, for the not-connected and waiting states.
QString port_text, port_tooltip;
QString opened_name;  // of the file Open brought in, while nothing else was said since
qsizetype marks_shown = -1;  // the count of marked lines on the line, -1 for none
qsizetype no_marks() { return 0; }
qsizetype (*marked_lines)() = no_marks;
QString (*first_marked_lines)(int at_most) = nullptr;
QElapsedTimer since_command, since_line, since_message;

QString grouped(qsizetype n)
{
    QLocale with_separators = QLocale::c();
    with_separators.setNumberOptions(QLocale::DefaultNumberOptions);
    return with_separators.toString(n);
}

// A finished download or an Open says how many lines need a look, and the
// tooltip lists the first of them.
bool tells_marks() { return download == Download::received || download == Download::lost || !opened_name.isEmpty(); }

QString marks_suffix()
{
    const qsizetype marked = marked_lines();
    if (!tells_marks() || marked == 0)
        return {};
    return QCoreApplication::translate("Status", " — %1 to check (F8)").arg(grouped(marked));
}

QString marks_tooltip()
{
    if (!tells_marks() || marked_lines() == 0 || !first_marked_lines)
        return {};
    return first_marked_lines(20);
}

QString download_text()
{
    switch (download) {
    case Download::none:
        return opened_name.isEmpty() ? QString() : QCoreApplication::translate("Status", "Opened %1").arg(opened_name);
    case Download::not_connected:
    case Download::waiting:
        return port_text;
    case Download::earlier_answer:
        return QCoreApplication::translate("Status", "Waiting for the earlier answer to end…");
    case Download::receiving:
        return lines == 1 ? QCoreApplication::translate("Status", "Receiving… 1 line")
                          : QCoreApplication::translate("Status", "Receiving… %1 lines").arg(grouped(lines));
    case Download::received:
        return lines == 1 ? QCoreApplication::translate("Status", "1 line received")
                          : QCoreApplication::translate("Status", "%1 lines received").arg(grouped(lines));
    case Download::no_answer:
        return QCoreApplication::translate(
            "Status", "No answer from the instrument — is it switched on and in its transfer menu?");
    case Download::lost:
        return lines == 1 ? QCoreApplication::translate("Status", "Connection lost after 1 line")
                          : QCoreApplication::translate("Status", "Connection lost after %1 lines").arg(grouped(lines));
    }
    return {};
}

bool download_failed()
{
    return download == Download::not_connected || download == Download::no_answer || download == Download::lost;
}

bool download_running()
{
    return download == Download::earlier_answer || download == Download::waiting || download == Download::receiving;
}

QString linked_file;  // the file that the line's link opens

// `more` goes to the tooltip, after the text itself when that does not fit.
// A `link` (a part of the text) opens `linked_file`.
void show(const QString &text, bool failure, const QString &more = {}, const QString &link = {})
{
    if (!label)
        return;
    const QString fitting = label->fontMetrics().elidedText(text, Qt::ElideMiddle, label->contentsRect().width());
    const qsizetype link_at = link.isEmpty() || fitting != text ? -1 : text.indexOf(link);
    label->setTextFormat(link_at < 0 ? Qt::PlainText : Qt::RichText);  // a file name is no markup
    const QString shown = link_at < 0 ? fitting
                                      : text.first(link_at).toHtmlEscaped() + QStringLiteral("<a href=\"open\">") +
                                            link.toHtmlEscaped() + QStringLiteral("</a>") +
                                            text.sliced(link_at + link.size()).toHtmlEscaped();
    if (shown != label->text())
        label->setText(shown);
    QStringList tip{fitting == text ? QString() : text, more};
    tip.removeAll(QString());
    label->setToolTip(tip.join('\n'));
    QPalette palette = label->parentWidget()->palette();
    if (failure)
        palette.setColor(QPalette::WindowText, QColor(0xb0, 0x00, 0x00));
    label->setPalette(palette);
}

bool holding_message() { return since_message.isValid() && since_message.elapsed() < message_hold_ms; }

void show_download()
{
    if (holding_message())
        return;
    marks_shown = tells_marks() ? marked_lines() : -1;
    QStringList tip{download == Download::none ? QString() : port_tooltip, marks_tooltip()};
    tip.removeAll(QString());
    show(download_text() + marks_suffix(), download_failed(), tip.join(u'\n'));
}

void show_message(const QString &text, bool failure, const QString &link = {})
{
    show(text, failure, {}, link);
    since_message.start();
}

void open_linked_file() { QDesktopServices::openUrl(QUrl::fromLocalFile(linked_file)); }

void tick()
{
    if (download_running() && com_lost())
        download = Download::lost;
    else if (download == Download::waiting && since_command.elapsed() >= no_answer_ms)
        download = Download::no_answer;
    else if (download == Download::receiving && since_line.elapsed() >= quiet_ms)
        download = Download::received;
    if (holding_message())
        return;
    show_download();
    if (!download_running())
        ticker->stop();
}

} // namespace

void status_build(QWidget *window, int top)
{
    download = Download::none;
    lines = 0;
    since_message.invalidate();
    label = new QLabel(window);
    label->setObjectName(QStringLiteral("status"));
    label->setIndent(8);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    QObject::connect(label, &QLabel::linkActivated, label, open_linked_file);
    label->setGeometry(0, top, window->width(), window->height() - top);
    ticker = new QTimer(label);
    ticker->setInterval(tick_ms);
    QObject::connect(ticker, &QTimer::timeout, label, tick);
}

void status_read(const PortReport &port)
{
    opened_name.clear();
    const bool connected = port.result == PortResult::opened;
    port_text = port_status_text(port);
    port_tooltip = port_status_tooltip(port);
    lines = 0;
    since_message.invalidate();
    download = connected ? Download::waiting : Download::not_connected;
    since_command.start();
    show_download();
    if (!ticker)
        return;
    if (connected)
        ticker->start();
    else
        ticker->stop();
}

void status_command_sent()
{
    download = Download::waiting;
    since_command.start();
    show_download();
    if (ticker)
        ticker->start();
}

void status_earlier_answer()
{
    lines = 0;
    since_message.invalidate();
    download = Download::earlier_answer;
    show_download();
    if (ticker)
        ticker->start();
}

bool status_download_running() { return download_running(); }

bool status_connection_lost() { return download == Download::lost; }

qsizetype status_lines_so_far() { return lines; }

void status_lines_received(qsizetype count)
{
    lines += count;
    since_line.start();
    // After a failed port only lines that were already on their way come:
    // the count grows, the failure stays.
    if (download != Download::receiving && download != Download::lost) {
        download = Download::receiving;
        show_download();
    }
    if (ticker && !ticker->isActive())
        ticker->start();
}

void status_cleared()
{
    opened_name.clear();
    download = Download::none;
    lines = 0;
    port_tooltip.clear();
    since_message.invalidate();
    show({}, false);
    if (ticker)
        ticker->stop();
}

void status_copied(qsizetype copied)
{
    show_message(copied == 1 ? QCoreApplication::translate("Status", "Copied 1 line")
                             : QCoreApplication::translate("Status", "Copied %1 lines").arg(grouped(copied)),
                 false);
}

qsizetype line_count(const QString &text)
{
    return text.count(QLatin1Char('\n')) + (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')));
}

void status_saved(qsizetype records, qsizetype lines_without_row, const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    QString text = records == 1 ? QCoreApplication::translate("Status", "Saved 1 record to %1").arg(name)
                                : QCoreApplication::translate("Status", "Saved %1 records to %2").arg(grouped(records), name);
    if (lines_without_row == 1)
        text += QCoreApplication::translate("Status", " — 1 line gave no row");
    else if (lines_without_row > 1)
        text += QCoreApplication::translate("Status", " — %1 lines gave no row").arg(grouped(lines_without_row));
    linked_file = path;
    show_message(text, false, name);
}

void status_use_marks(qsizetype (*count)(), QString (*first)(int at_most))
{
    marked_lines = count ? count : no_marks;
    first_marked_lines = first;
}

void status_marks_changed()
{
    if (tells_marks() && marked_lines() != marks_shown)
        show_download();
}

void status_saved_partial(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    linked_file = path;
    show_message(QCoreApplication::translate("Status",
                                             "Saved %1 while the download was still running — later lines are missing")
                     .arg(name),
                 true, name);
}

void status_save_failed(const QString &reason)
{
    show_message(QCoreApplication::translate("Status", "Not saved: %1").arg(reason), true);
}

void status_not_kept(const QString &where)
{
    show_message(QCoreApplication::translate("Status", "Download not kept: %1 cannot be written").arg(where), true);
}

void status_port_news(const QString &text, bool failure, const QString &tooltip)
{
    if (download_running())
        return;
    since_message.invalidate();
    show(text, failure, tooltip);
    // The download is over: nothing is left for the ticker to bring back
    // once a held message has had its time.
    if (ticker)
        ticker->stop();
}

void status_opened(const QString &path)
{
    status_cleared();
    opened_name = QFileInfo(path).fileName();
    show_download();
}
