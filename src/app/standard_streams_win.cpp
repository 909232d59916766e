#include "app/standard_streams.h"

#include <windows.h>

#include <cstdio>

namespace {

bool redirected(DWORD which)
{
    const HANDLE handle = GetStdHandle(which);
    return handle && handle != INVALID_HANDLE_VALUE;
}

} // namespace

// A stream redirected to a file or a pipe is already there; one that is not
// goes to the console of the program that started this one, if there is one
// (a console window's cmd or PowerShell), which then shows the lines as the
// UTF-8 they are written in.
void standard_streams_attach()
{
    const bool out = redirected(STD_OUTPUT_HANDLE), err = redirected(STD_ERROR_HANDLE);
    if ((out && err) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    SetConsoleOutputCP(CP_UTF8);
    if (!out)
        std::freopen("CONOUT$", "w", stdout);
    if (!err)
        std::freopen("CONOUT$", "w", stderr);
}
