#include "app/terminal.h"

#include <unistd.h>

bool standard_error_is_terminal() { return isatty(STDERR_FILENO) == 1; }

// SIGINT ends the program as it ends any other.
void terminal_take_interrupts() {}
