#!/usr/bin/python3
"""The Windows build's serial link under wine, against the simulated
instrument: the simulator's pseudo-terminal is given to wine as COM5 (a
dosdevices link, and an entry in wine's port list so that enumeration sees
it) and registered as the USB device it is on Windows (vendor 0483, product
5740, serial FAKE0001, its node's PortName COM5); a second simulator becomes
COM3, a USB serial device with other ids. test_com_wine.exe then finds the
instrument by its ids, opens it through libserialport, sends the frame and
downloads the answer into the real window, and watches the port go and come.

Environment (CTest sets it): WINE_RUN, WINEPREFIX, TEST_COM_WINE,
INSTRUMENT_SIM (the Linux build's simulator)."""
import os
import select
import shutil
import subprocess
import tempfile
import unittest

WINE_RUN = os.environ.get('WINE_RUN', '')
TEST_COM_WINE = os.environ.get('TEST_COM_WINE', '')
INSTRUMENT_SIM = os.environ.get('INSTRUMENT_SIM', '')
PORT = 'COM5'
OTHER_PORT = 'COM3'
PORTS_CLASS = '{4d36e978-e325-11ce-bfc1-08002be10318}'
# bench/windows asks for a burst of a full memory instead.
OPTIONS = os.environ.get('DM_SIM_OPTIONS', '--records 300 --crlf --chinese-title --piece 61').split()


def windows_path(path):
    return 'Z:' + os.path.abspath(path).replace('/', '\\')


class SerialLinkTest(unittest.TestCase):

    def setUp(self):
        for name, path in (('WINE_RUN', WINE_RUN), ('TEST_COM_WINE', TEST_COM_WINE),
                           ('INSTRUMENT_SIM', INSTRUMENT_SIM)):
            if not os.path.exists(path):
                raise RuntimeError('%s does not name a built file (CTest sets it)' % name)
        self.dir = tempfile.mkdtemp(prefix='dm-com-')
        self.addCleanup(shutil.rmtree, self.dir, True)

    def start_simulator(self, options=OPTIONS):
        sim = subprocess.Popen([INSTRUMENT_SIM, *options], stdout=subprocess.PIPE)
        self.addCleanup(sim.wait, 10)
        self.addCleanup(sim.kill)
        ready, _, _ = select.select([sim.stdout], [], [], 10)
        slave = sim.stdout.readline().decode().strip() if ready else ''
        self.assertTrue(slave.startswith('/dev/pts/'), 'the simulator did not come up')
        return slave

    def reg(self, *arguments):
        subprocess.run([WINE_RUN, 'reg', *arguments], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)

    def give_wine_the_ports(self, slaves):
        prefix = os.environ['WINEPREFIX']
        for port, slave in slaves.items():
            link = os.path.join(prefix, 'dosdevices', port.lower())
            if os.path.lexists(link):
                os.remove(link)
            os.symlink(slave, link)
            self.addCleanup(os.remove, link)
            self.reg('add', r'HKLM\Software\Wine\Ports', '/v', port, '/d', slave, '/f')
        # wine reads its port list when its server starts.
        subprocess.run(['wineserver', '-k'], stderr=subprocess.DEVNULL)
        subprocess.run(['wineserver', '-w'], stderr=subprocess.DEVNULL)

    def register_usb_device(self, instance_id, port):
        """A device node as Windows makes one for a USB serial port: its
        instance id under Enum, the class of ports, the port's name."""
        key = 'HKLM\\System\\CurrentControlSet\\Enum\\' + instance_id
        self.reg('add', key, '/v', 'ClassGUID', '/d', PORTS_CLASS, '/f')
        self.reg('add', key, '/v', 'HardwareID', '/t', 'REG_MULTI_SZ', '/d',
                 instance_id.rsplit('\\', 1)[0] + '&REV_0200', '/f')
        self.reg('add', key + '\\Device Parameters', '/v', 'PortName', '/d', port, '/f')
        self.addCleanup(self.reg, 'delete', key, '/f')

    def test_read_downloads_through_the_com_port(self):
        answer = subprocess.run([INSTRUMENT_SIM, *OPTIONS, '--print-answer'], check=True,
                                stdout=subprocess.PIPE).stdout
        expected = os.path.join(self.dir, 'expected.txt')
        with open(expected, 'wb') as f:
            f.write(answer.decode('gb2312').encode())
        expected_bytes = os.path.join(self.dir, 'expected.bytes')
        with open(expected_bytes, 'wb') as f:
            f.write(answer)
        other = self.start_simulator(['--records', '5'])
        self.give_wine_the_ports({PORT: self.start_simulator(), OTHER_PORT: other})
        self.register_usb_device(r'USB\VID_0483&PID_5740\FAKE0001', PORT)
        self.register_usb_device(r'USB\VID_1A86&PID_7523\5&1234ABCD&0&2', OTHER_PORT)
        env = dict(os.environ, DM_WINE_COM=PORT, DM_WINE_OTHER_COM=OTHER_PORT, DM_EXPECTED=windows_path(expected),
                   DM_EXPECTED_BYTES=windows_path(expected_bytes))
        run = subprocess.run([WINE_RUN, TEST_COM_WINE], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             timeout=300)
        output = run.stdout.decode(errors='replace')
        print(output)
        self.assertEqual(run.returncode, 0, output[-3000:])


if __name__ == '__main__':
    unittest.main(verbosity=2)
