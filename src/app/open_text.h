#pragma once
// Open: brings a text file back into the text area, a kept download above all.
// Ctrl+O in the text area asks for the file, starting in the downloads
// folder; a file dropped onto the text area is opened at once. GUI thread only.
#include <QByteArray>
#include <QString>

class QPlainTextEdit;

// The largest file Open takes: several times what a full instrument memory
// sends (65,535 records are about 1.3 MB).
inline constexpr qint64 OPEN_LIMIT = 16 * 1024 * 1024;

// Ctrl+O: asks for a file name, then opens that file into `area`.
void open_text(QPlainTextEdit *area);

// Replaces the text of `area` with the text of the file at `path`, as a fresh
// start: the undo history is emptied and a running download is ended. A file
// that cannot be read, is no text or is larger than OPEN_LIMIT is refused with
// a message, and the text stays as it was. True when the text was replaced.
bool open_file(QPlainTextEdit *area, const QString &path);

// What a file holding `bytes` shows as, or why it is refused. A download the
// program `kept` shows as the window showed it, whatever bytes it holds.
struct OpenedText {
    QString text;
    QString refusal;  // empty when the file is text
};
OpenedText opened_text(const QByteArray &bytes, bool kept = false);

// What Open makes of the file at `path`: its text, or why it is refused (a
// file that cannot be read, is larger than OPEN_LIMIT or is no text), in the
// window's language and in English. Needs no window; safe on any thread.
struct OpenedFile {
    QString text;
    QString refusal;          // empty when the file is text
    QString english_refusal;  // the same for standard error
};
OpenedFile opened_file(const QString &path);

// Whether the program kept the file at `path` itself: in the downloads
// folder, under a name a Read gave it.
bool kept_download(const QString &path);

// The open-file dialog over the main window, in the downloads folder: the
// chosen path, or empty text when the user cancels.
QString open_file_name();

// Tests put their own functions in place of the dialog and of the message box
// that says why a file was refused; nullptr restores the real ones.
void open_use_file_name_reader(QString (*reader)());
void open_use_refusal_notifier(void (*notify)(const QString &reason));
