#pragma once
// What a command-line run needs of the terminal it was started from. Each
// system has its own file, chosen by CMake.

// Whether standard error is a terminal (a Windows console), where a line may
// be redrawn in place; a file or a pipe gets plain lines instead.
bool standard_error_is_terminal();

// Makes Ctrl+C in the terminal that started the program end it, as it ends
// any command-line program there. A Windows GUI program belongs to no
// console, even with the console's handles, and would not hear it.
void terminal_take_interrupts();
