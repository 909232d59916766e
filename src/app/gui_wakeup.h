#pragma once
// Wakes the GUI thread from another thread without handing it anything: the
// receive thread rings, and the GUI thread runs the handler given at opening.
// Several rings before the handler runs may wake it once.
class QObject;

// GUI thread. False when the system refuses the means of waking.
bool gui_wakeup_open(QObject *owner, void (*handler)());
// Any thread, between open and close.
void gui_wakeup_ring();
// GUI thread, first thing in the handler: rings from here on wake it again.
void gui_wakeup_clear();
// GUI thread.
void gui_wakeup_close();
