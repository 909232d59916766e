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

// A Read opened the port while an earlier answer still comes: the command
// waits for it to end.
void status_earlier_answer();

// The command went out: its answer is awaited.
void status_command_sent();

// Whether a download is under way: the command waits or is sent, and lines
// still come or may come.
bool status_download_running();

// Whether the last download ended with its port failing ("Connection lost").
bool status_connection_lost();

// Lines from the instrument since the last Read or Clear.
qsizetype status_lines_so_far();

// `count` lines from the instrument have just been appended to the text area.
void status_lines_received(qsizetype count);

// The text area was emptied: the status too, and lines are counted afresh.
void status_cleared();

void status_copied(qsizetype lines);
// The records written to the file at `path`, and the lines after the title
// that are not blank and gave no row. The file's name is a link that opens
// the file in the system's program for it.
void status_saved(qsizetype records, qsizetype lines_without_row, const QString &path);

// Where the count and the first of the marked lines (line_marks.h) come
// from; until then there are none.
void status_use_marks(qsizetype (*count)(), QString (*first)(int at_most));

// The marked lines changed: a finished download's count or an
// Open's shows how many there are now.
void status_marks_changed();

// Lines as the user counts them, for Copy and Save: a last line without its
// line feed is a line too.
qsizetype line_count(const QString &text);
// Saved from a text read while the download was still running.
void status_saved_partial(const QString &path);
void status_save_failed(const QString &reason);

// A download could not be kept: `where` (a folder or file) cannot be written.
void status_not_kept(const QString &where);

// The text area now holds the file at `path` (Open): no download is under way.
void status_opened(const QString &path);

// A port with the instrument's ids came or went while no download ran (the
// download's own messages keep the line while one runs).
void status_port_news(const QString &text, bool failure, const QString &tooltip);
