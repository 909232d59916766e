/* Drives libserialport the way the program does, for the USB port harness
 * test, and prints what it sees:
 *   port-probe list         one line per port: name transport vid:pid serial
 *   port-probe talk PORT    opens PORT with the instrument's settings, prints
 *                           them as read back, writes bytes 00..FF, then
 *                           prints the 256 bytes it receives, in hex
 *   port-probe pty          opens a new pseudo-terminal, prints its slave
 * Exit status 1, with libserialport's message, when a step fails. */
#define _GNU_SOURCE
#include <libserialport.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

/* Prints to standard output, so that a test capturing only that stream sees which step failed, and
   gives 1 for the caller to return as exit status. The message describes the latest system error,
   so call this before anything else can fail. */
static int failed(const char *step)
{
    printf("%s failed: %s\n", step, sp_last_error_message());
    return 1;
}

static const char *transport_name(enum sp_transport transport)
{
    return transport == SP_TRANSPORT_USB         ? "usb"
           : transport == SP_TRANSPORT_BLUETOOTH ? "bluetooth"
                                                 : "native";
}

static int list(void)
{
    struct sp_port **ports;
    if (sp_list_ports(&ports) != SP_OK)
        return failed("sp_list_ports");
    /* The list ends with a null pointer; with no ports at all the loop prints nothing and the
       status is still 0. */
    for (struct sp_port **p = ports; *p; ++p) {
        int vid = 0, pid = 0;
        const char *serial = NULL;
        /* Only a USB port has these values. Any other port keeps the starting ones and prints
           "0000:0000 -". */
        if (sp_get_port_transport(*p) == SP_TRANSPORT_USB) {
            sp_get_port_usb_vid_pid(*p, &vid, &pid);
            serial = sp_get_port_usb_serial(*p);
        }
        printf("%s %s %04x:%04x %s\n", sp_get_port_name(*p), transport_name(sp_get_port_transport(*p)),
               vid, pid, serial ? serial : "-");
    }
    /* Names and serials belong to the ports, so the list is freed only after the last line is
       printed. */
    sp_free_port_list(ports);
    return 0;
}

/* Gives 1 for success and 0 for failure, the reverse of the exit statuses around it. The settings
   are gathered in one config and reach the port in a single sp_set_config call. */
static int configure(struct sp_port *port)
{
    struct sp_port_config *config;
    if (sp_new_config(&config) != SP_OK)
        return 0;
    sp_set_config_baudrate(config, 119200);
    sp_set_config_bits(config, 7);
    sp_set_config_parity(config, SP_PARITY_ODD);
    sp_set_config_stopbits(config, 2);
    /* No flow control covers both XON/XOFF and the handshake lines, so DTR and RTS are then simply
       switched on. */
    sp_set_config_flowcontrol(config, SP_FLOWCONTROL_NONE);
    sp_set_config_dtr(config, SP_DTR_ON);
    sp_set_config_rts(config, SP_RTS_ON);
    int ok = sp_set_config(port, config) == SP_OK;
    sp_free_config(config);
    return ok;
}

/* Reads into a fresh config, so the printed line shows what the port reports and not what
   configure() asked for. Gives 1 for success, like configure(). */
static int print_settings(struct sp_port *port)
{
    struct sp_port_config *config;
    int baud = 0, bits = 0, stop = 0;
    enum sp_parity parity = SP_PARITY_INVALID;
    if (sp_new_config(&config) != SP_OK || sp_get_config(port, config) != SP_OK)
        return 0;
    sp_get_config_baudrate(config, &baud);
    sp_get_config_bits(config, &bits);
    sp_get_config_parity(config, &parity);
    sp_get_config_stopbits(config, &stop);
    sp_free_config(config);
    printf("settings baud=%d bits=%d parity=%s stop=%d\n", baud, bits,
           parity == SP_PARITY_ODD ? "odd" : parity == SP_PARITY_NONE ? "none" : "other", stop);
    return 1;
}

/* Polls like the program's receive loop: count first, then read that many. */
static int receive(struct sp_port *port, unsigned char *bytes, int wanted)
{
    int got = 0;
    /* idle_ms adds up over the whole call and does not restart when bytes come: 500 empty polls of
       10 ms end the wait, and the short count is returned. */
    for (int idle_ms = 0; got < wanted && idle_ms < 5000;) {
        int waiting = sp_input_waiting(port);
        if (waiting < 0)
            return -1;
        if (waiting == 0) {
            usleep(10000);
            idle_ms += 10;
            continue;
        }
        /* Keeps the read inside the buffer: with 250 of 256 bytes in and 20 waiting, only 6 are
           read. */
        if (waiting > wanted - got)
            waiting = wanted - got;
        int n = sp_nonblocking_read(port, bytes + got, waiting);
        if (n < 0)
            return -1;
        got += n;
    }
    return got;
}

static int talk(const char *name)
{
    struct sp_port *port;
    if (sp_get_port_by_name(name, &port) != SP_OK)
        return failed("sp_get_port_by_name");
    if (sp_open(port, SP_MODE_READ_WRITE) != SP_OK)
        return failed("sp_open");
    if (!configure(port))
        return failed("sp_set_config");
    if (!print_settings(port))
        return failed("sp_get_config");
    unsigned char bytes[256];
    for (int i = 0; i < 256; ++i)
        bytes[i] = (unsigned char)i;
    /* A time-out gives a short count and not an error code, hence the comparison with the full
       256. */
    if (sp_blocking_write(port, bytes, sizeof bytes, 5000) != (int)sizeof bytes)
        return failed("sp_blocking_write");
    printf("sent 256\n");
    fflush(stdout);
    /* The buffer still holds the bytes sent, so only the first `got` entries are received data. */
    int got = receive(port, bytes, sizeof bytes);
    if (got < 0)
        return failed("receive");
    printf("received");
    for (int i = 0; i < got; ++i)
        printf(" %02X", bytes[i]);
    printf("\n");
    sp_close(port);
    sp_free_port(port);
    return 0;
}

/* Unlocking has to come before the slave can be opened. Opening it by path shows that the name
   resolves in the mount namespace the probe runs in. */
static int new_pty(void)
{
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) || unlockpt(master)) {
        perror("ptmx");
        return 1;
    }
    const char *slave = ptsname(master);
    int fd = open(slave, O_RDWR | O_NOCTTY);
    if (fd < 0) {
        perror(slave);
        return 1;
    }
    printf("pty %s\n", slave);
    return 0;
}

int main(int argc, char **argv)
{
    /* Must come before any output. Into a pipe, stdout would otherwise be held back until the
       buffer fills or the program ends. */
    setvbuf(stdout, NULL, _IOLBF, 0);
    if (argc == 2 && !strcmp(argv[1], "list"))
        return list();
    if (argc == 3 && !strcmp(argv[1], "talk"))
        return talk(argv[2]);
    if (argc == 2 && !strcmp(argv[1], "pty"))
        return new_pty();
    fprintf(stderr, "usage: port-probe list | talk PORT | pty\n");
    return 2;
}
