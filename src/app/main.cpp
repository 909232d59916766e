#include "app/command_line.h"
#include "app/main_window.h"
#include "app/running_mark.h"
#include "com/standard_streams.h"

int main(int argc, char **argv)
{
    standard_streams_attach();
    if (const Subcommand *command = subcommand_of(argc, argv))
        return subcommand_main(*command, argc, argv);
    if (const auto answer = command_line_answer(argc, argv)) {
        if (answer->status != 0) {
            write_standard_error(answer->text);
            return answer->status;
        }
        // A version that never reached its reader is a failure, e.g. on a full disk.
        return write_standard_output(answer->text) ? 0 : 1;
    }
    running_mark_hold();
    return app_main(argc, argv);
}
