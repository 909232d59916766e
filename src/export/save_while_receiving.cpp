/*
 * Guards a Save made during a download: the question comes before writing, and the report comes
 * after, since its message words the file as already saved.
 */
#include "export/save_while_receiving.h"

#include "app/main_window.h"
#include "app/status_line.h"
#include "export/save_failure.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include <iostream>

namespace {

bool ask_user(qsizetype lines_so_far)
{
    QMessageBox box(QMessageBox::Warning, QCoreApplication::translate("Save", "Download still running"),
                    QCoreApplication::translate("Save", "The instrument is still sending: %1 lines have arrived "
                                                        "so far. A file saved now lacks the lines still to come.")
                        .arg(count(lines_so_far)),
                    QMessageBox::NoButton, main_window());
    QPushButton *save = box.addButton(QCoreApplication::translate("Save", "Save what has arrived"),
                                      QMessageBox::AcceptRole);
    // Cancel is the default, so Enter pressed by reflex does not save an incomplete file.
    box.setDefaultButton(box.addButton(QMessageBox::Cancel));
    box.exec();
    // Escape or closing the box counts as Cancel, so only the save button gives true.
    return box.clickedButton() == save;
}

bool (*ask)(qsizetype) = ask_user;

} // namespace

// With no download running the answer is true at once, and no box appears.
bool save_while_receiving_agreed() { return !status_download_running() || ask(status_lines_so_far()); }

void saved_while_receiving(const QString &path)
{
    status_saved_partial(path);
    std::cerr << "Saved while the download was still running: lines that came later are not in " << path.toStdString()
              << '\n'
              << std::flush;
}

// nullptr puts ask_user back, so `ask` can always be called unchecked.
void save_use_receiving_question(bool (*question)(qsizetype)) { ask = question ? question : ask_user; }
