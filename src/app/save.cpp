#include "app/save.h"

#include "app/download.h"
#include "app/main_window.h"
#include "app/save_while_receiving.h"
#include "app/status_line.h"
#include "export/all_files_filter.h"
#include "export/save_workbook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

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
    const filter filters[] = {
        {QCoreApplication::translate("Save", "Excel 97–2003 workbook (*.xls)"), QStringLiteral("xls")},
        {QCoreApplication::translate("Save", "Excel workbook (*.xlsx)"), QStringLiteral("xlsx")},
        {QCoreApplication::translate("Save", "CSV, comma-separated (*.csv)"), QStringLiteral("csv")},
        {QCoreApplication::translate("Save", "All files (%1)").arg(all_files_pattern()), QStringLiteral("xls")},
    };
    QStringList labels;
    for (const filter &f : filters)
        labels << f.label;
    QFileDialog dialog(main_window());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(filters[0].suffix);
    dialog.setNameFilters(labels);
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

void save_use_file_name_reader(QString (*reader)()) { file_name_reader = reader ? reader : read_file_name; }

void save_use_failure_notifier(void (*notify)(const QString &)) { failure_notifier = notify ? notify : show_failure; }

void save_to_file()
{
    if (!save_while_receiving_agreed())
        return;
    const QString path = file_name_reader();
    std::cout << QDir::toNativeSeparators(path).toStdString() << '\n' << std::flush;
    if (path.isEmpty())
        return;
    // The download may have ended while the dialog was open.
    const bool partial = download_running();
    const QString text = text_whole();
    const save_outcome outcome = save_text_as_workbook(text, path, std::cout);
    if (outcome.written && partial)
        saved_while_receiving(path, outcome.records, outcome.lines_without_row);
    else if (outcome.written)
        status_saved(outcome.records, outcome.lines_without_row, path);
    if (outcome.failure.english.isEmpty())
        return;
    // Standard error alone is never seen by the user of a windowed program,
    // who would believe the records saved.
    std::cerr << "Save failed: " << outcome.failure.english.toStdString() << '\n' << std::flush;
    status_save_failed(outcome.failure.shown);
    failure_notifier(outcome.failure.shown);
}
