#pragma once
// The status line beneath the buttons: whether the instrument answered, how
// many lines came, whether the download is over, and what the last Save or
// Copy did. GUI thread only.
#include <QString>

class QWidget;
struct PortReport;

// Puts an empty status line into `window`, from y `top` to its bottom edge.
void status_build(QWidget *window, int top);

// A Read opened the instrument's port and sent the command, or says why not.
void status_read(const PortReport &port);

// `count` lines from the instrument have just been appended to the text area.
void status_lines_received(qsizetype count);

// The text area was emptied: the status too, and lines are counted afresh.
void status_cleared();

void status_copied(qsizetype lines);
// Lines, as a download and Copy count them: the title and any line that is
// not a record are rows of the sheet too.
void status_saved(qsizetype lines, const QString &path);

// Lines as the user counts them, for Copy and Save: a last line without its
// line feed is a line too.
qsizetype line_count(const QString &text);
void status_save_failed(const QString &reason);
