"""What the wine tests of the serial link share: the simulated instrument on a
pseudo-terminal, given to wine as a COM port (a dosdevices link, and an entry
in wine's port list so that enumeration sees it), and registered as the USB
device it is on Windows, a device node of the Ports class named by its
instance id, with the port's name in its Device Parameters.

Environment (CTest sets it): WINE_RUN, WINEPREFIX, INSTRUMENT_SIM (the Linux
build's simulator)."""
import os
import select
import subprocess

WINE_RUN = os.environ.get('WINE_RUN', '')
INSTRUMENT_SIM = os.environ.get('INSTRUMENT_SIM', '')
PORTS_CLASS = '{4d36e978-e325-11ce-bfc1-08002be10318}'


def windows_path(path):
    return 'Z:' + os.path.abspath(path).replace('/', '\\')


def reg(*arguments):
    subprocess.run([WINE_RUN, 'reg', *arguments], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def start_simulator(test, options):
    """A simulator for the test's time; its pty's name."""
    sim = subprocess.Popen([INSTRUMENT_SIM, *options], stdout=subprocess.PIPE)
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
    subprocess.run(['wineserver', '-k'], stderr=subprocess.DEVNULL)
    subprocess.run(['wineserver', '-w'], stderr=subprocess.DEVNULL)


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
