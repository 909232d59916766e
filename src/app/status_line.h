#pragma once
// The status line beneath the buttons: what the download (app/download.h)
// has come to, and what the last Save or Copy did. GUI thread only.
#include <QString>

class QWidget;

// Puts an empty status line into `window`, from y `top` to its bottom edge.
void status_build(QWidget *window, int top);

// The download's state or count changed: the line says so, unless a Save or
// Copy message is still being held.
void status_show_download();

void status_copied(qsizetype lines);
// Lines, as a download and Copy count them: the title and any line that is
// not a record are rows of the sheet too.
void status_saved(qsizetype lines, const QString &path);

// Lines as the user counts them, for Copy and Save: a last line without its
// line feed is a line too.
qsizetype line_count(const QString &text);
// Saved from a text read while the download was still running.
void status_saved_partial(const QString &path);
void status_save_failed(const QString &reason);

// The text area now holds the file at `path` (Open).
void status_opened(const QString &path);
