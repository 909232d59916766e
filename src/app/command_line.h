#pragma once
// The command line: -h/--help and -V/--version are answered without a
// window, an option that neither the program nor Qt knows ends it with the
// usage; anything else is left to the window (Qt takes its own options there).
#include <optional>
#include <string>

struct CommandLineAnswer {
    std::string text;
    int status;  // 0: the text goes to standard output; 2: a usage error, to standard error
};

// What to print before exiting, or nothing when the window should start. The
// first argument that is one of those decides.
std::optional<CommandLineAnswer> command_line_answer(int argc, const char *const *argv);

// The parts of --help that differ between the systems, each in its own file.
extern const char *const help_downloads_folder;  // where the kept downloads are
extern const char *const help_system_notes;      // the language setting, permissions, the manual
