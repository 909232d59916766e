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
import shutil
import subprocess
import tempfile
import unittest

from wine_ports import (INSTRUMENT_SIM, WINE_RUN, give_wine_the_ports, register_usb_device,
                        start_simulator, windows_path)

TEST_COM_WINE = os.environ.get('TEST_COM_WINE', '')
PORT = 'COM5'
OTHER_PORT = 'COM3'
SECOND_PORT = 'COM6'  # a second instrument, for the watching
# bench/windows asks for a burst of a full memory instead.
OPTIONS = os.environ.get('DM_SIM_OPTIONS', '--records 300 --crlf --chinese-title --piece 61').split()


class SerialLinkTest(unittest.TestCase):

    def setUp(self):
        for name, path in (('WINE_RUN', WINE_RUN), ('TEST_COM_WINE', TEST_COM_WINE),
                           ('INSTRUMENT_SIM', INSTRUMENT_SIM)):
            if not os.path.exists(path):
                raise RuntimeError('%s does not name a built file (CTest sets it)' % name)
        self.dir = tempfile.mkdtemp(prefix='dm-com-')
        self.addCleanup(shutil.rmtree, self.dir, True)

    def test_read_downloads_through_the_com_port(self):
        answer = subprocess.run([INSTRUMENT_SIM, *OPTIONS, '--print-answer'], check=True,
                                stdout=subprocess.PIPE).stdout
        expected = os.path.join(self.dir, 'expected.txt')
        with open(expected, 'wb') as f:
            f.write(answer.decode('gb2312').encode())
        expected_bytes = os.path.join(self.dir, 'expected.bytes')
        with open(expected_bytes, 'wb') as f:
            f.write(answer)
        other = start_simulator(self, ['--records', '5'])
        second = start_simulator(self, ['--records', '5'])
        give_wine_the_ports(self, {PORT: start_simulator(self, OPTIONS), OTHER_PORT: other, SECOND_PORT: second})
        register_usb_device(self, r'USB\VID_0483&PID_5740\FAKE0001', PORT)
        register_usb_device(self, r'USB\VID_0483&PID_5740\FAKE0002', SECOND_PORT)
        register_usb_device(self, r'USB\VID_1A86&PID_7523\5&1234ABCD&0&2', OTHER_PORT)
        env = dict(os.environ, DM_WINE_COM=PORT, DM_WINE_OTHER_COM=OTHER_PORT, DM_WINE_SECOND_COM=SECOND_PORT, DM_EXPECTED=windows_path(expected),
                   DM_EXPECTED_BYTES=windows_path(expected_bytes))
        run = subprocess.run([WINE_RUN, TEST_COM_WINE], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             timeout=300)
        output = run.stdout.decode(errors='replace')
        print(output)
        self.assertEqual(run.returncode, 0, output[-3000:])


if __name__ == '__main__':
    unittest.main(verbosity=2)
