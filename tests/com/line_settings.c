/*
 * Opens the tty just long enough to ask for its settings, and fills the result only on success.
 */
#include "line_settings.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

int read_line_settings(const char *path, struct LineSettings *out)
{
    int fd = open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct termios2 settings;
    int result = ioctl(fd, TCGETS2, &settings);
    close(fd);
    if (result < 0)
        return -1;
    /* BOTHER means the rate is stored as a number; a rate in the CBAUD code gives 0. */
    out->baud = (settings.c_cflag & CBAUD) == BOTHER ? settings.c_ospeed : 0;
    out->two_stop_bits = (settings.c_cflag & CSTOPB) != 0;
    out->odd_parity = (settings.c_cflag & PARODD) != 0;
    return 0;
}
