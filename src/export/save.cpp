/*
 * Carries one Save from the choice of a file to the report of its outcome. save_to_file gets a
 * path, hands the whole text to save_text_as_workbook, and tells the result through the status
 * line and, on failure, standard error and a notifier. The dialog and the warning box sit behind
 * two function pointers, so both can be replaced.
 */
#include "export/save.h"

#include "app/main_window.h"
#include "app/status_line.h"
#include "export/all_files_filter.h"
#include "export/save_workbook.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

#include <iostream>

namespace {

void show_failure(const QString &reason)
{
    QMessageBox::warning(main_window(), QCoreApplication::translate("Save", "Save"), reason);
}

// Neither pointer is ever null: the setters turn a null argument back into the default.
QString (*file_name_reader)() = read_file_name;
void (*failure_notifier)(const QString &) = show_failure;

} // namespace

QString read_file_name()
{
    QFileDialog dialog(main_window());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("xls"));
    dialog.setNameFilters({QStringLiteral("表格文件 (*.xls)"), all_files_filter()});
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // An empty selection gives an empty string, the same answer as a cancelled dialog.
    return dialog.selectedFiles().value(0);
}

void save_use_file_name_reader(QString (*reader)()) { file_name_reader = reader ? reader : read_file_name; }

void save_use_failure_notifier(void (*notify)(const QString &)) { failure_notifier = notify ? notify : show_failure; }

void save_to_file()
{
    const QString path = file_name_reader();
    std::cout << path.toStdString() << '\n' << std::flush;
    if (path.isEmpty())
        return;
    const QString text = text_whole();
    const save_outcome outcome = save_text_as_workbook(text, path, std::cout);
    if (outcome.written)
        status_saved(line_count(text), path);
    if (outcome.failure.english.isEmpty())
        return;
    // Standard error alone is never seen by the user of a windowed program,
    // who would believe the records saved.
    std::cerr << "Save failed: " << outcome.failure.english.toStdString() << '\n' << std::flush;
    // Set before the notifier runs, because the default warning box blocks until it is dismissed.
    status_save_failed(outcome.failure.shown);
    failure_notifier(outcome.failure.shown);
}
