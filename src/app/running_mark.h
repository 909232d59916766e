#pragma once
// A mark the system keeps while the program runs, by which its installer and
// uninstaller see that it is running and ask the user to close it first,
// instead of failing to replace or remove the program's file.
//   Windows: the named mutex "datamanage-running", in the user's session.

// Called once the program is going to open its window; held until it ends.
void running_mark_hold();
