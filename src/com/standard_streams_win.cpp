#include "com/standard_streams_system.h"

#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <mutex>
#include <string>

namespace {

std::mutex write_mutex;
// The end of an earlier write to a console that stopped inside a character:
// the console takes whole characters only.
std::string unfinished[2];

DWORD handle_name(standard_stream stream)
{
    return stream == standard_stream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
}

bool usable(HANDLE handle) { return handle && handle != INVALID_HANDLE_VALUE; }

// Bytes at the end of `utf8` that begin a character they do not complete.
std::size_t unfinished_tail(std::string_view utf8)
{
    for (std::size_t back = 1; back <= 3 && back <= utf8.size(); ++back) {
        const unsigned char byte = utf8[utf8.size() - back];
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: look further back
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

bool write_console(HANDLE console, std::string &pending, std::string_view utf8)
{
    pending.append(utf8);
    const std::size_t whole = pending.size() - unfinished_tail(pending);
    bool ok = true;
    if (whole > 0) {
        std::wstring text(std::size_t(MultiByteToWideChar(CP_UTF8, 0, pending.data(), int(whole), nullptr, 0)), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, pending.data(), int(whole), text.data(), int(text.size()));
        for (std::size_t at = 0; ok && at < text.size();) {
            DWORD written = 0;
            // A console writes at most some tens of kilobytes at once.
            const DWORD n = DWORD(std::min<std::size_t>(text.size() - at, 8192));
            ok = WriteConsoleW(console, text.data() + at, n, &written, nullptr) && written > 0;
            at += written;
        }
    }
    pending.erase(0, whole);
    return ok;
}

bool write_file(HANDLE file, std::string_view bytes)
{
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD n = DWORD(std::min<std::size_t>(bytes.size(), 1 << 20));
        if (!WriteFile(file, bytes.data(), n, &written, nullptr) || written == 0)
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}

} // namespace

// A stream redirected to a file or a pipe is already there; one that is not
// goes to the console of the program that started this one, if there is one
// (a console window's cmd or PowerShell). The console's code page is left
// as the user set it: lines reach a console as UTF-16 through the console
// API, which shows every character whatever the code page. The C runtime's
// streams follow, unconverted, for whatever writes through them (Qt's own
// messages): text mode would turn a line feed into CR LF and a CR LF that
// came from the instrument into CR CR LF.
void standard_streams_open()
{
    const bool out = usable(GetStdHandle(STD_OUTPUT_HANDLE)), err = usable(GetStdHandle(STD_ERROR_HANDLE));
    if (!(out && err) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (!out) {
            SetStdHandle(STD_OUTPUT_HANDLE, console);
            std::freopen("CONOUT$", "w", stdout);
        }
        if (!err) {
            SetStdHandle(STD_ERROR_HANDLE, console);
            std::freopen("CONOUT$", "w", stderr);
        }
    }
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

// No handle, a closed one or a pipe whose reader has gone: the write fails
// and that is all (Windows has no signal for it).
bool standard_stream_write(standard_stream stream, std::string_view utf8)
{
    std::lock_guard lock(write_mutex);
    const HANDLE handle = GetStdHandle(handle_name(stream));
    if (!usable(handle))
        return false;
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode))
        return write_console(handle, unfinished[stream == standard_stream::error], utf8);
    return write_file(handle, utf8);
}
