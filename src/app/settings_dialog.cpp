/*
 * Builds a modal dialog from the stored settings and writes them back only on OK. save_group() and
 * read_group() create the widgets with their current values and leave pointers to them in one
 * settings_widgets, which show_preview() and store() then read. Both groups must therefore be
 * built before the first preview, which needs widgets of each. Until store() runs, edits live in
 * the widgets alone, so Cancel has nothing to undo.
 */
#include "app/settings_dialog.h"

#include "app/name_template.h"
#include "app/settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

namespace {

// Looks the text up in the "Settings" context. The QT_TRANSLATE_NOOP around each literal must name
// the same context, or the translation is extracted under one and sought under another.
QString translated(const char *text) { return QCoreApplication::translate("Settings", text); }

// The formats in save_formats' order.
const char *const format_names[] = {
    QT_TRANSLATE_NOOP("Settings", "Excel 97–2003 workbook (.xls)"),
    QT_TRANSLATE_NOOP("Settings", "Excel workbook (.xlsx)"),
    QT_TRANSLATE_NOOP("Settings", "CSV, comma-separated (.csv)"),
};
// save_formats is filled at run time, so its size cannot be compared here. A format added there
// needs a name in the array and a new count here; otherwise the loop in save_group() reads past
// the array's end.
static_assert(std::size(format_names) == 3);

// Borrowed pointers: the widgets belong to the dialog through Qt's parent chain, so they are valid
// only while it lives.
struct settings_widgets {
    QLineEdit *folder;
    QComboBox *format;
    QCheckBox *template_on;
    QLineEdit *name_template;
    QLabel *preview;
    QCheckBox *save_at_end;
    QCheckBox *read_on_plug_in;
    // A list view over a plain model: the Windows build's Qt has no list widget.
    QListView *known;
    QStringListModel *known_model;
};

// Returns the widget with its own type, so a new expression can be named and assigned in one step.
template <typename Widget> Widget *named(Widget *widget, const char *name)
{
    widget->setObjectName(QLatin1StringView(name));
    return widget;
}

// A name as the template would make it now, for the instrument known first.
void show_preview(const settings_widgets &w)
{
    // The sample is a download of records 1 to 300, 300 in all. The row count is checked first
    // because front() must not be called on an empty list; with no known instrument the serial
    // number is empty.
    const name_values example{QDateTime::currentDateTime(), w.known_model->rowCount() ? w.known_model->stringList().front() : QString(),
                              1, 300, 300};
    // The extension comes from the item's data, not its visible text: with CSV chosen the name
    // ends in ".csv".
    w.preview->setText(translated(QT_TRANSLATE_NOOP("Settings", "For example: %1"))
                           .arg(name_from_template(w.name_template->text(), example) + u'.' +
                                w.format->currentData().toString()));
    // Turning the template off only greys out the field and the preview; the text stays and is
    // still stored on OK.
    w.name_template->setEnabled(w.template_on->isChecked());
    w.preview->setEnabled(w.template_on->isChecked());
}

QGroupBox *save_group(settings_widgets &w, QDialog *dialog)
{
    auto *group = new QGroupBox(translated(QT_TRANSLATE_NOOP("Settings", "Save")));
    auto *form = new QFormLayout(group);

    // Shown with the system's separators, so C:/Data reads C:\Data on Windows; store() turns them
    // back.
    w.folder = named(new QLineEdit(QDir::toNativeSeparators(settings_save_folder())), "save_folder");
    auto *choose = new QPushButton(translated(QT_TRANSLATE_NOOP("Settings", "Choose…")));
    QObject::connect(choose, &QPushButton::clicked, dialog, [folder = w.folder, dialog] {
        const QString chosen = QFileDialog::getExistingDirectory(dialog, translated(QT_TRANSLATE_NOOP("Settings", "Save folder")),
                                                                 QDir::fromNativeSeparators(folder->text()));
        // A cancelled folder dialog returns an empty string, and the field then keeps what it had.
        if (!chosen.isEmpty())
            folder->setText(QDir::toNativeSeparators(chosen));
    });
    auto *folder_row = new QHBoxLayout;
    folder_row->addWidget(w.folder, 1);
    folder_row->addWidget(choose);
    form->addRow(translated(QT_TRANSLATE_NOOP("Settings", "Folder:")), folder_row);

    w.format = named(new QComboBox, "save_format");
    // Each item carries its extension as data, which is what the preview and store() use, so
    // translating the visible name cannot change the stored value.
    for (qsizetype i = 0; i < save_formats.size(); ++i)
        w.format->addItem(translated(format_names[i]), save_formats[i]);
    // settings_save_format() returns a member of save_formats, so the index is never -1 and an
    // item is selected from the start; a stored "csv" gives index 2.
    w.format->setCurrentIndex(static_cast<int>(save_formats.indexOf(settings_save_format())));
    form->addRow(translated(QT_TRANSLATE_NOOP("Settings", "Format:")), w.format);

    w.template_on = named(new QCheckBox(translated(QT_TRANSLATE_NOOP("Settings", "Name the files by a template:"))),
                          "name_template_on");
    w.template_on->setChecked(settings_name_template_on());
    w.name_template = named(new QLineEdit(settings_name_template()), "name_template");
    // The check box takes the place of the row's label, beside the field it switches.
    form->addRow(w.template_on, w.name_template);
    auto *placeholders = new QLabel(translated(QT_TRANSLATE_NOOP(
        "Settings", "{date}, {time}: the download's; {serial}: the instrument's serial number; "
                    "{first}, {last}: the first and last record number; {count}: the records")));
    placeholders->setWordWrap(true);
    form->addRow(placeholders);
    w.preview = named(new QLabel, "name_preview");
    form->addRow(w.preview);

    w.save_at_end = named(new QCheckBox(translated(QT_TRANSLATE_NOOP("Settings", "Save by itself when a download ends"))),
                          "save_at_end");
    w.save_at_end->setChecked(settings_save_at_end());
    form->addRow(w.save_at_end);
    return group;
}

QGroupBox *read_group(settings_widgets &w)
{
    auto *group = new QGroupBox(translated(QT_TRANSLATE_NOOP("Settings", "Read")));
    auto *layout = new QVBoxLayout(group);
    w.read_on_plug_in = named(new QCheckBox(translated(QT_TRANSLATE_NOOP("Settings", "Read as soon as an instrument is plugged in"))),
                              "read_on_plug_in");
    w.read_on_plug_in->setChecked(settings_read_on_plug_in());
    layout->addWidget(w.read_on_plug_in);
    layout->addWidget(new QLabel(translated(QT_TRANSLATE_NOOP("Settings", "Instruments that have answered (USB serial numbers):"))));
    w.known = named(new QListView, "known_instruments");
    // The view is made the model's parent because setModel() does not take ownership; the model
    // goes when the view does.
    w.known_model = new QStringListModel(settings_known_instruments(), w.known);
    w.known->setModel(w.known_model);
    layout->addWidget(w.known);
    auto *forget = named(new QPushButton(translated(QT_TRANSLATE_NOOP("Settings", "Forget them"))), "forget_instruments");
    // Empties only the list on show. The stored serial numbers go when the dialog is accepted, and
    // Cancel keeps them.
    QObject::connect(forget, &QPushButton::clicked, w.known_model, [model = w.known_model] { model->setStringList({}); });
    layout->addWidget(forget, 0, Qt::AlignLeft);
    return group;
}

void store(const settings_widgets &w)
{
    // Spaces around the path are dropped, so a field of blanks is stored as empty, the same as
    // before the first Save.
    settings_set_save_folder(QDir::fromNativeSeparators(w.folder->text().trimmed()));
    settings_set_save_format(w.format->currentData().toString());
    settings_set_name_template_on(w.template_on->isChecked());
    settings_set_name_template(w.name_template->text());
    settings_set_save_at_end(w.save_at_end->isChecked());
    settings_set_read_on_plug_in(w.read_on_plug_in->isChecked());
    settings_set_known_instruments(w.known_model->stringList());
}

} // namespace

bool settings_dialog_run(QWidget *parent)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(translated(QT_TRANSLATE_NOOP("Settings", "Settings")));
    settings_widgets w{};
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(save_group(w, &dialog));
    layout->addWidget(read_group(w));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);

    // Captures w by reference, which holds because exec() below runs the dialog within this
    // function. The lambda takes no arguments, so it fits all three signals; Qt drops the ones
    // they send.
    const auto preview = [&w] { show_preview(w); };
    QObject::connect(w.name_template, &QLineEdit::textChanged, &dialog, preview);
    QObject::connect(w.template_on, &QCheckBox::toggled, &dialog, preview);
    QObject::connect(w.format, &QComboBox::currentIndexChanged, &dialog, preview);
    // The widgets got their values before the connections were made, so no signal has filled in
    // the preview yet.
    show_preview(w);

    // Cancel, Escape and closing the window all end here, before anything is stored.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    store(w);
    return true;
}
