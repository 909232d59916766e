/*
 * Supplies the two system-dependent pieces that help() inserts into the --help text on POSIX
 * systems.
 */
#include "app/command_line.h"

// The header's extern declaration gives these constants external linkage; without the include they
// would be local to this file.
const char *const help_downloads_folder = "~/.local/share/datamanage/downloads/";

const char *const help_system_notes =
    "The buttons, the status line, the message boxes and the save dialog are\n"
    "Chinese when the locale (LC_ALL, LC_CTYPE or LANG) is zh_CN; the popup\n"
    "menu, the window's caption, \"Device not connected\" and every line on\n"
    "standard output and standard error stay English.\n"
    "\n"
    "An ordinary user may open the instrument's port once the datamanage\n"
    "package's udev rule is installed and the instrument plugged in again, or\n"
    "as a member of the port's group (sudo usermod -aG dialout $USER, then log\n"
    "in again). See datamanage(1).\n";
