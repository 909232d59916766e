#pragma once
// Appends to the text area from any thread, in call order. Texts from other
// threads are queued and appended on the GUI thread in batches, a few
// milliseconds of work at a time, so a flood of records never freezes the window.
#include <QString>

class QPlainTextEdit;

void text_feed_attach(QPlainTextEdit *area);
// From here on every append is dropped, queued ones included.
void text_feed_detach();
// A text from another thread is one line from the instrument, and the status
// line counts it once it is in the text area.
void text_feed_append(const QString &text);
