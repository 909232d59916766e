#include "reception/thread_name.h"

#include <windows.h>

#include <string>

void name_this_thread(const char *name)
{
    // The names are ASCII: widening byte by byte is exact.
    const std::string narrow(name);
    const std::wstring wide(narrow.begin(), narrow.end());
    SetThreadDescription(GetCurrentThread(), wide.c_str());
}
