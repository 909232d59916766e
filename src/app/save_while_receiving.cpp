/*
 * Asks the user before a save that would catch a download midway, and spreads the word once such a
 * file has been written. save_while_receiving_agreed belongs before the save and
 * saved_while_receiving after a successful one, which informs the status line, the download and
 * standard error.
 */
#include "app/save_while_receiving.h"

#include "app/download.h"
#include "app/main_window.h"
#include "app/status_line.h"
#include "export/save_failure.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include <iostream>

namespace {

QString question(qsizetype lines_so_far)
{
    // In these two states the count is not used, since no line of the answer has come.
    if (download_state() == DownloadState::waiting_for_quiet || download_state() == DownloadState::asked)
        return QCoreApplication::translate("Save", "The instrument's answer has not begun yet. A file saved now "
                                                   "lacks all of its lines.");
    if (lines_so_far == 1)
        return QCoreApplication::translate("Save", "The instrument is still sending: 1 line has arrived so far. "
                                                   "A file saved now lacks the lines still to come.");
    return QCoreApplication::translate("Save", "The instrument is still sending: %1 lines have arrived "
                                               "so far. A file saved now lacks the lines still to come.")
        .arg(count(lines_so_far));
}

bool ask_user(qsizetype lines_so_far)
{
    QMessageBox box(QMessageBox::Warning, QCoreApplication::translate("Save", "Download still running"),
                    question(lines_so_far), QMessageBox::NoButton, main_window());
    QPushButton *save = box.addButton(QCoreApplication::translate("Save", "Save what has arrived"),
                                      QMessageBox::AcceptRole);
    // Cancel is the default, so that pressing Enter without reading saves nothing.
    box.setDefaultButton(box.addButton(QMessageBox::Cancel));
    box.exec();
    // Anything but the save button, closing the box included, counts as no.
    return box.clickedButton() == save;
}

bool (*ask)(qsizetype) = ask_user;

} // namespace

// With no download running the answer is yes, and the question is never shown.
bool save_while_receiving_agreed() { return !download_running() || ask(download_lines()); }

void saved_while_receiving(const QString &path, qsizetype records, qsizetype lines_without_row)
{
    status_saved_partial(path);
    download_saved_while_running(path, records, lines_without_row);
    std::cerr << "Saved while the download was still running: lines that came later are not in " << path.toStdString()
              << '\n'
              << std::flush;
}

// The parameter hides the function question above; nullptr brings back the real message box.
void save_use_receiving_question(bool (*question)(qsizetype)) { ask = question ? question : ask_user; }
