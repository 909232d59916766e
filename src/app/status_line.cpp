#include "app/status_line.h"
#include "app/clock_timer.h"
#include "app/contrast.h"
#include "app/download.h"
#include "app/port_status.h"
#include "com/clock.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <optional>
#include <utility>

namespace {

// A Save or Copy message stays readable this long before the progress of a
// download that is still running takes the line back.
constexpr std::chrono::milliseconds message_hold{3000};

QPointer<QLabel> label;
QString opened_name;  // of the file Open brought in, while nothing else was said since
int opening_percent = -1;  // of its text shown so far, while it is shown in slices
qsizetype marks_shown = -1;  // the count of marked lines on the line, -1 for none
qsizetype no_marks() { return 0; }
qsizetype (*marked_lines)() = no_marks;
QString (*first_marked_lines)(int at_most) = nullptr;
// When the Save or Copy message on the line was shown; none: the line shows no message.
std::optional<Clock::time_point> message_at;
bool download_news_waiting = false;  // for the message on the line to go
// Of the download that ended, until the text is new.
QString news_suffix, receipt_tip, end_save_refusal;

QString grouped(qsizetype n)
{
    // The C locale leaves group separators out unless told otherwise: 12345 becomes "12,345",
    // whatever the user's own locale.
    QLocale with_separators = QLocale::c();
    with_separators.setNumberOptions(QLocale::DefaultNumberOptions);
    return with_separators.toString(n);
}

// A finished download or an Open says how many lines need a look, and the
// tooltip lists the first of them.
bool tells_marks()
{
    // While a download waits or receives, the count is left out unless a file was opened.
    return download_state() == DownloadState::ended || download_state() == DownloadState::lost ||
           !opened_name.isEmpty();
}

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

QString receiving_text(qsizetype lines)
{
    if (download_cleared_midway()) {
        // Zero also comes from download_text() when Clear was pressed after the request and before
        // the first line.
        if (lines == 0)
            return QCoreApplication::translate("Status", "Cleared — the download goes on with its next line");
        return lines == 1 ? QCoreApplication::translate("Status", "Receiving… 1 line since Clear — no title line")
                          : QCoreApplication::translate("Status", "Receiving… %1 lines since Clear — no title line")
                                .arg(grouped(lines));
    }
    return lines == 1 ? QCoreApplication::translate("Status", "Receiving… 1 line")
                      : QCoreApplication::translate("Status", "Receiving… %1 lines").arg(grouped(lines));
}

QString received_text(qsizetype lines)
{
    if (download_cleared_midway())
        return lines == 1 ? QCoreApplication::translate("Status", "1 line received since Clear — no title line")
                          : QCoreApplication::translate("Status", "%1 lines received since Clear — no title line")
                                .arg(grouped(lines));
    return lines == 1 ? QCoreApplication::translate("Status", "1 line received")
                      : QCoreApplication::translate("Status", "%1 lines received").arg(grouped(lines));
}

QString download_text()
{
    const qsizetype lines = download_lines();
    switch (download_state()) {
    case DownloadState::idle:
        if (download_read_failed())
            return port_status_text(download_port());
        if (!opened_name.isEmpty() && opening_percent >= 0)
            return QCoreApplication::translate("Status", "Opening %1… %2 %").arg(opened_name).arg(opening_percent);
        if (!opened_name.isEmpty())
            return QCoreApplication::translate("Status", "Opened %1").arg(opened_name);
        // Cleared after the end: lines that come later still count.
        return lines ? received_text(lines) : QString();
    case DownloadState::waiting_for_quiet:
        if (download_waits_for_earlier_answer())
            return QCoreApplication::translate("Status", "Waiting for the earlier answer to end…");
        return port_status_text(download_port());
    case DownloadState::asked:
        if (download_unanswered())
            return QCoreApplication::translate(
                "Status", "No answer from the instrument — is it switched on and in its transfer menu?");
        return download_cleared_midway() ? receiving_text(0) : port_status_text(download_port());
    case DownloadState::receiving:
        return receiving_text(lines);
    case DownloadState::ended:
        return received_text(lines) + news_suffix;
    case DownloadState::lost:
        return lines == 1 ? QCoreApplication::translate("Status", "Connection lost after 1 line")
                          : QCoreApplication::translate("Status", "Connection lost after %1 lines").arg(grouped(lines));
    }
    return {};
}

bool download_failed()
{
    // One of these is enough to colour the line red, even when its text begins with "Opened", as a
    // download not kept is still told there.
    return download_state() == DownloadState::lost || download_unanswered() ||
           !download_not_kept_folder().isEmpty() || download_read_failed();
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
        palette.setColor(QPalette::WindowText, failure_red(palette));
    label->setPalette(palette);
}

bool holding_message() { return message_at && clock_now() - *message_at < message_hold; }

void show_download();

// The download's news comes once the message has been read, also when
// nothing else happens after it: the end of a download is not followed by
// another tick.
void show_download_after_message()
{
    if (!label || download_news_waiting)
        return;
    download_news_waiting = true;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*message_at + message_hold - clock_now());
    clock_single_shot(label, left + std::chrono::milliseconds(1), [] {
        if (std::exchange(download_news_waiting, false))
            show_download();
    });
}

void show_download()
{
    if (holding_message()) {
        show_download_after_message();
        return;
    }
    marks_shown = tells_marks() ? marked_lines() : -1;
    QString text = download_text() + marks_suffix();
    // A download that is not kept is said until the next Read, whatever else is said.
    if (const QString folder = download_not_kept_folder(); !folder.isEmpty()) {
        const QString not_kept =
            QCoreApplication::translate("Status", "Download not kept: %1 cannot be written").arg(folder);
        text = text.isEmpty() ? not_kept : QCoreApplication::translate("Status", "%1 — %2").arg(text, not_kept);
    }
    if (!end_save_refusal.isEmpty())
        text = text.isEmpty() ? end_save_refusal
                              : QCoreApplication::translate("Status", "%1 — %2").arg(text, end_save_refusal);
    const bool port_said = download_read_failed() || download_state() != DownloadState::idle;
    QStringList tip{port_said ? port_status_tooltip(download_port()) : QString(), marks_tooltip(), receipt_tip};
    tip.removeAll(QString());
    show(text, download_failed() || !end_save_refusal.isEmpty(), tip.join(u'\n'));
}

void show_message(const QString &text, bool failure, const QString &link = {})
{
    show(text, failure, {}, link);
    message_at = clock_now();
    // A download that was not kept is said until the next Read: it comes
    // back once the message has been read.
    if (!download_not_kept_folder().isEmpty())
        show_download_after_message();
}

// fromLocalFile keeps a "#" or "%" in the path as part of the name, where parsing it as a URL
// would not.
void open_linked_file() { QDesktopServices::openUrl(QUrl::fromLocalFile(linked_file)); }

// What the filing of a download said: gone with the download it was of.
void forget_filing()
{
    news_suffix.clear();
    receipt_tip.clear();
    end_save_refusal.clear();
}

} // namespace

void status_build(QWidget *window, int top)
{
    opened_name.clear();
    forget_filing();
    marks_shown = -1;
    message_at.reset();
    download_news_waiting = false;
    label = new QLabel(window);
    label->setObjectName(QStringLiteral("status"));
    label->setIndent(8);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    QObject::connect(label, &QLabel::linkActivated, label, open_linked_file);
    label->setGeometry(0, top, window->width(), window->height() - top);
}

void status_show_download() { show_download(); }

QString status_download_text() { return download_text(); }

void status_new_text()
{
    forget_filing();
    opened_name.clear();
    opening_percent = -1;
    message_at.reset();
}

void status_copied(qsizetype copied)
{
    show_message(copied == 1 ? QCoreApplication::translate("Status", "Copied 1 line")
                             : QCoreApplication::translate("Status", "Copied %1 lines").arg(grouped(copied)),
                 false);
}

qsizetype line_count(const QString &text)
{
    // "a\nb" has one line feed and an unfinished end, so 2; "a\n" gives 1 and an empty text 0.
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
    // Set before the message is shown, since a click opens whatever path is here at that moment;
    // the line itself has only the file's name.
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
    // An unchanged count leaves the line alone, so a Copy message past its hold or a port's news
    // is not replaced for nothing.
    if (tells_marks() && marked_lines() != marks_shown)
        show_download();
}

void status_saved_partial(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    linked_file = path;
    // The file was written, yet the line is red because it is incomplete.
    show_message(QCoreApplication::translate("Status",
                                             "Saved %1 while the download was still running — later lines are missing")
                     .arg(name),
                 true, name);
}

void status_save_failed(const QString &reason)
{
    show_message(QCoreApplication::translate("Status", "Not saved: %1").arg(reason), true);
}

void status_port_news(const QString &text, bool failure, const QString &tooltip)
{
    if (download_running())
        return;
    message_at.reset();
    download_news_waiting = false;  // the port's news is the newer
    show(text, failure, tooltip);
}

void status_opened(const QString &path)
{
    // Must come before the name is set, as it clears the name; it also ends a hold that would
    // delay the redraw.
    status_new_text();
    opened_name = QFileInfo(path).fileName();
    show_download();
}

void status_opening(const QString &path, int percent)
{
    status_new_text();
    opened_name = QFileInfo(path).fileName();
    opening_percent = percent;
    show_download();
}

void status_download_filed(const QString &news, const QString &receipt)
{
    news_suffix = news;
    receipt_tip = receipt;
    show_download();
}

void status_download_unfiled()
{
    forget_filing();
    show_download();
}

void status_end_save_refused(const QString &reason, const QString &kept_name)
{
    end_save_refusal = QCoreApplication::translate("Status", "not saved at the end: %1 — the download is kept as %2")
                           .arg(reason, kept_name);
    show_download();
}
