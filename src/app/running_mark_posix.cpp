#include "app/running_mark.h"

// A Linux package manager replaces a running program's file without harm.
void running_mark_hold() {}
