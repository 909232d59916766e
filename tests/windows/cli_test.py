#!/usr/bin/python3
"""The subcommands of the Windows build as a user of cmd sees them: typed
into cmd's console through datamanage.com, which waits for the GUI exe and
passes its exit status on, with the exe's lines in the same console. convert
writes the same workbook as the Linux build's Save and tells the marked
lines; ports sees the simulator's COM port, registered as the USB device it
is on Windows, by its ids. Ctrl+C typed into the console ends a read as on
Linux.

Environment (CTest sets it): WINE_RUN, WINEPREFIX, DATAMANAGE_COM (the
companion, beside datamanage.exe), LINUX_SAVE_FROM_TEXT, INSTRUMENT_SIM."""
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

from wine_console import in_console, on_terminal
from wine_ports import WINE_RUN, give_wine_the_ports, reg, register_usb_device, start_simulator, windows_path

DATAMANAGE_COM = os.environ.get('DATAMANAGE_COM', '')
LINUX_SAVE_FROM_TEXT = os.environ.get('LINUX_SAVE_FROM_TEXT', '')
INSTRUMENT_SIM = os.environ.get('INSTRUMENT_SIM', '')
TEXT = '编号,高度,距离\n1,1.5,2.5\n2,3.0\n3,4.5,6\n'


class CliTest(unittest.TestCase):

    def setUp(self):
        for name, path in (('DATAMANAGE_COM', DATAMANAGE_COM), ('LINUX_SAVE_FROM_TEXT', LINUX_SAVE_FROM_TEXT),
                           ('INSTRUMENT_SIM', INSTRUMENT_SIM)):
            if not os.path.exists(path):
                raise RuntimeError('%s does not name a built file (CTest sets it)' % name)
        self.dir = tempfile.mkdtemp(prefix='dm-cli-')
        self.addCleanup(shutil.rmtree, self.dir, True)

    def typed(self, arguments):
        """(exit status, the console's lines) of `datamanage ARGUMENTS` typed
        into cmd, which finds datamanage.com first."""
        folder = windows_path(os.path.dirname(DATAMANAGE_COM))
        # cmd that never got as far as its own echo printed nothing at all:
        # wine's console was not up, which says nothing of the program.
        for _ in range(3):
            shown = in_console('cd /d %s & datamanage %s & echo status=%%errorlevel%%' % (folder, arguments))
            found = re.search(r'status=(\d+)', shown)
            if found:
                lines = [line.strip() for line in shown[:found.start()].splitlines() if line.strip()]
                return int(found.group(1)), lines
            time.sleep(2)
        self.fail('cmd said nothing: %r' % shown)

    def test_convert_waits_and_tells_its_status(self):
        source = os.path.join(self.dir, 'records.txt')
        with open(source, 'wb') as f:
            f.write(TEXT.encode('gb2312'))
        written = os.path.join(self.dir, 'records.xls')
        status, lines = self.typed('convert %s -o %s' % (windows_path(source), windows_path(written)))
        self.assertEqual(status, 0, lines)
        self.assertIn('%s:3: Gives no row: 2 fields, where a record has 3' % windows_path(source), lines)
        self.assertIn('%s: Saved 2 records to %s — 1 line gave no row' % (windows_path(source), windows_path(written)),
                      lines)
        # The file was there when cmd went on: the console waited for the program.
        linux = os.path.join(self.dir, 'linux.xls')
        utf8 = os.path.join(self.dir, 'utf8.txt')
        with open(utf8, 'wb') as f:
            f.write(TEXT.encode())
        subprocess.run([LINUX_SAVE_FROM_TEXT, utf8, linux], check=True, stdout=subprocess.DEVNULL)
        with open(written, 'rb') as got, open(linux, 'rb') as want:
            self.assertTrue(got.read() == want.read(), 'the workbook differs from the Linux build\'s')

        status, lines = self.typed('convert %s --strict --out-dir %s' % (windows_path(source),
                                                                         windows_path(os.path.join(self.dir, 'out'))))
        self.assertEqual(status, 9, lines)
        self.assertIn('%s: not converted: 1 line needs a look (--strict)' % windows_path(source), lines)

        status, lines = self.typed('convert %s %s -o x.xls' % (windows_path(source), windows_path(source)))
        self.assertEqual(status, 2, lines)
        self.assertIn('datamanage convert: -o names the file of one input; for 2 inputs, use --out-dir DIR', lines)

    def test_ports_sees_the_instrument_by_its_ids(self):
        status, lines = self.typed('ports')
        self.assertEqual((status, lines), (3, ['Instrument not found — is it plugged in and switched on?']))
        # Redirected by cmd, the handles the exe inherits are the files, which get UTF-8.
        out, err = os.path.join(self.dir, 'out.txt'), os.path.join(self.dir, 'err.txt')
        status, lines = self.typed('ports --all > %s 2> %s' % (windows_path(out), windows_path(err)))
        self.assertEqual((status, lines), (3, []))
        with open(out, 'rb') as f:
            self.assertIn(b'COM1: not USB\n', f.read())
        with open(err, 'rb') as f:
            self.assertEqual(f.read(), 'Instrument not found — is it plugged in and switched on?\n'.encode())
        give_wine_the_ports(self, {'COM5': start_simulator(self, ['--records', '3']),
                                   'COM3': start_simulator(self, ['--records', '3'])})
        register_usb_device(self, r'USB\VID_0483&PID_5740\FAKE0001', 'COM5')
        register_usb_device(self, r'USB\VID_1A86&PID_7523\5&1234ABCD&0&2', 'COM3')
        status, lines = self.typed('ports')
        self.assertEqual(status, 0, lines)
        self.assertEqual(len(lines), 1, lines)
        self.assertRegex(lines[0], r'^COM5: USB 0483:5740.*, serial number FAKE0001 — Read takes this one$')
        # Under wine a pty opens once with the line settings and fails the next
        # open (test_com_wine.cpp meets the same), in a path of libserialport
        # that closes handles it never made: COM5 is given a fresh simulator.
        fresh = start_simulator(self, ['--records', '3'])
        link = os.path.join(os.environ['WINEPREFIX'], 'dosdevices', 'com5')
        os.remove(link)
        os.symlink(fresh, link)
        reg('add', r'HKLM\Software\Wine\Ports', '/v', 'COM5', '/d', fresh, '/f')
        subprocess.run(['wineserver', '-k'], stderr=subprocess.DEVNULL)
        subprocess.run(['wineserver', '-w'], stderr=subprocess.DEVNULL)
        status, lines = self.typed('ports --all')
        self.assertEqual(status, 0, lines)
        self.assertTrue(any(re.match(r'^COM3: USB 1a86:7523', line) for line in lines), lines)
        self.assertTrue(any(re.match(r'^COM5: USB 0483:5740.*, serial number FAKE0001 — Read takes this one$', line)
                            for line in lines), lines)

    def test_read_downloads_from_the_registered_port(self):
        status, lines = self.typed('read')
        self.assertEqual((status, lines), (3, ['Instrument not found — is it plugged in and switched on?']))
        options = ['--records', '5', '--chinese-title']
        sent = subprocess.run([INSTRUMENT_SIM, *options, '--print-answer'], check=True,
                              stdout=subprocess.PIPE).stdout
        give_wine_the_ports(self, {'COM5': start_simulator(self, options)})
        register_usb_device(self, r'USB\VID_0483&PID_5740\FAKE0001', 'COM5')
        written = os.path.join(self.dir, 'read.xls')
        status, lines = self.typed('read -o %s' % windows_path(written))
        self.assertEqual(status, 0, lines)
        # wine's side of the console keeps each state of the redrawn progress line.
        progress = [line for line in lines if re.match(r'^[0-9,]+ lines?, [0-9.]+ (bytes?|kB), ', line)]
        self.assertTrue(progress, lines)
        lines = [line for line in lines if line not in progress]
        self.assertEqual(lines, ['6 lines received', '%s: Saved 5 records to %s' % ((windows_path(written),) * 2)])
        # The workbook the Linux build's Save writes for the text that came.
        utf8 = os.path.join(self.dir, 'utf8.txt')
        with open(utf8, 'wb') as f:
            f.write(sent.decode('gb2312').encode())
        linux = os.path.join(self.dir, 'linux.xls')
        subprocess.run([LINUX_SAVE_FROM_TEXT, utf8, linux], check=True, stdout=subprocess.DEVNULL)
        with open(written, 'rb') as got, open(linux, 'rb') as want:
            self.assertTrue(got.read() == want.read(), 'the workbook differs from the Linux build\'s')

    def test_ctrl_c_ends_read_and_keeps_the_download_so_far(self):
        options = ['--records', '2000', '--rate', '10836']
        sent = subprocess.run([INSTRUMENT_SIM, *options, '--print-answer'], check=True,
                              stdout=subprocess.PIPE).stdout
        give_wine_the_ports(self, {'COM5': start_simulator(self, options)})
        register_usb_device(self, r'USB\VID_0483&PID_5740\FAKE0001', 'COM5')
        profile = subprocess.run([WINE_RUN, 'cmd', '/c', 'echo %LOCALAPPDATA%'], check=True,
                                 stdout=subprocess.PIPE).stdout.decode().strip()
        kept_folder = subprocess.run(['winepath', '-u', profile], check=True, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL).stdout.decode().strip()
        shutil.rmtree(os.path.join(kept_folder, 'datamanage'), ignore_errors=True)
        written = os.path.join(self.dir, 'read.xls')
        # Typed into the console datamanage.com runs in, Ctrl+C reaches the exe
        # too; the companion outlives it and passes its status on.
        status, shown = on_terminal([DATAMANAGE_COM, 'read', '-o', windows_path(written)],
                                    interrupt_at=r'\b[1-9][0-9]{2,} lines, ')
        lines = [line.strip() for line in shown.splitlines() if line.strip()]
        self.assertEqual(status, 130, lines)
        self.assertEqual(lines[-1], 'Interrupted: the download so far is kept, nothing is written', lines)
        self.assertFalse(os.path.exists(written))
        kept = [os.path.join(folder, name) for folder, _, names in os.walk(os.path.join(kept_folder, 'datamanage'))
                for name in names if name.endswith('.txt')]
        self.assertEqual(len(kept), 1, kept)
        with open(kept[0], 'rb') as f:
            got = f.read()
        self.assertTrue(1000 < len(got) < len(sent) and sent.startswith(got), len(got))


if __name__ == '__main__':
    unittest.main(verbosity=2)
