#include "app/window_failure.h"

// The toolkit's message box needs the kind of window that has just failed,
// and would wait unseen for an answer: standard error has said it.
void window_failure_show(const QString &) {}
