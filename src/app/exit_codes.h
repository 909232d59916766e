#pragma once
// The exit statuses of datamanage's subcommands, one list for all of them,
// so that a script can tell what went wrong whichever subcommand it ran.
// --help and the manual page list them.
#include "com/com.h"

enum exit_code : int {
    exit_done = 0,
    exit_failed = 1,           // anything else: the window could not be made, an output lost
    exit_usage = 2,            // the command line is wrong
    exit_not_found = 3,        // no port with the instrument's ids
    exit_refused = 4,          // the system refused access to the instrument's port
    exit_busy = 5,             // another program holds the port
    exit_cannot_open = 6,      // the port failed to open for another reason
    exit_no_answer = 7,        // the instrument did not answer the command
    exit_connection_lost = 8,  // the port failed while records came
    exit_not_saved = 9,        // a file was not read, converted or written
    exit_interrupted = 130,    // Ctrl+C, as shells count a program ended by it
};

// The status for what an attempt to open the instrument's port came to.
inline exit_code exit_code_for(PortResult result)
{
    switch (result) {
    case PortResult::not_found:
        return exit_not_found;
    case PortResult::refused:
        return exit_refused;
    case PortResult::busy:
        return exit_busy;
    case PortResult::failed:
        return exit_cannot_open;
    case PortResult::opened:
        break;
    }
    return exit_done;
}

// The list as --help and the manual page give it: one status a line.
inline constexpr const char *exit_code_lines =
    "  0  done\n"
    "  1  another failure\n"
    "  2  usage: the command line is wrong\n"
    "  3  the instrument was not found (no port with its USB ids)\n"
    "  4  the instrument's port may not be opened (permission)\n"
    "  5  the instrument's port is in use by another program\n"
    "  6  the instrument's port cannot be opened for another reason\n"
    "  7  no answer from the instrument\n"
    "  8  the connection was lost while records came\n"
    "  9  a file was not converted or written\n"
    "130  ended by Ctrl+C (a download so far is kept, nothing is written)\n";
