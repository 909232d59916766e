/*
 * Answers the command line before any window opens, and holds the option parsing the subcommands
 * share. For the window, the arguments are scanned in order until one calls for a text and an exit
 * status; no answer means that the window may open. The usage and help texts are put together from
 * the same table of subcommands that subcommand_of searches, so an entry added there appears in
 * all of them. A subcommand splits each argument with subcommand_option and then fetches its value
 * with subcommand_option_value.
 */
#include "app/command_line.h"
#include "app/exit_codes.h"
#include "app/version.h"

#include <array>
#include <string_view>

namespace {

constexpr std::string_view window_usage = "[-h | --help] [-V | --version] [Qt's options]";

std::string usage()
{
    std::string text = "Usage: datamanage " + std::string(window_usage) + '\n';
    // The seven spaces are as wide as "Usage: ", so that the synopses stand beneath each other.
    for (const Subcommand &command : subcommands)
        text += "       datamanage " + std::string(command.synopsis) + '\n';
    return text;
}

constexpr std::string_view description =
    "\n"
    "Downloads the stored records of a surveying instrument attached over USB\n"
    "(a serial port with USB ids 0483:5740), shows them as editable text and\n"
    "saves them as a spreadsheet.\n"
    "\n"
    "  -h, --help     show this text and exit\n"
    "  -V, --version  show the version and exit\n"
    "Qt's own options (-platform NAME, -style NAME, ...) work as for any Qt program.\n"
    "An option that neither datamanage nor Qt knows prints the usage on standard\n"
    "error and exits with status 2. Without a subcommand the window opens.\n"
    "\n"
    "Read finds the instrument's port by its USB ids, opens it and asks for the\n"
    "records; they appear as they arrive. Copy puts the text on the clipboard\n"
    "and on standard output. Save writes an Excel 97-2003 workbook (.xls), or\n"
    ".xlsx or .csv when the name ends so. Ctrl+O in the text area, or dropping\n"
    "a file onto it, opens a kept download or any text file in place of the text;\n"
    "a file that is not text, or is too large, is refused and the text stays.\n"
    "\n"
    "The status line beneath the buttons says which port a Read uses, how many\n"
    "lines came and when the download is over; or, in red, what went wrong:\n"
    "no instrument found, the port refused (with the remedy), the port in use\n"
    "by another program, no answer within three seconds, the connection lost,\n"
    "a Save that failed (also in a message box). Its tooltip names the USB\n"
    "device and the full remedy. After a failed Read the text itself says\n"
    "\"Device not connected\".\n"
    "\n"
    "Every download is kept without being asked, as exactly the bytes received,\n"
    "one file per Read named by its local date and time, e.g.\n"
    "\"2026-12-15 10.02.33.txt\", in\n";

// Continues the sentence that the description breaks off after "in"; help puts the line with the
// downloads folder between the two.
constexpr std::string_view kept_files =
    "so that a download survives Clear, a second Read and closing the window.\n"
    "The files may be deleted.\n"
    "\n";

constexpr std::string_view subcommands_heading =
    "Subcommands, each run without a window, its messages in the window's\n"
    "language:\n";

constexpr std::string_view exit_statuses_heading = "Exit status of a subcommand:\n";

// Qt's own options as QApplication, QGuiApplication and the X11 plugin take
// them, with one or two leading dashes.
constexpr std::array qt_options_with_value{"platform", "platformpluginpath", "platformtheme", "plugin",
                                           "qwindowgeometry", "qwindowicon", "qwindowtitle", "session",
                                           "style", "stylesheet", "display", "geometry", "title",
                                           "icon", "name", "visual"};
constexpr std::array qt_flags{"reverse", "nograb", "dograb", "sync", "widgetcount", "testability", "cmap"};
// These carry their value in the same argument, so the equals sign is part of the prefix. The name
// style is in both lists: "-style fusion" takes two arguments, "-style=fusion" one.
constexpr std::array qt_options_with_equals{"style=", "stylesheet=", "qmljsdebugger="};

// Compares whole names, unlike takes_equals, which compares beginnings: "sync" is found, "syncs"
// is not.
template <std::size_t n>
bool among(std::string_view name, const std::array<const char *, n> &names)
{
    for (std::string_view known : names)
        if (name == known)
            return true;
    return false;
}

bool takes_equals(std::string_view name)
{
    for (std::string_view prefix : qt_options_with_equals)
        if (name.starts_with(prefix))
            return true;
    return false;
}

std::string help()
{
    std::string text = usage() + std::string(description) + "  " + help_downloads_folder + "\n" +
                       std::string(kept_files) + std::string(subcommands_heading);
    for (const Subcommand &command : subcommands)
        text += "\n  datamanage " + std::string(command.synopsis) + '\n' + command.help;
    return text + '\n' + std::string(exit_statuses_heading) + exit_code_lines + '\n' + help_system_notes;
}

} // namespace

// The first argument that calls for an answer decides: "--version --help" prints the version.
// Subcommand options such as -o are not known here and would be answered as unknown.
std::optional<CommandLineAnswer> command_line_answer(int argc, const char *const *argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--version" || argument == "-V")
            return CommandLineAnswer{std::string("datamanage ") + datamanage_version + '\n', 0};
        if (argument == "--help" || argument == "-h")
            return CommandLineAnswer{help(), 0};
        // A single dash is passed over like a file name, as it has no option name after it.
        if (argument.size() < 2 || argument[0] != '-')
            continue;  // not an option: the window ignores it
        // One or two dashes are taken off, so "-platform" and "--platform" are looked up as the
        // same name.
        const std::string_view name = argument.substr(argument.starts_with("--") ? 2 : 1);
        // The next argument is this option's value and is skipped unread; in "-title -h" the "-h"
        // is a title and does not ask for help. As the last argument, the option simply ends the
        // loop.
        if (among(name, qt_options_with_value))
            ++i;
        else if (!among(name, qt_flags) && !takes_equals(name))
            return CommandLineAnswer{"datamanage: unknown option " + std::string(argument) + "\n" + usage() +
                                         "Try 'datamanage --help' for more.\n",
                                     exit_usage};
    }
    return std::nullopt;
}

// Only the first argument is compared, and exactly: a subcommand named after an option is not
// found, and null is returned.
const Subcommand *subcommand_of(int argc, const char *const *argv)
{
    if (argc < 2)
        return nullptr;
    for (const Subcommand &command : subcommands)
        if (std::string_view(argv[1]) == command.name)
            return &command;
    return nullptr;
}

std::string subcommand_usage_error(std::string_view name, std::string_view reason)
{
    // The bare name stands in for the synopsis if the table has no such subcommand, so the usage
    // line is not left empty.
    std::string synopsis(name);
    for (const Subcommand &command : subcommands)
        if (name == command.name)
            synopsis = command.synopsis;
    return "datamanage " + std::string(name) + ": " + std::string(reason) + "\nUsage: datamanage " + synopsis +
           "\nTry 'datamanage --help' for more.\n";
}

SubcommandOption subcommand_option(const QString &argument)
{
    // Only a long option is split, and at its first equals sign: "--out-dir=a=b" gives the name
    // "--out-dir" and the value "a=b", while "-o=x" stays whole as a name. The flag set here tells
    // "--format=" with nothing after it from "--format" alone.
    if (const qsizetype equals = argument.indexOf(u'='); argument.startsWith(u"--") && equals > 0)
        return {argument.left(equals), argument.mid(equals + 1), true};
    return {argument, {}, false};
}

// Returns an empty string on success and otherwise the reason for the usage error, with the target
// left as it was.
QString subcommand_option_value(const SubcommandOption &option, const QStringList &arguments, qsizetype &i,
                                QString &target)
{
    QString value = option.value;
    if (!option.value_given) {
        if (i + 1 == arguments.size())
            return option.name + QStringLiteral(" needs a value");
        // Moves the caller's index onto the value, so that the caller's own step then goes past
        // it. The value may begin with a dash.
        value = arguments[++i];
    }
    if (value.isEmpty())
        return option.name + QStringLiteral(" needs a value");
    // A target that is not empty serves as the sign that the option was given before. This holds
    // because an empty value has been refused just above, and it needs targets that start out
    // empty.
    if (!target.isEmpty())
        return option.name + QStringLiteral(" is given twice");
    target = value;
    return {};
}
