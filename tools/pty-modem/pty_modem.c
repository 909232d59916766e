/* Preloaded into a program under test so that libserialport can drive a
 * pseudo-terminal as if it were a USB serial port.
 *
 * A pty refuses the modem-line ioctls (TIOCMGET and friends) with ENOTTY,
 * and libserialport asks for them on every open and every setting, so they
 * are answered here from one bit mask per process. The pty driver also
 * forces 8 data bits and no parity on every termios write, which hides what
 * the program asked for: each termios write is logged to the file named by
 * DM_PTY_LOG, and the data-size and parity bits that were asked for are put
 * back into later reads of the settings, as a real port would report them.
 * Every other descriptor and request goes straight to the C library.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

/* The kernel's own layouts: glibc's struct termios is larger, and glibc
 * declares no termios2 (which TCGETS2 and friends carry). */
struct termios2 {
    tcflag_t c_iflag, c_oflag, c_cflag, c_lflag;
    cc_t c_line;
    cc_t c_cc[19];
    speed_t c_ispeed, c_ospeed;
};
struct kernel_termios {
    tcflag_t c_iflag, c_oflag, c_cflag, c_lflag;
    cc_t c_line;
    cc_t c_cc[19];
};
#ifndef BOTHER
#define BOTHER 0010000
#endif

/* The bits the pty driver overwrites and a real port keeps. */
#define FORCED_BITS (CSIZE | PARENB)

static atomic_int modem_lines;

/* What each pty was last asked for, by device number. A process under test
 * opens one or two ports, so a short table recycled in turn is plenty. */
static struct {
    dev_t tty;
    tcflag_t bits;
} asked[16];
static unsigned asked_used, asked_next;
static pthread_mutex_t asked_lock = PTHREAD_MUTEX_INITIALIZER;

static int is_pty_slave(int fd, dev_t *tty)
{
    struct stat st;
    int saved = errno;
    int yes = fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) >= 136
              && major(st.st_rdev) <= 143;
    errno = saved;
    if (yes)
        *tty = st.st_rdev;
    return yes;
}

static void remember_asked(dev_t tty, tcflag_t cflag)
{
    pthread_mutex_lock(&asked_lock);
    unsigned i = 0;
    while (i < asked_used && asked[i].tty != tty)
        ++i;
    if (i == asked_used) {
        if (asked_used < sizeof asked / sizeof asked[0])
            ++asked_used;
        else
            i = asked_next++ % asked_used;
        asked[i].tty = tty;
    }
    asked[i].bits = cflag & FORCED_BITS;
    pthread_mutex_unlock(&asked_lock);
}

static void restore_asked(dev_t tty, tcflag_t *cflag)
{
    pthread_mutex_lock(&asked_lock);
    for (unsigned i = 0; i < asked_used; ++i)
        if (asked[i].tty == tty)
            *cflag = (*cflag & ~FORCED_BITS) | asked[i].bits;
    pthread_mutex_unlock(&asked_lock);
}

/* One line per event, written with one append so that threads do not
 * interleave; opened each time because the program may close any fd. */
static void log_line(const char *format, ...)
{
    const char *path = getenv("DM_PTY_LOG");
    if (!path || !*path)
        return;
    int saved = errno;
    char line[256];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
        if (n > 0 && write(fd, line, (size_t)n < sizeof line ? (size_t)n : sizeof line - 1) < 0) {
            /* a lost log line shows up as a failed check in the test */
        }
        close(fd);
    }
    errno = saved;
}

static unsigned baud_of(tcflag_t cflag, speed_t other_speed)
{
    static const struct {
        speed_t code;
        unsigned baud;
    } table[] = {
        {B0, 0},           {B50, 50},         {B75, 75},         {B110, 110},
        {B134, 134},       {B150, 150},       {B200, 200},       {B300, 300},
        {B600, 600},       {B1200, 1200},     {B1800, 1800},     {B2400, 2400},
        {B4800, 4800},     {B9600, 9600},     {B19200, 19200},   {B38400, 38400},
        {B57600, 57600},   {B115200, 115200}, {B230400, 230400}, {B460800, 460800},
        {B500000, 500000}, {B576000, 576000}, {B921600, 921600}, {B1000000, 1000000},
    };
    speed_t code = cflag & CBAUD;
    if (code == BOTHER)
        return other_speed;
    for (size_t i = 0; i < sizeof table / sizeof table[0]; ++i)
        if (table[i].code == code)
            return table[i].baud;
    return 0;
}

static void log_termios(const char *op, int fd, tcflag_t iflag, tcflag_t cflag, unsigned baud)
{
    static const int bits_of_csize[] = {5, 6, 7, 8};
    log_line("op=%s fd=%d csize=%d parenb=%d parodd=%d cstopb=%d crtscts=%d ixon=%d ixoff=%d "
             "baud=%u\n",
             op, fd, bits_of_csize[(cflag & CSIZE) / CS6], !!(cflag & PARENB), !!(cflag & PARODD),
             !!(cflag & CSTOPB), !!(cflag & CRTSCTS), !!(iflag & IXON), !!(iflag & IXOFF), baud);
}

static int modem_ioctl(const char *op, unsigned long request, int fd, int *arg)
{
    if (!arg) {
        errno = EFAULT;
        return -1;
    }
    if (request == TIOCMGET) {
        *arg = atomic_load(&modem_lines);
        return 0;
    }
    int lines;
    if (request == TIOCMSET)
        lines = (atomic_store(&modem_lines, *arg), *arg);
    else if (request == TIOCMBIS)
        lines = atomic_fetch_or(&modem_lines, *arg) | *arg;
    else
        lines = atomic_fetch_and(&modem_lines, ~*arg) & ~*arg;
    log_line("op=%s fd=%d bits=0x%x modem=0x%x dtr=%d rts=%d\n", op, fd, *arg, lines,
             !!(lines & TIOCM_DTR), !!(lines & TIOCM_RTS));
    return 0;
}

typedef int ioctl_fn(int, unsigned long, ...);
typedef int tcsetattr_fn(int, int, const struct termios *);
typedef int tcgetattr_fn(int, struct termios *);

static void *next_symbol(const char *name)
{
    void *symbol = dlsym(RTLD_NEXT, name);
    if (!symbol) {
        fprintf(stderr, "pty-modem: %s not found\n", name);
        abort();
    }
    return symbol;
}

int ioctl(int fd, unsigned long request, ...)
{
    static ioctl_fn *next;
    if (!next)
        next = (ioctl_fn *)next_symbol("ioctl");
    va_list args;
    va_start(args, request);
    void *arg = va_arg(args, void *);
    va_end(args);

    dev_t tty;
    switch (request) {
    case TIOCMGET:
    case TIOCMSET:
    case TIOCMBIS:
    case TIOCMBIC:
        if (!is_pty_slave(fd, &tty))
            break;
        return modem_ioctl(request == TIOCMGET   ? "TIOCMGET"
                           : request == TIOCMSET ? "TIOCMSET"
                           : request == TIOCMBIS ? "TIOCMBIS"
                                                 : "TIOCMBIC",
                           request, fd, arg);
    case TCSETS:
    case TCSETSW:
    case TCSETSF:
        if (arg && is_pty_slave(fd, &tty)) {
            const struct kernel_termios *t = arg;
            log_termios(request == TCSETS ? "TCSETS" : request == TCSETSW ? "TCSETSW" : "TCSETSF",
                        fd, t->c_iflag, t->c_cflag, baud_of(t->c_cflag, 0));
            remember_asked(tty, t->c_cflag);
        }
        break;
    case TCSETS2:
    case TCSETSW2:
    case TCSETSF2:
        if (arg && is_pty_slave(fd, &tty)) {
            const struct termios2 *t = arg;
            log_termios(request == TCSETS2 ? "TCSETS2" : request == TCSETSW2 ? "TCSETSW2" : "TCSETSF2",
                        fd, t->c_iflag, t->c_cflag, baud_of(t->c_cflag, t->c_ospeed));
            remember_asked(tty, t->c_cflag);
        }
        break;
    case TCGETS:
    case TCGETS2: {
        int result = next(fd, request, arg);
        if (result == 0 && arg && is_pty_slave(fd, &tty))
            restore_asked(tty, request == TCGETS ? &((struct kernel_termios *)arg)->c_cflag
                                                 : &((struct termios2 *)arg)->c_cflag);
        return result;
    }
    }
    return next(fd, request, arg);
}

/* glibc reaches the kernel from these without going through ioctl(). Its
 * tcsetattr() also reads the settings back, and when the write changed
 * nothing it reports EINVAL if the data size or parity enable differ from
 * the request. On a pty, whose driver forces CS8 and no parity, that is
 * every repeat of the same 7-bit, parity settings, as at a second open of
 * the port; a real port keeps them. So for a pty the request goes to the
 * kernel directly. */
int tcsetattr(int fd, int when, const struct termios *t)
{
    static tcsetattr_fn *next;
    if (!next)
        next = (tcsetattr_fn *)next_symbol("tcsetattr");
    dev_t tty;
    if (!t || !is_pty_slave(fd, &tty))
        return next(fd, when, t);
    log_termios("tcsetattr", fd, t->c_iflag, t->c_cflag, baud_of(t->c_cflag, 0));
    remember_asked(tty, t->c_cflag);
    unsigned long request = when == TCSANOW     ? TCSETS
                            : when == TCSADRAIN ? TCSETSW
                            : when == TCSAFLUSH ? TCSETSF
                                                : 0;
    if (!request) {
        errno = EINVAL;
        return -1;
    }
    struct kernel_termios k = {t->c_iflag, t->c_oflag, t->c_cflag, t->c_lflag, t->c_line, {0}};
    memcpy(k.c_cc, t->c_cc, sizeof k.c_cc);
    return (int)syscall(SYS_ioctl, fd, request, &k);
}

int tcgetattr(int fd, struct termios *t)
{
    static tcgetattr_fn *next;
    if (!next)
        next = (tcgetattr_fn *)next_symbol("tcgetattr");
    int result = next(fd, t);
    dev_t tty;
    if (result == 0 && is_pty_slave(fd, &tty))
        restore_asked(tty, &t->c_cflag);
    return result;
}
