"""What the wine tests of the serial link share: the simulated instrument on a
pseudo-terminal, given to wine as a COM port (a dosdevices link, and an entry
in wine's port list so that enumeration sees it), and registered as the USB
device it is on Windows, a device node of the Ports class named by its
instance id, with the port's name in its Device Parameters; or kept out of
the system's list of serial ports until the test plugs it in.

Environment (CTest sets it): WINE_RUN, WINEPREFIX, INSTRUMENT_SIM (the Linux
build's simulator)."""
import os
import select
import subprocess
import termios
import threading
import time

WINE_RUN = os.environ.get('WINE_RUN', '')
INSTRUMENT_SIM = os.environ.get('INSTRUMENT_SIM', '')
PORTS_CLASS = '{4d36e978-e325-11ce-bfc1-08002be10318}'
# The system's list of serial ports, which the program lists them from.
SERIAL_COMM = r'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM'


def windows_path(path):
    return 'Z:' + os.path.abspath(path).replace('/', '\\')


def reg(*arguments):
    subprocess.run([WINE_RUN, 'reg', *arguments], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def start_simulator(test, options):
    """A simulator for the test's time; its pty's name."""
    sim = subprocess.Popen([INSTRUMENT_SIM, *options], stdout=subprocess.PIPE)
    test.addCleanup(sim.stdout.close)
    test.addCleanup(sim.wait, 10)
    test.addCleanup(sim.kill)
    ready, _, _ = select.select([sim.stdout], [], [], 10)
    slave = sim.stdout.readline().decode().strip() if ready else ''
    test.assertTrue(slave.startswith('/dev/pts/'), 'the simulator did not come up')
    return slave


def give_wine_the_ports(test, slaves):
    """{COM name: pty} for the test's time."""
    prefix = os.environ['WINEPREFIX']
    for port, slave in slaves.items():
        link = os.path.join(prefix, 'dosdevices', port.lower())
        if os.path.lexists(link):
            os.remove(link)
        os.symlink(slave, link)
        test.addCleanup(os.remove, link)
        reg('add', r'HKLM\Software\Wine\Ports', '/v', port, '/d', slave, '/f')
    # wine reads its port list when its server starts.
    end_wine_server()


def register_usb_device(test, instance_id, port):
    """A device node as Windows makes one for a USB serial port, for the
    test's time: its instance id under Enum, the class of ports, the port's
    name."""
    key = 'HKLM\\System\\CurrentControlSet\\Enum\\' + instance_id
    reg('add', key, '/v', 'ClassGUID', '/d', PORTS_CLASS, '/f')
    reg('add', key, '/v', 'HardwareID', '/t', 'REG_MULTI_SZ', '/d',
        instance_id.rsplit('\\', 1)[0] + '&REV_0200', '/f')
    reg('add', key + '\\Device Parameters', '/v', 'PortName', '/d', port, '/f')
    test.addCleanup(reg, 'delete', key, '/f')


def serial_comm_entry(port):
    """The name of the value in the system's list of serial ports that names
    `port`; None when none does."""
    listed = subprocess.run([WINE_RUN, 'reg', 'query', SERIAL_COMM], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL).stdout.decode(errors='replace')
    for line in listed.splitlines():
        fields = line.strip().split('    ')
        if len(fields) == 3 and fields[1:] == ['REG_SZ', port]:
            return fields[0]
    return None


def end_wine_server():
    """Until it has gone: a wine program started while the server shuts down
    loses its connection to it."""
    subprocess.run(['wineserver', '-k'], stderr=subprocess.DEVNULL)
    subprocess.run(['wineserver', '-w'], stderr=subprocess.DEVNULL)


def ports_to_plug_in(test, slaves):
    """{COM name: pty} that wine can open, for the test's time, but out of
    the system's list of serial ports, as a USB port is before its device is
    plugged in; gives {COM name: its value in that list} for plug_in."""
    give_wine_the_ports(test, slaves)
    # wine makes the list afresh whenever its server starts: this one stays
    # up until the test ends.
    subprocess.run(['wineserver', '-p'], check=True)
    test.addCleanup(end_wine_server)
    entries = {}
    for port in slaves:
        end = time.monotonic() + 60
        while not entries.get(port):
            test.assertLess(time.monotonic(), end, 'wine did not list %s' % port)
            time.sleep(0.1)
            entries[port] = serial_comm_entry(port)
        reg('delete', SERIAL_COMM, '/v', entries[port], '/f')
    return entries


def plug_in(test, instance_id, port, entry):
    """The device node of a USB serial port, then the port in the system's
    list, as Windows adds them when the device is plugged in."""
    register_usb_device(test, instance_id, port)
    reg('add', SERIAL_COMM, '/v', entry, '/d', port, '/f')


class ParityKeeper(threading.Thread):
    """Takes the odd-parity flag off the pty whenever the program left it
    there without parity. A Linux pty keeps no parity but keeps the odd-parity
    flag the program asks for, and wine then fails the next open of the port
    ("Parity ... is not supported"); a real port holds the program's settings."""

    def __init__(self, slave):
        super().__init__(daemon=True)
        self.fd = os.open(slave, os.O_RDWR | os.O_NOCTTY)
        self.stopping = threading.Event()

    def run(self):
        while not self.stopping.wait(0.005):
            attributes = termios.tcgetattr(self.fd)
            if attributes[2] & (termios.PARENB | termios.PARODD) == termios.PARODD:
                attributes[2] &= ~termios.PARODD
                termios.tcsetattr(self.fd, termios.TCSANOW, attributes)

    def stop(self):
        self.stopping.set()
        self.join()
        os.close(self.fd)
