#pragma once
// Appends to the text area from any thread, in call order. Texts from other
// threads are queued and appended on the GUI thread in batches, a few
// milliseconds of work at a time, so a flood of records never freezes the window.
#include <QString>

#include <cstdint>

class QPlainTextEdit;

void text_feed_attach(QPlainTextEdit *area);
// From here on every append is dropped, queued ones included.
void text_feed_detach();
// A text from another thread is one line from the instrument, or with
// `new_line` false the rest of the unfinished line shown last; it goes at the
// end of the received text, before any text the user typed after it, and the
// download counts it once it is shown. `connection` is the serial link's
// connection it came on; 0 for a text that belongs to none. From the GUI
// thread a text is the program's own and goes at the very end.
void text_feed_append(const QString &text, std::uint64_t connection = 0, bool new_line = true);

// A new text begins (a Read, an Open): every queued text is dropped, and of
// the instrument's lines only those of `connection` are appended from now
// on (none for 0), so that the rest of an earlier answer never mixes in.
void text_feed_restart(std::uint64_t connection);

// The text area was emptied while lines came: the rest of a line shown
// before it is dropped, and the text begins with the next whole line.
void text_feed_cleared();

// No text waits to be shown.
bool text_feed_idle();
