/*
 * Defines the two --help texts for this system; the include is needed because without the header's
 * extern declarations these const pointers would have internal linkage and other files could not
 * link to them.
 */
#include "app/command_line.h"

const char *const help_downloads_folder = "~/.local/share/datamanage/downloads/";

// Adjacent literals join into one string, and each line carries its own newline.
const char *const help_system_notes =
    "The buttons, the status line, the message boxes and the save dialog are\n"
    "Chinese when the locale (LC_ALL, LC_CTYPE or LANG) is zh_CN, and so are\n"
    "the subcommands' messages; the popup menu, the window's caption, \"Device\n"
    "not connected\" and every line the window writes on standard output and\n"
    "standard error stay English, as do usage errors.\n"
    "\n"
    "An ordinary user may open the instrument's port once the datamanage\n"
    "package's udev rule is installed and the instrument plugged in again, or\n"
    "as a member of the port's group (sudo usermod -aG dialout $USER, then log\n"
    "in again). See datamanage(1).\n";
