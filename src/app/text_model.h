#pragma once
// The text of the text area and the user's history of it, kept in one place.
// The widget's document shows the text; every change, the user's or the
// program's, goes through here, so that the text, the end of the received
// text and the places of the undo steps move together under one rule:
//
// - Received lines go at the end of the received text. What the user typed
//   after it stays after it; what the user changed inside it stays inside.
// - An undo step keeps its places as plain offsets, moved by each change of
//   the program's (received lines) and, for the steps around it, restored by
//   the undo history's own order: Ctrl+Z and Ctrl+Shift+Z put back exactly
//   what a step changed, never sliding into text someone else inserted.
// - While records may come, the line feed that ends the received text stays:
//   an edit that would take it away from the end of a record keeps it, so
//   that the next record begins a line of its own.
//
// GUI thread only.
#include <QString>

#include <functional>

class QPlainTextEdit;
class QTextDocument;

// Shows the text in `area` and records the user's edits of it from here on;
// the text starts empty.
void text_model_attach(QPlainTextEdit *area);

// The whole text, each carriage return as itself.
const QString &text_model_text();

// Whether `document` is the one the model shows.
bool text_model_shows(const QTextDocument *document);

// Called after every change of the text with its place, the characters it
// removed and those it put in (nullptr: no one).
void text_model_use_change_listener(void (*listener)(int position, int removed, int added));

// A new text (Read, Clear, Open): all of it counts as received, and the
// history starts afresh. A long text is shown in slices, the window
// answering between them; `shown` is told the share shown after each (100
// at the end). Until then the area takes no keys, while the text is whole
// for whoever reads it (Copy, Save); anything else that changes it shows the
// rest at once.
void text_model_reset(const QString &text, const std::function<void(int percent)> &shown = nullptr);

// The text as the last download, Open or Save left it: a new text (Read,
// Clear, Open) is settled, and text_model_settle() settles the text as it
// stands. Unsettled: the text differs from it, which holds edits of the
// user's that no file has.
void text_model_settle();
bool text_model_unsettled();

// Lines from the instrument, put at the end of the received text. The user's
// selection and view stay; a cursor at that place follows the lines.
void text_model_receive(const QString &lines);

// The program's own text, put after everything, outside the history.
void text_model_append(const QString &text);

// Whether records may still come on the open connection: while they may, the
// received text keeps the line feed that ends it.
void text_model_set_receiving(bool receiving);

// Ctrl+Z and Ctrl+Shift+Z: false when there was nothing to undo or redo.
bool text_model_undo();
bool text_model_redo();
bool text_model_undo_available();
bool text_model_redo_available();

// Where the received text ends: for tests that hold the model to its rule.
int text_model_received_end();
