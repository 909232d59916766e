#pragma once
// Edits of a text document that stay out of its undo history, while the
// history of the user's own edits stays as it is. Qt has no such edit: its
// only switch, QTextDocument::setUndoRedoEnabled, empties the history.
#include <functional>

class QTextDocument;

// Runs `edit`, which changes `document` at its end only: the history's
// positions all lie before the end, so they stay true after it.
void edit_unrecorded(QTextDocument *document, const std::function<void()> &edit);
