#pragma once
// Tells the user that the system made no main window, where it can be told
// without one: the program then ends instead of running on unseen.
#include <QString>

// A message box of the system's own where there is one; `text` is in the
// user's language.
void window_failure_show(const QString &text);
