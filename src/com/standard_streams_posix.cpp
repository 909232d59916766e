#include "com/standard_streams_system.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Descriptors that were closed when the program started: written to, they
// would reach whatever file the program opened next under their number.
bool closed_at_start[3];

int descriptor(standard_stream stream) { return stream == standard_stream::output ? STDOUT_FILENO : STDERR_FILENO; }

} // namespace

// A Linux program has the streams it was started with, terminal or not. A
// pipe whose reader has gone would end it with SIGPIPE at the next line;
// ignored, the write fails with EPIPE instead. A closed descriptor is taken
// by /dev/null, so that neither the serial port nor a workbook being saved
// can be opened under its number and receive the echoes.
void standard_streams_open()
{
    std::signal(SIGPIPE, SIG_IGN);
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        closed_at_start[fd] = true;
        const int null = open("/dev/null", O_RDWR);
        if (null != -1 && null != fd) {
            dup2(null, fd);
            close(null);
        }
    }
}

bool standard_stream_write(standard_stream stream, std::string_view utf8)
{
    const int fd = descriptor(stream);
    if (closed_at_start[fd])
        return false;
    while (!utf8.empty()) {
        const ssize_t n = write(fd, utf8.data(), utf8.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        utf8.remove_prefix(std::size_t(n));
    }
    return true;
}
