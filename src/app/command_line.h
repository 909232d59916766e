#pragma once
// The command line: --version and --help are answered without a window;
// anything else is left to the window (Qt takes its own options there).
#include <optional>
#include <string>

// The text to print before exiting with status 0, or nothing when the
// window should start. The first of --version and --help decides.
std::optional<std::string> command_line_answer(int argc, const char *const *argv);
