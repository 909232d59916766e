#include "app/download_filing.h"
#include "app/download.h"
#include "app/download_receipt.h"
#include "app/line_marks.h"
#include "app/main_window.h"
#include "app/name_template.h"
#include "app/receipt_log.h"
#include "app/save.h"
#include "app/settings.h"
#include "app/status_line.h"
#include "app/text_model.h"
#include "app/what_is_new.h"
#include "com/standard_streams.h"
#include "reception/download_keep.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <optional>
#include <string>
#include <utility>

namespace {

DownloadState last_state = DownloadState::idle;
bool filed = false;  // the current Read's download has been filed; a late line ends it again

bool running(DownloadState state)
{
    return state == DownloadState::waiting_for_quiet || state == DownloadState::asked ||
           state == DownloadState::receiving;
}

std::optional<QByteArray> file_bytes(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

QString serial_of_download() { return QString::fromStdString(download_port().serial); }

// The records against the instrument's previous kept download: the words
// after the count, and the changed ones marked.
QString news_of(const QString &text, const QString &serial)
{
    const std::optional<logged_download> previous = previous_kept_download(receipt_log_path(), serial);
    if (!previous)
        return {};
    const std::optional<QByteArray> bytes = file_bytes(previous->path);
    if (!bytes)
        return {};
    const download_news news =
        what_is_new(received_text(std::string_view(bytes->constData(), std::size_t(bytes->size()))), text);
    const QLocale locale;
    for (const changed_record &changed : news.changed_lines)
        marks_note_changed(changed.line, changed_reason(changed, previous->read_at, locale));
    return news_status(news, previous->read_at, locale);
}

// Where Save at the end writes before any Save chose a folder.
QString save_folder()
{
    const QString folder = settings_save_folder();
    return folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : folder;
}

void save_at_end(const QString &text, const kept_file &kept, download_receipt &receipt)
{
    QString name = settings_name_template_on() ? save_template_name(text) : QFileInfo(kept.path).completeBaseName();
    if (name.isEmpty())
        name = safe_file_name(kept.read_at.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss")));
    const QString path = free_file_path(save_folder(), name, settings_save_format());
    const save_outcome outcome = path.isEmpty() ? save_outcome{} : save_without_dialog(path);
    if (outcome.written) {
        receipt.saved_file = QDir::toNativeSeparators(path);
        return;
    }
    const QString reason = path.isEmpty()
                               ? QCoreApplication::translate("Status", "every name is taken in %1").arg(save_folder())
                               : outcome.failure.shown;
    status_end_save_refused(reason, receipt.kept_file);
}

void file_download()
{
    const QString text = text_whole();
    const kept_file kept = download_kept_file();
    const std::optional<QByteArray> bytes = file_bytes(kept.path);
    download_receipt receipt =
        bytes ? receipt_of_download(std::string_view(bytes->constData(), std::size_t(bytes->size())))
              : receipt_of_text(text);
    receipt.read_at = kept.read_at.isValid() ? kept.read_at : QDateTime::currentDateTime();
    receipt.serial = serial_of_download();
    receipt.kept_file = QFileInfo(kept.path).fileName();
    // Before this download's own line is in the log.
    const QString news = news_of(text, receipt.serial);
    if (settings_save_at_end())
        save_at_end(text, kept, receipt);
    status_download_filed(news, receipt_tooltip(receipt));
    const QString line = receipt_log_line(receipt);
    write_standard_error(("receipt: " + line + u'\n').toStdString());
    QString reason;
    if (!receipt_log_append(receipt_log_path(), receipt, reason))
        write_standard_error(
            ("receipt not logged: " + QDir::toNativeSeparators(receipt_log_path()) + ": " + reason + u'\n').toStdString());
}

void download_changed()
{
    const DownloadState now = download_state();
    const DownloadState before = std::exchange(last_state, now);
    if (now == before)
        return;
    if (now == DownloadState::waiting_for_quiet)
        filed = false;
    if (now == DownloadState::receiving)
        settings_add_known_instrument(serial_of_download());
    // What the download left is the text no edit of the user's has touched.
    if (running(before) && !running(now))
        text_model_settle();
    if (now == DownloadState::ended && !std::exchange(filed, true))
        file_download();
}

} // namespace

void download_filing_start()
{
    last_state = download_state();
    filed = false;
    download_listen(download_changed);
}
