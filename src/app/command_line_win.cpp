/*
 * Supplies the Windows wording of the two pieces that help() inserts into the --help text.
 */
#include "app/command_line.h"

// Holds the bare path: help() adds the indent and the line end.
const char *const help_downloads_folder = "%LOCALAPPDATA%\\datamanage\\downloads\\";

const char *const help_system_notes =
    "The buttons, the status line, the message boxes and the save dialog are\n"
    "Chinese when the Windows setting for the user's locale (Settings, Time &\n"
    "language, Region: regional format) is Chinese (PRC); the popup menu, the\n"
    "window's caption, \"Device not connected\" and every line written to a\n"
    "console stay English.\n"
    "\n"
    "See README.txt beside datamanage.exe.\n";
