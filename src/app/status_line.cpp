#include "app/status_line.h"
#include "app/download.h"
#include "app/port_status.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QStringList>

namespace {

// A Save or Copy message stays readable this long before the progress of a
// download that is still running takes the line back.
constexpr qint64 message_hold_ms = 3000;

QPointer<QLabel> label;
QElapsedTimer since_message;
bool opened_shown = false;

QString grouped(qsizetype n)
{
    QLocale with_separators = QLocale::c();
    with_separators.setNumberOptions(QLocale::DefaultNumberOptions);
    return with_separators.toString(n);
}

QString receiving_text(qsizetype lines)
{
    if (download_cleared_midway()) {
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
        return received_text(lines);
    case DownloadState::lost:
        return lines == 1 ? QCoreApplication::translate("Status", "Connection lost after 1 line")
                          : QCoreApplication::translate("Status", "Connection lost after %1 lines").arg(grouped(lines));
    }
    return {};
}

bool download_failed()
{
    const DownloadState state = download_state();
    return state == DownloadState::lost || download_unanswered() || !download_not_kept_folder().isEmpty() ||
           download_read_failed();
}

// `more` goes to the tooltip, after the text itself when that does not fit.
void show(const QString &text, bool failure, const QString &more = {})
{
    if (!label)
        return;
    const QString fitting = label->fontMetrics().elidedText(text, Qt::ElideMiddle, label->contentsRect().width());
    if (fitting != label->text())
        label->setText(fitting);
    QStringList tip{fitting == text ? QString() : text, more};
    tip.removeAll(QString());
    label->setToolTip(tip.join('\n'));
    QPalette palette = label->parentWidget()->palette();
    if (failure)
        palette.setColor(QPalette::WindowText, QColor(0xb0, 0x00, 0x00));
    label->setPalette(palette);
}

bool holding_message() { return since_message.isValid() && since_message.elapsed() < message_hold_ms; }

void show_message(const QString &text, bool failure)
{
    show(text, failure);
    since_message.start();
}

} // namespace

void status_build(QWidget *window, int top)
{
    since_message.invalidate();
    opened_shown = false;
    label = new QLabel(window);
    label->setObjectName(QStringLiteral("status"));
    label->setTextFormat(Qt::PlainText);  // a file name is no markup
    label->setIndent(8);
    label->setGeometry(0, top, window->width(), window->height() - top);
}

void status_show_download()
{
    if (holding_message())
        return;
    if (download_state() == DownloadState::idle && opened_shown)
        return;
    opened_shown = false;
    QString text = download_text();
    // A download that is not kept is said until the next Read, whatever else is said.
    if (const QString folder = download_not_kept_folder(); !folder.isEmpty()) {
        const QString not_kept = QCoreApplication::translate("Status", "Download not kept: %1 cannot be written").arg(folder);
        text = text.isEmpty() ? not_kept : QCoreApplication::translate("Status", "%1 — %2").arg(text, not_kept);
    }
    const bool port_said = download_read_failed() || download_state() != DownloadState::idle;
    show(text, download_failed(), port_said ? port_status_tooltip(download_port()) : QString());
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

void status_saved(qsizetype saved_lines, const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    show_message(saved_lines == 1 ? QCoreApplication::translate("Status", "Saved 1 line to %1").arg(name)
                                  : QCoreApplication::translate("Status", "Saved %1 lines to %2")
                                        .arg(grouped(saved_lines), name),
                 false);
}

void status_saved_partial(const QString &path)
{
    show_message(QCoreApplication::translate("Status",
                                             "Saved %1 while the download was still running — later lines are missing")
                     .arg(QFileInfo(path).fileName()),
                 true);
}

void status_save_failed(const QString &reason)
{
    show_message(QCoreApplication::translate("Status", "Not saved: %1").arg(reason), true);
}

void status_opened(const QString &path)
{
    since_message.invalidate();
    show(QCoreApplication::translate("Status", "Opened %1").arg(QFileInfo(path).fileName()), false);
    opened_shown = true;
}
