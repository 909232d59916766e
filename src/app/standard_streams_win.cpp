#include "app/standard_streams.h"

#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>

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
// UTF-8 they are written in. Either way the bytes go out as they are, as on
// Linux: text mode would turn the text's line feeds into CR LF and a CR LF
// that came from the instrument into CR CR LF.
void standard_streams_attach()
{
    const bool out = redirected(STD_OUTPUT_HANDLE), err = redirected(STD_ERROR_HANDLE);
    if (!(out && err) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        SetConsoleOutputCP(CP_UTF8);
        if (!out)
            std::freopen("CONOUT$", "w", stdout);
        if (!err)
            std::freopen("CONOUT$", "w", stderr);
    }
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}
