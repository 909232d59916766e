#!/usr/bin/python3
"""The paths through a download that used to mix, glue or lose records, in the
Windows build under wine: for each case a simulated instrument of its own,
whose pseudo-terminal wine shows as COM5, registered as the instrument's USB
device, and test_download_paths_wine.exe running that one case in the real
window (DM_ANSWER: the bytes the simulator sends; DM_RX_LOG: what it received).

While a case runs, a ParityKeeper lets the program close and reopen the
port as it does on Windows.

Environment (CTest sets it): WINE_RUN, WINEPREFIX, TEST_DOWNLOAD_PATHS_WINE,
INSTRUMENT_SIM (the Linux build's simulator)."""
import os
import shutil
import subprocess
import tempfile
import unittest

from wine_ports import (INSTRUMENT_SIM, WINE_RUN, ParityKeeper, give_wine_the_ports, register_usb_device,
                        start_simulator, windows_path)

TEST_EXE = os.environ.get('TEST_DOWNLOAD_PATHS_WINE', '')
PORT = 'COM5'
DEVICE = r'USB\VID_0483&PID_5740\FAKE0001'


class DownloadPathsTest(unittest.TestCase):

    def setUp(self):
        for name, path in (('WINE_RUN', WINE_RUN), ('TEST_DOWNLOAD_PATHS_WINE', TEST_EXE),
                           ('INSTRUMENT_SIM', INSTRUMENT_SIM)):
            if not os.path.exists(path):
                raise RuntimeError('%s does not name a built file (CTest sets it)' % name)
        self.dir = tempfile.mkdtemp(prefix='dm-paths-')
        self.addCleanup(shutil.rmtree, self.dir, True)

    def run_case(self, case, options):
        answer = os.path.join(self.dir, 'answer.bytes')
        with open(answer, 'wb') as f:
            f.write(subprocess.run([INSTRUMENT_SIM, *options, '--print-answer'], check=True,
                                   stdout=subprocess.PIPE).stdout)
        rx_log = os.path.join(self.dir, 'rx.log')
        slave = start_simulator(self, [*options, '--rx-log', rx_log])
        give_wine_the_ports(self, {PORT: slave})
        register_usb_device(self, DEVICE, PORT)
        keeper = ParityKeeper(slave)
        keeper.start()
        self.addCleanup(keeper.stop)
        env = dict(os.environ, DM_ANSWER=windows_path(answer), DM_RX_LOG=windows_path(rx_log))
        run = subprocess.run([WINE_RUN, TEST_EXE, case], env=env, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, timeout=300)
        output = run.stdout.decode(errors='replace')
        print(output)
        self.assertEqual(run.returncode, 0, output[-3000:])

    def test_open_then_read_during_an_answer(self):
        self.run_case('open_then_read_during_an_answer', ['--records', '500', '--rate', '3000'])

    def test_first_read_after_start_during_an_answer(self):
        self.run_case('first_read_after_start_during_an_answer', ['--records', '500', '--rate', '3000'])

    def test_typed_at_the_end_stays_after_the_records(self):
        self.run_case('typed_at_the_end_stays_after_the_records', ['--records', '300', '--rate', '3000'])

    def test_last_line_without_a_line_feed(self):
        cut = os.path.join(self.dir, 'cut.txt')
        with open(cut, 'wb') as f:
            f.write(b'No.,H,D\r\n1,1.253,336.70\r\n2,-0.5,125')
        self.run_case('last_line_without_a_line_feed', ['--file', cut])

    def test_double_click_on_read_asks_once(self):
        self.run_case('double_click_on_read_asks_once', ['--records', '200'])


if __name__ == '__main__':
    unittest.main(verbosity=2)
