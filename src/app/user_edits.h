#pragma once
// Undo and redo of the user's own edits only. The document's own history is
// off: it would record the received lines too, and Qt has no edit that stays
// out of it. Each edit the user makes (typed, pasted, cut, deleted, dropped,
// an input method's commit) is kept as its place, the text it removed and
// the text it put in; the place is a cursor in the document, so it moves
// with the lines the program inserts before it. GUI thread only.
#include <functional>

class QPlainTextEdit;
class QString;
class QTextCursor;
class QTextDocument;

// Records the user's edits of `area` from here on.
void user_edits_attach(QPlainTextEdit *area);

// Runs `edit`, a change of the program's own (lines received, the text
// cleared or opened): it is no step, and the steps stay true after it.
void edit_unrecorded(const std::function<void()> &edit);

// Inserts `text` at `at` as the program's own edit, each '\r' as its
// stand-in; `at` ends after it. The cheap way for received lines.
void insert_unrecorded(QTextCursor &at, const QString &text);

// The text of `document` as text_between gives it, kept for the history:
// up to date in any handler of its contentsChange connected after
// user_edits_attach. nullptr when the edits follow another document.
const QString *followed_text(const QTextDocument *document);

// Read, Clear and Open start the history afresh.
void user_edits_forget();

// Ctrl+Z and Ctrl+Shift+Z: false when there was nothing to undo or redo.
bool user_undo();
bool user_redo();
bool user_undo_available();
