#include "app/command_line.h"
#include "app/main_window.h"
#include "app/standard_streams.h"

#include <cstdio>

int main(int argc, char **argv)
{
    standard_streams_attach();
    if (const auto answer = command_line_answer(argc, argv)) {
        if (answer->status != 0) {
            std::fputs(answer->text.c_str(), stderr);
            return answer->status;
        }
        std::fputs(answer->text.c_str(), stdout);
        // A version that never reached its reader is a failure, e.g. on a full disk.
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    return app_main(argc, argv);
}
