#pragma once
// The command line: a subcommand (`datamanage convert ...`) runs without a
// window; -h/--help and -V/--version are answered without one, an option that
// neither the program nor Qt knows ends it with the usage; anything else is
// left to the window (Qt takes its own options there).
#include <QString>
#include <QStringList>

#include <optional>
#include <span>
#include <string>
#include <string_view>

struct CommandLineAnswer {
    std::string text;
    int status;  // 0: the text goes to standard output; 2: a usage error, to standard error
};

// What to print before exiting, or nothing when the window should start. The
// first argument that is one of those decides.
std::optional<CommandLineAnswer> command_line_answer(int argc, const char *const *argv);

// A subcommand, `datamanage NAME ARG...`: a job done without a window. One
// more is one more entry in `subcommands` (subcommands.cpp).
struct Subcommand {
    const char *name;
    const char *synopsis;  // its usage line after "datamanage "
    const char *help;      // what --help says of it: lines of at most 78 characters, indented
    // Runs it on the arguments after its name; an exit status of exit_codes.h.
    int (*run)(const QStringList &arguments);
};
extern const std::span<const Subcommand> subcommands;

// The subcommand `argv[1]` names, or nullptr: the window's command line.
const Subcommand *subcommand_of(int argc, const char *const *argv);

// Runs `command` as a process of its own without a window: its language is
// the window's, its result the exit status.
int subcommand_main(const Subcommand &command, int argc, char **argv);

// A usage error of the subcommand `name`: `reason`, its usage and where to
// read more, for standard error.
std::string subcommand_usage_error(std::string_view name, std::string_view reason);

// One option among a subcommand's arguments, `--name=value` taken apart.
struct SubcommandOption {
    QString name;
    QString value;
    bool value_given = false;  // after '=' in the same argument
};
SubcommandOption subcommand_option(const QString &argument);

// Sets `target` to the option's value, from after its '=' or else from the
// next argument (`i` moves on to it). The usage error, or empty text.
QString subcommand_option_value(const SubcommandOption &option, const QStringList &arguments, qsizetype &i,
                                QString &target);

// The parts of --help that differ between the systems, each in its own file.
extern const char *const help_downloads_folder;  // where the kept downloads are
extern const char *const help_system_notes;      // the language setting, permissions, the manual
