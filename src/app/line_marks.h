#pragma once
// The lines of the text area that need a look before Save (the checks of
// export/line_checks.h), found as the text changes: each change of the
// document re-checks only the lines it touched, whether lines arrived, the
// user edited or a file was opened. What a line got is kept with its block,
// outside the text and its undo history. GUI thread only.
#include <QString>
#include <QTextBlock>

class QPlainTextEdit;

// Checks the whole text of `area` and follows its changes from now on; the
// marks of an earlier area are forgotten.
void marks_attach(QPlainTextEdit *area);

// Called after the marks changed (nullptr: no one).
void marks_use_change_listener(void (*listener)());

// Line `line` (from 0) of the text shown is marked for `reason` too (what it
// was in the previous download, what_is_new.h), until its number changes or
// the line goes.
void marks_note_changed(int line, const QString &reason);

bool line_marked(const QTextBlock &block);

// Why the line is marked, one reason a line; empty when it is not.
QString line_mark_reasons(const QTextBlock &block);

qsizetype marked_lines();

// The first `at_most` marked lines, one a line: "Line 12: " and the reasons.
QString first_marked_lines(int at_most);

// The next marked line after `from` (or the one before it), wrapping around
// the end of the text; an invalid block when no line is marked.
QTextBlock next_marked(const QTextBlock &from, bool forward);
