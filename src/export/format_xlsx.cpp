// The Office Open XML workbook, written by libxlsxwriter. The library writes
// to a path of its own, with temporary files beside it, in a private folder;
// the finished file is then handed on like every other format's bytes, so
// that the target is replaced the same way for all of them.
#include "export/library_path.h"
#include "export/sheet_format.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

namespace {

bool write_book(const sheet_rows &rows, const QByteArray &path, const QByteArray &folder, QString &reason)
{
    lxw_workbook_options options{};
    // Rows come in order, so the library need not keep them: flat memory.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char *>(folder.constData());
    lxw_workbook *book = workbook_new_opt(path.constData(), &options);
    if (!book) {
        reason = QStringLiteral("the spreadsheet library could not start a workbook");
        return false;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(book, "sheet1");
    lxw_format *style1 = workbook_add_format(book); // headers, and numbers of centred columns
    format_set_align(style1, LXW_ALIGN_CENTER);
    format_set_align(style1, LXW_ALIGN_VERTICAL_CENTER);
    lxw_format *style2 = workbook_add_format(book); // numbers of right-aligned columns
    format_set_align(style2, LXW_ALIGN_RIGHT);
    format_set_align(style2, LXW_ALIGN_VERTICAL_CENTER);

    lxw_error error = LXW_NO_ERROR;
    for (std::size_t column = 0; column < record_columns && !error; ++column)
        error = worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(column),
                                       rows.titles[column].toUtf8().constData(), style1);
    for (std::size_t record = 0; record < rows.record_rows.size() && !error; ++record) {
        for (std::size_t column = 0; column < record_columns && !error; ++column)
            error = worksheet_write_number(
                sheet, static_cast<lxw_row_t>(rows.record_rows[record]), static_cast<lxw_col_t>(column),
                rows.numbers[record][column],
                instrument_profile.columns[column].align == CellAlign::centre ? style1 : style2);
    }
    const lxw_error closed = workbook_close(book); // frees the workbook whatever happened
    if (!error)
        error = closed;
    if (error)
        reason = QString::fromUtf8(lxw_strerror(error));
    return !error;
}

bool write(const sheet_rows &rows, const byte_sink &sink, QString &reason)
{
    const QTemporaryDir folder;
    if (!folder.isValid()) {
        reason = QStringLiteral("no temporary folder: ") + folder.errorString();
        return false;
    }
    const QString path = folder.filePath(QStringLiteral("sheet.xlsx"));
    const QByteArray folder_for_library = library_path(folder.path());
    if (!write_book(rows, folder_for_library + "/sheet.xlsx", folder_for_library, reason))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = QStringLiteral("cannot read the temporary workbook back");
        return false;
    }
    QByteArray bytes;
    do {
        bytes = file.read(1 << 16);
        if (!bytes.isEmpty() && !sink(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))))
            return false;
    } while (!bytes.isEmpty());
    if (file.error() != QFileDevice::NoError) {
        reason = QStringLiteral("cannot read the temporary workbook back");
        return false;
    }
    return true;
}

} // namespace

const sheet_format format_xlsx{1048576, true, write};
