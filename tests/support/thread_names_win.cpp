/*
 * Walks a snapshot of the system's threads, keeps those of this process and asks each for its
 * description; a thread that cannot be opened or asked is left out.
 */
#include "support/thread_names.h"

#include <windows.h>
#include <tlhelp32.h>

// Not in this compiler's headers; present on every Windows that names threads.
extern "C" __declspec(dllimport) HRESULT WINAPI GetThreadDescription(HANDLE thread, PWSTR *description);

QStringList thread_names()
{
    QStringList names;
    // With this flag the snapshot holds the threads of every process, whatever id is passed, hence
    // the owner check below.
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return names;
    THREADENTRY32 entry{};
    // Thread32First fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != GetCurrentProcessId())
            continue;
        const HANDLE thread = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ThreadID);
        if (!thread)
            continue;
        PWSTR description = nullptr;
        if (SUCCEEDED(GetThreadDescription(thread, &description)) && description) {
            names << QString::fromWCharArray(description);
            // The system allocated the description for the caller to free.
            LocalFree(description);
        }
        CloseHandle(thread);
    }
    CloseHandle(snapshot);
    return names;
}
