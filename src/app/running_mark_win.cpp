#include "app/running_mark.h"

#include <windows.h>

// packaging/windows/installer.nsi looks for this name.
void running_mark_hold() { CreateMutexW(nullptr, FALSE, L"datamanage-running"); }
