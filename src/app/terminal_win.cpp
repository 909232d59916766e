#include "app/terminal.h"

#include <windows.h>

bool standard_error_is_terminal()
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

// Joined to the console of the process that started it (datamanage.com, cmd),
// the program gets the console's Ctrl+C, whose default handler ends it. The
// standard handles it was given stay as they are: a redirection wins.
void terminal_take_interrupts()
{
    if (GetConsoleWindow())
        return;
    const DWORD names[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    HANDLE given[3];
    for (int i = 0; i < 3; ++i)
        given[i] = GetStdHandle(names[i]);
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    for (int i = 0; i < 3; ++i)
        if (given[i] && given[i] != INVALID_HANDLE_VALUE)
            SetStdHandle(names[i], given[i]);
}
