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
#include <QCryptographicHash>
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
qsizetype lines_seen = 0;  // download_lines() when last told
// The current Read's download: how many receipts it has had (late lines end
// it again, and each end files the whole of it anew), and the file Save at
// the end wrote of its text with that file's SHA-256 then, which tells the
// file apart from one that someone changed since.
int receipts_filed = 0;
struct written_file {
    QString path;
    QByteArray sha256;
};
std::optional<written_file> end_saved;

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

QByteArray sha256_of(const QByteArray &bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256); }

QString serial_of_download() { return QString::fromStdString(download_port().serial); }

// The records against the instrument's previous kept download: the words
// after the count, and the changed ones marked.
QString news_of(const QString &text, const QString &serial, const QString &kept_name)
{
    const std::optional<logged_download> previous = previous_kept_download(receipt_log_path(), serial, kept_name);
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

// The file Save at the end wrote for this download, as it wrote it: its own
// to write over when the download ends again.
bool own_file_unchanged()
{
    const std::optional<QByteArray> bytes = end_saved ? file_bytes(end_saved->path) : std::nullopt;
    return bytes && sha256_of(*bytes) == end_saved->sha256;
}

void save_at_end(const QString &text, const kept_file &kept, download_receipt &receipt)
{
    QString name = settings_name_template_on() ? save_template_name(text) : QFileInfo(kept.path).completeBaseName();
    if (name.isEmpty())
        name = safe_file_name(kept.read_at.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss")));
    const QString folder = save_folder(), format = settings_save_format();
    const bool own = own_file_unchanged();
    const QString path = own && QFileInfo(end_saved->path) == QFileInfo(QDir(folder).filePath(name + u'.' + format))
                             ? end_saved->path
                             : free_file_path(folder, name, format);
    const save_outcome outcome = path.isEmpty() ? save_outcome{} : save_without_dialog(path);
    if (outcome.written) {
        // Where the template names the whole download otherwise than its
        // first part, the first part's file stays: the user may hold it open
        // or have sent it on, and it is true to its own name.
        end_saved = written_file{path, sha256_of(file_bytes(path).value_or(QByteArray()))};
        receipt.saved_file = QDir::toNativeSeparators(path);
        return;
    }
    const QString reason = path.isEmpty()
                               ? QCoreApplication::translate("Status", "every name is taken in %1").arg(folder)
                               : outcome.failure.shown;
    status_end_save_refused(reason, receipt.kept_file);
}

// A cut-off download is filed without what is new and without Save at the
// end: it may lack records, which the kept download shows as they came.
void file_download(bool cut_off)
{
    const QString text = text_whole();
    const kept_file kept = download_kept_file();
    const std::optional<QByteArray> bytes = file_bytes(kept.path);
    // The port was lost before the answer's first byte: there is no download.
    if (cut_off && (!bytes || bytes->isEmpty()) && download_lines() == 0)
        return;
    download_receipt receipt =
        bytes ? receipt_of_download(std::string_view(bytes->constData(), std::size_t(bytes->size())))
              : receipt_of_text(text);
    receipt.read_at = kept.read_at.isValid() ? kept.read_at : QDateTime::currentDateTime();
    receipt.serial = serial_of_download();
    receipt.kept_file = QFileInfo(kept.path).fileName();
    receipt.cut_off = cut_off;
    receipt.receipt_number = ++receipts_filed;
    // Before this receipt's line is in the log.
    const QString news = cut_off ? QString() : news_of(text, receipt.serial, receipt.kept_file);
    if (settings_save_at_end() && !cut_off)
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
    // Fewer lines: a Clear or Open emptied the text Save at the end wrote,
    // and that file holds records the text no longer has.
    if (download_lines() < std::exchange(lines_seen, download_lines()))
        end_saved.reset();
    const DownloadState now = download_state();
    const DownloadState before = std::exchange(last_state, now);
    if (now == before)
        return;
    if (now == DownloadState::waiting_for_quiet) {
        receipts_filed = 0;
        end_saved.reset();
    }
    if (now == DownloadState::receiving)
        settings_add_known_instrument(serial_of_download());
    if (before == DownloadState::ended && now == DownloadState::receiving)
        status_download_unfiled();
    // What the download left is the text no edit of the user's has touched.
    if (running(before) && !running(now))
        text_model_settle();
    if (now == DownloadState::ended || now == DownloadState::lost)
        file_download(now == DownloadState::lost);
}

} // namespace

void download_filing_start()
{
    last_state = download_state();
    lines_seen = download_lines();
    receipts_filed = 0;
    end_saved.reset();
    download_listen(download_changed);
}
