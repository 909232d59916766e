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

// What the line says of the download as it stands, without the marks: the
// command line's words for it too.
QString status_download_text();

// The text was emptied or replaced (Read, Clear, Open): what the line said
// of the old one goes.
void status_new_text();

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

// The text area now holds the file at `path` (Open).
void status_opened(const QString &path);
// A long file's text is being shown: `percent` of it so far.
void status_opening(const QString &path, int percent);

// A port with the instrument's ids came or went while no download ran (the
// download's own messages keep the line while one runs).
void status_port_news(const QString &text, bool failure, const QString &tooltip);

// What the download that ended brought: `news` follows the count of lines
// received (what_is_new.h's news_status), `receipt` goes to the tooltip
// (download_receipt.h's receipt_tooltip), until the next Read, Clear or Open.
void status_download_filed(const QString &news, const QString &receipt);

// Late lines went on with a download that had ended: what was said of its
// end (the news, the receipt, a refusal of Save at the end) goes until it
// ends again.
void status_download_unfiled();

// Save at the end refused the text (`reason`): said in red after the count,
// with the kept download's name, until the next Read, Clear or Open.
void status_end_save_refused(const QString &reason, const QString &kept_name);
