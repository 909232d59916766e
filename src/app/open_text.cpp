#include "app/open_text.h"
#include "app/download.h"
#include "app/main_window.h"
#include "app/status_line.h"
#include "app/text_area.h"
#include "app/text_model.h"
#include "com/standard_streams.h"
#include "com/system_error.h"
#include "export/all_files_filter.h"
#include "reception/download_keep.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QStringDecoder>

#include <cstdio>

namespace {

constexpr char utf8_bom[] = "\xEF\xBB\xBF";

// Beginnings of the files a surveyor keeps beside the downloads that are no
// text: a workbook (.xls and the like, .xlsx and other zips), a picture, a
// PDF. Most of them hold NUL bytes as well; these are caught even where not.
constexpr std::string_view binary_signatures[] = {
    "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", "PK\x03\x04", "\x89PNG", "\xFF\xD8\xFF", "GIF8", "%PDF-",
};

bool looks_binary(const QByteArray &bytes)
{
    // No text the instrument sends or an editor saves as GB2312 or UTF-8 holds a NUL byte.
    if (bytes.contains('\0'))
        return true;
    const std::string_view start(bytes.constData(), std::size_t(bytes.size()));
    for (std::string_view signature : binary_signatures)
        if (start.starts_with(signature))
            return true;
    return false;
}

QString file_name(const QString &path) { return QFileInfo(path).fileName(); }

void show_refusal(const QString &reason)
{
    QMessageBox::warning(main_window(), QCoreApplication::translate("Open", "Open"), reason);
}

QString (*file_name_reader)() = open_file_name;
void (*refusal_notifier)(const QString &) = show_refusal;

OpenedFile unreadable(const QString &path, const QFile &file)
{
    return {{},
            QCoreApplication::translate("Open", "%1 cannot be read: %2").arg(file_name(path), file.errorString()),
            QStringLiteral("%1 cannot be read: %2").arg(file_name(path), system_error_in_english(file.errorString()))};
}

OpenedFile too_large(const QString &path)
{
    return {{},
            QCoreApplication::translate("Open", "%1 is not opened: it is larger than %2 MB")
                .arg(file_name(path))
                .arg(OPEN_LIMIT / (1024 * 1024)),
            QStringLiteral("%1 is not opened: it is larger than %2 MB").arg(file_name(path)).arg(OPEN_LIMIT / (1024 * 1024))};
}

} // namespace

bool kept_download(const QString &path)
{
    static const QRegularExpression kept_name(
        QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d( \(\d+\))?\.txt$)"));
    const QFileInfo file(path);
    return kept_name.match(file.fileName()).hasMatch() &&
           file.absoluteDir().canonicalPath() == QDir(download_folder()).canonicalPath();
}

OpenedFile opened_file(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return unreadable(path, file);
    if (file.size() > OPEN_LIMIT)
        return too_large(path);
    // One byte more than the limit tells a file that grew since its size was taken.
    const QByteArray bytes = file.read(OPEN_LIMIT + 1);
    if (file.error() != QFileDevice::NoError)
        return unreadable(path, file);
    if (bytes.size() > OPEN_LIMIT)
        return too_large(path);
    OpenedText opened = opened_text(bytes, kept_download(path));
    if (!opened.refusal.isEmpty())
        return {{},
                QCoreApplication::translate("Open", "%1 is not opened: %2").arg(file_name(path), opened.refusal),
                QStringLiteral("%1 is not opened: it is not a text file").arg(file_name(path))};
    return {std::move(opened.text), {}, {}};
}

OpenedText opened_text(const QByteArray &bytes, bool kept)
{
    // The window showed a kept download's bytes, NUL included, as decoded here.
    if (kept)
        return {received_text(std::string_view(bytes.constData(), std::size_t(bytes.size()))), {}};
    if (looks_binary(bytes))
        return {{}, QCoreApplication::translate("Open", "it is not a text file")};
    // A file that is UTF-8 throughout, or says so with its BOM, was written
    // by an editor; anything else is read as the instrument's bytes are.
    QStringDecoder utf8(QStringDecoder::Utf8);  // drops a leading BOM
    QString text = utf8(bytes);
    if (!utf8.hasError() || bytes.startsWith(utf8_bom))
        return {text, {}};
    return {received_text(std::string_view(bytes.constData(), std::size_t(bytes.size()))), {}};
}

QString open_file_name()
{
    const QString folder = download_folder();
    QFileDialog dialog(main_window(), QCoreApplication::translate("Open", "Open"),
                       QFileInfo::exists(folder) ? folder : QDir::homePath());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QCoreApplication::translate("Open", "Text files (*.txt)"), QCoreApplication::translate("Save", "All files (%1)").arg(all_files_pattern())});
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

void open_use_file_name_reader(QString (*reader)()) { file_name_reader = reader ? reader : open_file_name; }

void open_use_refusal_notifier(void (*notify)(const QString &)) { refusal_notifier = notify ? notify : show_refusal; }

void open_text(QPlainTextEdit *area)
{
    const QString path = file_name_reader();
    if (!path.isEmpty())
        open_file(area, path);
}

bool open_file(QPlainTextEdit *area, const QString &path)
{
    const OpenedFile opened = opened_file(path);
    if (!opened.refusal.isEmpty()) {
        write_standard_error(
            ("open: " + QDir::toNativeSeparators(path) + " refused: " + opened.english_refusal + '\n').toStdString());
        refusal_notifier(opened.refusal);
        return false;
    }
    // The file's text alone: a download still running would go on adding its
    // lines after it. The download ends: its port closes, its lines still on
    // their way are dropped, and a command still waiting is not sent.
    download_opened();
    // The opened text is a fresh start, as after Read: nothing to undo into.
    text_model_reset(opened.text, [path](int percent) {
        if (percent < 100)
            status_opening(path, percent);
        else
            status_opened(path);
    });
    area->moveCursor(QTextCursor::Start);
    return true;
}
