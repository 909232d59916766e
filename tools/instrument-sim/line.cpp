#include "line.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

bool make_raw(int fd)
{
    termios t{};
    if (tcgetattr(fd, &t) != 0)
        return false;
    cfmakeraw(&t);
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

std::string failed(const char *what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

long long now_ms()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

void sleep_ms(long ms)
{
    timespec t{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

} // namespace

bool open_pty_line(Line &line, std::string &slave_path, std::string &error)
{
    line.fd = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (line.fd < 0) {
        error = failed("cannot open /dev/ptmx");
        return false;
    }
    char name[128];
    if (grantpt(line.fd) != 0 || unlockpt(line.fd) != 0 || ptsname_r(line.fd, name, sizeof name) != 0) {
        error = failed("cannot unlock the pty");
        return false;
    }
    // Holding a slave fd keeps the master from reading EIO whenever the
    // reader has the port closed, as between two downloads; and the slave
    // starts raw, so nothing is echoed back before the reader sets it up.
    line.held_slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (line.held_slave < 0 || !make_raw(line.held_slave)) {
        error = failed("cannot set up the pty slave");
        return false;
    }
    slave_path = name;
    return true;
}

bool open_tty_line(const std::string &path, Line &line, std::string &error)
{
    line.fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (line.fd < 0 || !make_raw(line.fd)) {
        error = failed(("cannot open " + path + " as a tty").c_str());
        return false;
    }
    return true;
}

void wait_until_read(const Line &line, long wait_ms)
{
    const long long deadline = now_ms() + wait_ms;
    if (line.held_slave < 0) {
        tcdrain(line.fd);
        return;
    }
    // Written bytes reach the slave's queue through a kernel work item, which
    // the queue's count does not see; on a busy machine the item can wait a
    // while. So an empty queue counts only when it has stayed empty 0.1 s.
    int empty_checks = 0;
    while (empty_checks < 10 && now_ms() < deadline) {
        int waiting = 0;
        if (ioctl(line.held_slave, FIONREAD, &waiting) != 0)
            return;
        empty_checks = waiting == 0 ? empty_checks + 1 : 0;
        sleep_ms(10);
    }
}

void hang_up(Line &line)
{
    for (int *fd : {&line.fd, &line.held_slave}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
}
