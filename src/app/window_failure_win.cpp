#include "app/window_failure.h"

#include <windows.h>

// The system's message box needs none of the toolkit's windows.
void window_failure_show(const QString &text)
{
    MessageBoxW(nullptr, reinterpret_cast<const wchar_t *>(text.utf16()), L"Data Manage", MB_OK | MB_ICONERROR);
}
