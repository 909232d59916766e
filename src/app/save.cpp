/*
 * Writes the text area's records to a file, either at a path the user picks in a dialog or at one
 * the caller gives. Both ways hand the text to save_text_as_workbook and act on its outcome: the
 * status line tells of a success, standard error of a failure. Only save_to_file remembers the
 * folder and format of what it wrote, which read_file_name then uses to set up the next dialog. It
 * reaches the dialog and the message box through two function pointers, so that others can be put
 * in their place.
 */
#include "app/save.h"

#include "app/download.h"
#include "app/main_window.h"
#include "app/download_receipt.h"
#include "app/name_template.h"
#include "app/save_while_receiving.h"
#include "app/settings.h"
#include "app/status_line.h"
#include "app/text_model.h"
#include "export/all_files_filter.h"
#include "reception/download_keep.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

#include <algorithm>

#include <iostream>

namespace {

void show_failure(const QString &reason)
{
    QMessageBox::warning(main_window(), QCoreApplication::translate("Save", "Save"), reason);
}

QString (*file_name_reader)() = read_file_name;
void (*failure_notifier)(const QString &) = show_failure;

} // namespace

QString read_file_name()
{
    // A name typed without an extension takes the selected filter's; under
    // "all files" the workbook's, as before there were other formats.
    struct filter {
        QString label;
        QString suffix;
    };
    // The order matters: two entries have the suffix xls, and the search below takes the first, so
    // a remembered "xls" selects the workbook filter and not "all files".
    const filter filters[] = {
        {QCoreApplication::translate("Save", "Excel 97–2003 workbook (*.xls)"), QStringLiteral("xls")},
        {QCoreApplication::translate("Save", "Excel workbook (*.xlsx)"), QStringLiteral("xlsx")},
        {QCoreApplication::translate("Save", "CSV, comma-separated (*.csv)"), QStringLiteral("csv")},
        {QCoreApplication::translate("Save", "All files (%1)").arg(all_files_pattern()), QStringLiteral("xls")},
    };
    QStringList labels;
    for (const filter &f : filters)
        labels << f.label;
    const QString format = settings_save_format();
    const filter &chosen = *std::find_if(std::begin(filters), std::end(filters),
                                         [&](const filter &f) { return f.suffix == format; });
    QFileDialog dialog(main_window());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(labels);
    dialog.selectNameFilter(chosen.label);
    // Set here for the filter shown at first; the connection below follows later changes.
    dialog.setDefaultSuffix(chosen.suffix);
    const QString folder = settings_save_folder();
    // The remembered folder may have been removed since; the dialog then keeps its own starting
    // folder.
    const bool in_folder = !folder.isEmpty() && QFileInfo(folder).isDir();
    if (in_folder)
        dialog.setDirectory(folder);
    if (settings_name_template_on()) {
        // The same records saved twice get " (2)" rather than the question whether to replace.
        const QString name = save_template_name(text_whole());
        // Without a folder there is nothing to compare names with, and the plain name with its
        // suffix is offered. Otherwise only the file name of the free path is passed on, as the
        // dialog is already in that folder.
        const QString free = in_folder ? free_file_path(folder, name, chosen.suffix) : QString();
        dialog.selectFile(free.isEmpty() ? name + u'.' + chosen.suffix : QFileInfo(free).fileName());
    }
    // The lambda refers to the local filters, which works because exec below returns before they
    // go out of scope.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &filters](const QString &label) {
        for (const filter &f : filters) {
            if (f.label == label)
                dialog.setDefaultSuffix(f.suffix);
        }
    });
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

QString save_template_name(const QString &text)
{
    const download_receipt receipt = receipt_of_text(text);
    name_values values;
    // Either sign is enough: a running download may have no lines yet, and an ended one still has
    // its lines.
    const bool of_download = download_lines() > 0 || download_running();
    const QDateTime read_at = download_kept_file().read_at;
    // A download without a valid time of its own is named by the present time.
    values.at = of_download && read_at.isValid() ? read_at : QDateTime::currentDateTime();
    if (of_download)
        values.serial = QString::fromStdString(download_port().serial);
    // These come from the text as passed in, not from the download, so edits to the records show
    // in the name.
    values.first = receipt.first;
    values.last = receipt.last;
    values.count = receipt.records;
    return name_from_template(settings_name_template(), values);
}

void save_use_file_name_reader(QString (*reader)()) { file_name_reader = reader ? reader : read_file_name; }

void save_use_failure_notifier(void (*notify)(const QString &)) { failure_notifier = notify ? notify : show_failure; }

namespace {

// What Save wrote is where and how the next one writes, and the text in it
// is no longer the user's alone.
void remember(const QString &path)
{
    const QFileInfo file(path);
    settings_set_save_folder(file.absolutePath());
    // In lower case, so that a file named REPORT.XLSX selects the xlsx filter next time, whose
    // suffix is compared exactly.
    settings_set_save_format(file.suffix().toLower());
    text_model_settle();
}

void tell_failure(const save_outcome &outcome)
{
    // Standard error alone is never seen by the user of a windowed program,
    // who would believe the records saved.
    std::cerr << "Save failed: " << outcome.failure.english.toStdString() << '\n' << std::flush;
}

} // namespace

// Leaves the remembered folder and format alone, and gives the outcome back so that the caller can
// act on a failure.
save_outcome save_without_dialog(const QString &path)
{
    std::cout << QDir::toNativeSeparators(path).toStdString() << '\n' << std::flush;
    const save_outcome outcome = save_text_as_workbook(text_whole(), path, std::cout);
    if (outcome.written) {
        // What has been written is no longer the user's alone, as after a Save through the dialog.
        text_model_settle();
        status_saved(outcome.records, outcome.lines_without_row, path);
    } else {
        tell_failure(outcome);
    }
    return outcome;
}

void save_to_file()
{
    // Asked before the dialog opens, so that a user who declines is not asked for a name first.
    if (!save_while_receiving_agreed())
        return;
    const QString path = file_name_reader();
    // Comes before the test for a cancelled dialog, which therefore prints an empty line.
    std::cout << QDir::toNativeSeparators(path).toStdString() << '\n' << std::flush;
    if (path.isEmpty())
        return;
    // The download may have ended while the dialog was open.
    const bool partial = download_running();
    const QString text = text_whole();
    const save_outcome outcome = save_text_as_workbook(text, path, std::cout);
    if (outcome.written)
        remember(path);
    // Uses the state taken just before the write, so that the message fits the text that was
    // written.
    if (outcome.written && partial)
        saved_while_receiving(path, outcome.records, outcome.lines_without_row);
    else if (outcome.written)
        status_saved(outcome.records, outcome.lines_without_row, path);
    // Goes by the failure's text and not by written: an outcome without such a text ends here
    // silently.
    if (outcome.failure.english.isEmpty())
        return;
    tell_failure(outcome);
    status_save_failed(outcome.failure.shown);
    // Last, because the real notifier is a message box that waits for the user; standard error and
    // the status line have told the failure by then.
    failure_notifier(outcome.failure.shown);
}
