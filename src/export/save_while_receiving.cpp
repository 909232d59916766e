#include "export/save_while_receiving.h"

#include "app/main_window.h"
#include "app/status_line.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

#include <iostream>

namespace {

QString grouped(qsizetype n)
{
    QLocale with_separators = QLocale::c();
    with_separators.setNumberOptions(QLocale::DefaultNumberOptions);
    return with_separators.toString(n);
}

bool ask_user(qsizetype lines_so_far)
{
    QMessageBox box(QMessageBox::Warning, QCoreApplication::translate("Save", "Download still running"),
                    QCoreApplication::translate("Save", "The instrument is still sending: %1 lines have arrived "
                                                        "so far. A file saved now lacks the lines still to come.")
                        .arg(grouped(lines_so_far)),
                    QMessageBox::NoButton, main_window());
    QPushButton *save = box.addButton(QCoreApplication::translate("Save", "Save what has arrived"),
                                      QMessageBox::AcceptRole);
    box.setDefaultButton(box.addButton(QMessageBox::Cancel));
    box.exec();
    return box.clickedButton() == save;
}

bool (*ask)(qsizetype) = ask_user;

} // namespace

bool save_while_receiving_agreed() { return !status_download_running() || ask(status_lines_so_far()); }

void saved_while_receiving(const QString &path)
{
    status_saved_partial(path);
    std::cerr << "Saved while the download was still running: lines that came later are not in " << path.toStdString()
              << '\n'
              << std::flush;
}

void save_use_receiving_question(bool (*question)(qsizetype)) { ask = question ? question : ask_user; }
