// datamanage.com, the console companion of datamanage.exe. The exe is a GUI
// program, which cmd and PowerShell start and leave running: its exit status
// never reaches them, and their prompt comes back amid its output. Typed as
// "datamanage", this file is found first (.COM comes before .EXE in
// PATHEXT); a console program, it is waited for. It starts the exe beside it
// with the same arguments and its own standard handles, waits for it and ends
// with its exit status. Ctrl+C reaches the exe itself (it joins the console,
// terminal_win.cpp); this program outlives it to pass its status on.
#include <windows.h>

#include <string>

namespace {

// The command line after the program's own name, which Windows' rules read
// up to a closing quote or the first blank, quotes taken as they stand.
const wchar_t *arguments_after_name(const wchar_t *line)
{
    if (*line == L'"') {
        for (++line; *line && *line != L'"'; ++line) {
        }
        if (*line)
            ++line;
    } else {
        while (*line && *line != L' ' && *line != L'\t')
            ++line;
    }
    while (*line == L' ' || *line == L'\t')
        ++line;
    return line;
}

// The handle as one the exe inherits: cmd's own may not be inheritable.
HANDLE inheritable(DWORD which)
{
    const HANDLE handle = GetStdHandle(which);
    HANDLE copy = nullptr;
    if (handle && handle != INVALID_HANDLE_VALUE &&
        DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
        return copy;
    return handle;
}

// Ctrl+C and Ctrl+Break end the exe, which hears them too; this program waits
// for that and ends with its status.
BOOL WINAPI outlive_the_exe(DWORD) { return TRUE; }

void say(const std::wstring &text)
{
    DWORD written = 0;
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (!WriteConsoleW(error, text.data(), DWORD(text.size()), &written, nullptr)) {
        std::string bytes(std::size_t(WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                                          nullptr, nullptr)),
                          '\0');
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), bytes.data(), int(bytes.size()), nullptr,
                            nullptr);
        WriteFile(error, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    }
}

} // namespace

int main()
{
    std::wstring exe(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, exe.data(), DWORD(exe.size()));
    if (length == 0 || length >= exe.size())
        return 1;
    exe.resize(length);
    const std::size_t dot = exe.find_last_of(L'.');
    const std::size_t folder_end = exe.find_last_of(L"\\/");
    if (dot != std::wstring::npos && (folder_end == std::wstring::npos || dot > folder_end))
        exe.resize(dot);
    exe += L".exe";

    std::wstring command = L"\"" + exe + L"\"";
    if (const wchar_t *arguments = arguments_after_name(GetCommandLineW()); *arguments)
        command += std::wstring(L" ") + arguments;

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inheritable(STD_INPUT_HANDLE);
    startup.hStdOutput = inheritable(STD_OUTPUT_HANDLE);
    startup.hStdError = inheritable(STD_ERROR_HANDLE);
    SetConsoleCtrlHandler(outlive_the_exe, TRUE);
    PROCESS_INFORMATION child = {};
    if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child)) {
        const DWORD error = GetLastError();
        wchar_t *reason = nullptr;
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<LPWSTR>(&reason),
                       0, nullptr);
        say(L"datamanage: cannot start " + exe + L": " + (reason ? reason : L"error " + std::to_wstring(error)) +
            L"\n");
        LocalFree(reason);
        return 1;
    }
    CloseHandle(child.hThread);
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hProcess);
    return int(status);
}
