#pragma once
// A Save while a download is still running would write a file that lacks the
// records still to come, and look complete. The user is asked first, and a
// Save made all the same says that it is partial. GUI thread only.
#include <QString>

// True when no download is running, or the user chose to save what has
// arrived so far; Cancel is the default answer.
bool save_while_receiving_agreed();

// After the file (`records` records, `lines_without_row` lines that gave no
// row) was written from a text read while the download still ran: the status
// line and standard error say so, and the download takes it back should no
// line come after it.
void saved_while_receiving(const QString &path, qsizetype records, qsizetype lines_without_row);

// Tests put their own answer in place of the question; nullptr restores it.
void save_use_receiving_question(bool (*ask)(qsizetype lines_so_far));
