#include "reception/thread_name.h"

#include <windows.h>

#include <string>

// SetThreadDescription came with Windows 10 1607: looked up rather than
// imported, so that the program still starts on older systems, unnamed.
void name_this_thread(const char *name)
{
    using SetDescription = HRESULT(WINAPI *)(HANDLE, PCWSTR);
    static const auto set_description = reinterpret_cast<SetDescription>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
    if (!set_description)
        return;
    // The names are ASCII: widening byte by byte is exact.
    const std::string narrow(name);
    const std::wstring wide(narrow.begin(), narrow.end());
    set_description(GetCurrentThread(), wide.c_str());
}
