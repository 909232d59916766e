#pragma once
// Brings what the receive loop tells (reception/reception.h) to the GUI
// thread in the order it happened: the lines go into the text, everything
// goes to the download (download.h). Taken in batches, a few milliseconds of
// work at a time, so a flood of records never freezes the window.
#include <QString>

class QPlainTextEdit;

class QObject;

void text_feed_attach(QPlainTextEdit *area);
// Without a window: the received lines go to `sink` as they are shown,
// which the feed's wake-up owes to `owner`.
void text_feed_attach_sink(QObject *owner, void (*sink)(const QString &lines));
// From here on nothing more comes, waiting events included.
void text_feed_detach();

// The program's own text, at the very end. GUI thread.
void text_feed_append(const QString &text);

// A new text begins (a Read, an Open): whether records may come into it.
void text_feed_restart(bool receiving);

// The text area was emptied while lines came: the rest of a line shown
// before it is dropped, and the text begins with the next whole line.
void text_feed_cleared();
