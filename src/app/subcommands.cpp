// The table of subcommands and the process they run in.
#include "app/cli_convert.h"
#include "app/cli_ports.h"
#include "app/cli_read.h"
#include "app/command_line.h"
#include "app/locale_labels.h"
#include "app/terminal.h"
#include "app/translations.h"

#include <QCoreApplication>

namespace {

// Each entry holds the subcommand's name, its usage line, its help text and the function that runs
// it. The help is one string joined from adjacent literals, so each line carries its own indent
// and its own \n; a comma slipped in between would shift the fields. The text promises behaviour
// that the functions carry out, such as exit status 9 from convert, so the two have to be changed
// together.
const Subcommand table[] = {
    {"read", "read [-o FILE [--format FORMAT]] [--port NAME] [--quiet]",
     "    Downloads the instrument's records as Read does: finds its port, waits\n"
     "    for a quiet line, asks, and takes the answer until the line has been\n"
     "    quiet for a second. The download is kept in the downloads folder as the\n"
     "    window keeps it, and the lines the window would mark are told as\n"
     "    -:LINE: reason (or FILE:LINE: reason) on standard error.\n"
     "      -o FILE          saved to FILE by Save's rules; -o - writes the text to\n"
     "                       standard output as it came; without -o it is printed\n"
     "      --format FORMAT  xls, xlsx or csv; else FILE's extension (.xls for any\n"
     "                       other)\n"
     "      --port NAME      the instrument's port by its name (ttyACM0, COM3),\n"
     "                       when several are plugged in\n"
     "      --quiet          no progress and no line of what was written\n"
     "    Ctrl+C ends the download: what came is kept, nothing is written.\n",
     read_main},
    {"convert", "convert [OPTION...] IN... (-o OUT | --out-dir DIR)",
     "    Converts kept downloads, or any text file Ctrl+O opens, each to a\n"
     "    workbook or CSV file by Save's own rules, all in one process.\n"
     "      -o OUT           the file of a single input\n"
     "      --out-dir DIR    in DIR, each under its input's base name and the\n"
     "                       format's extension\n"
     "      --format FORMAT  xls, xlsx or csv; else OUT's extension (.xls for any\n"
     "                       other), or xls under --out-dir\n"
     "      --strict         no file with a line the window would mark is converted\n"
     "      --quiet          no line per converted file\n"
     "    The lines the window would mark are told as FILE:LINE: reason on\n"
     "    standard error, and so is the line where Save stops, which writes\n"
     "    nothing for that file. A file that cannot be read or converted leaves\n"
     "    the others to be converted, and the exit status is 9.\n",
     convert_main},
    {"ports", "ports [--all]",
     "    Lists the serial ports with the instrument's USB ids, their USB strings\n"
     "    and serial numbers, and says which one Read takes and, if it cannot be\n"
     "    opened, why. --all lists every serial port with its ids.\n",
     ports_main},
};

} // namespace

// The span takes its length from the array, so a new entry in the table is counted without further
// change. The array has static storage, so the view stays valid for the whole run.
const std::span<const Subcommand> subcommands = table;

// Runs one subcommand without a window and returns its result as the exit status. The command gets
// the arguments after the program's and its own name: "datamanage ports --all" passes just
// "--all", and "datamanage ports" an empty list.
int subcommand_main(const Subcommand &command, int argc, char **argv)
{
    // Made first, since arguments() below needs an application object. It keeps references to argc
    // and argv, which as parameters of this function outlive it.
    const QCoreApplication application(argc, argv);
    // The kept downloads' folder is named after it, as in the window.
    QCoreApplication::setApplicationName(QStringLiteral("datamanage"));
    // Comes before the command runs, because a text is translated at the moment it is looked up.
    translations_install(chinese_texts(default_locale().code));
    terminal_take_interrupts();
    // Qt's arguments, not argv: on Windows argv holds the paths in the ANSI
    // code page, which cannot spell every name.
    return command.run(QCoreApplication::arguments().mid(2));
}
