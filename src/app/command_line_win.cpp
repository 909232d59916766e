/*
 * Defines the same two --help texts for Windows, given external linkage by the header's extern
 * declarations.
 */
#include "app/command_line.h"

// The percent signs are literal text, so this must not serve as a printf format; each doubled
// backslash is one character.
const char *const help_downloads_folder = "%LOCALAPPDATA%\\datamanage\\downloads\\";

const char *const help_system_notes =
    "The buttons, the status line, the message boxes and the save dialog are\n"
    "Chinese when the Windows setting for the user's locale (Settings, Time &\n"
    "language, Region: regional format) is Chinese (PRC), and so are the\n"
    "subcommands' messages; the popup menu, the window's caption, \"Device not\n"
    "connected\" and every line the window writes to a console stay English,\n"
    "as do usage errors. In cmd or PowerShell, \"datamanage\" starts\n"
    "datamanage.com, which waits for the program and passes its exit status on.\n"
    "\n"
    "See README.txt beside datamanage.exe.\n";
