// Plays the surveying instrument on a pseudo-terminal or a tty, for tests,
// benchmarks and demonstrations of the download without the device.
#include "answer.h"
#include "line.h"
#include "options.h"
#include "session.h"

#include <cstdio>
#include <cstdlib>

namespace {

int failure(const std::string &message)
{
    std::fprintf(stderr, "instrument-sim: %s\n", message.c_str());
    return 1;
}

std::FILE *open_log(const std::string &path)
{
    return path.empty() ? nullptr : std::fopen(path.c_str(), "w");
}

} // namespace

int main(int argc, char **argv)
{
    SimOptions options;
    if (auto status = parse_options(argc, argv, options))
        return *status;
    Answer answer;
    std::string error;
    if (!build_answer(options, answer, error))
        return failure(error);
    if (options.print_answer) {
        std::fwrite(answer.bytes.data(), 1, answer.bytes.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : failure("cannot write the answer");
    }

    Logs logs{open_log(options.rx_log), open_log(options.lf_times)};
    if ((!options.rx_log.empty() && !logs.rx) || (!options.lf_times.empty() && !logs.lf_times))
        return failure("cannot create a log file");

    // Started inside the USB port namespace, the simulator carries the test
    // preload too; its log is to show what the program asked of the port,
    // not how the simulator set up its own end.
    unsetenv("DM_PTY_LOG");
    Line line;
    if (options.tty.empty()) {
        std::string slave;
        if (!open_pty_line(line, slave, error))
            return failure(error);
        std::printf("%s\n", slave.c_str());
        std::fflush(stdout);
    } else if (!open_tty_line(options.tty, line, error)) {
        return failure(error);
    }
    return serve(options, answer, line, logs);
}
