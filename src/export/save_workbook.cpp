#include "export/save_workbook.h"

#include "com/system_error.h"
#include "export/sheet_format.h"

#include <QDir>
#include <QSaveFile>

#include <optional>
#include <string_view>

namespace {

std::optional<save_failure> write_file(const QString &path, const sheet_format &format, const sheet_rows &rows)
{
    QSaveFile file(path);
    // The file replaces the old one at once, through a new file beside it.
    // Where the folder refuses that new file but the file itself may be
    // written, it is written in place: the user's choice is honoured, but a
    // failure part-way then leaves the file damaged. (Qt falls back so on
    // Unix only; on Windows such a Save fails as before.)
    file.setDirectWriteFallback(true);
    // A short write is not yet a failure: only the next write after it gets
    // the system's error (a full disk, say), which the user is then told.
    const auto put = [&file](std::string_view bytes) {
        while (!bytes.empty()) {
            const qint64 written = file.write(bytes.data(), static_cast<qint64>(bytes.size()));
            if (written <= 0)
                return false;
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return true;
    };
    QString reason;
    if (file.open(QIODevice::WriteOnly) && format.write(rows, put, reason) && file.commit())
        return std::nullopt;
    const QString where = QDir::toNativeSeparators(path);
    if (!reason.isEmpty())
        return failure(QT_TRANSLATE_NOOP("Save", "Cannot write %1: %2"), where, reason);
    // Qt words the system's reason in the user's language; standard error
    // stays English.
    save_failure refused = failure(QT_TRANSLATE_NOOP("Save", "Cannot write %1: %2"), where, file.errorString());
    refused.english = QStringLiteral("Cannot write %1: %2").arg(where, system_error_in_english(file.errorString()));
    return refused;
}

} // namespace

save_outcome save_text_as_workbook(const QString &text, const QString &path, std::ostream &out)
{
    return save_text_as_workbook(text, path, format_for(path), out);
}

save_outcome save_text_as_workbook(const QString &text, const QString &path, const sheet_format &format,
                                   std::ostream &out)
{
    if (text.isEmpty())
        return {false, 0, 0, failure(QT_TRANSLATE_NOOP("Save", "There is nothing to save: the text is empty."))};
    auto rows = rows_from_text(text, out, format.row_limit, format.writes_numbers);
    if (auto *refused = std::get_if<save_failure>(&rows))
        return {false, 0, 0, *refused};
    const sheet_rows &sheet = std::get<sheet_rows>(rows);
    if (auto refused = write_file(path, format, sheet))
        return {false, 0, 0, *refused};
    return {true, static_cast<qsizetype>(sheet.record_rows.size()), sheet.lines_without_row, {}};
}
