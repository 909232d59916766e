#!/usr/bin/python3
"""The day of downloads in the Windows program under wine, in a real X window:
the settings are in the registry of the test's wine prefix (HKEY_CURRENT_USER
\\Software\\datamanage\\datamanage), Save's folder and format are remembered
from one start to the next, the Settings dialog keeps what it shows there,
and an instrument known by its USB serial number is read and saved by itself
when it is plugged in, another instrument not.

Plugging in is what Windows does when a USB serial device comes: a device
node named by its instance id (which holds the serial number), then the port
in the system's list of serial ports, which the program watches.

Environment (CTest sets it): WINE_RUN, WINEPREFIX, DISPLAY, DATAMANAGE_EXE,
STATUS_PICTURE_EXE, LINUX_SAVE_FROM_TEXT, INSTRUMENT_SIM, E2E_ARTIFACTS."""
import glob
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'e2e'))
sys.path.insert(0, os.path.join(HERE, '..', 'export'))
import harness  # noqa: E402
from harness import Display, wait_until  # noqa: E402
from test_download import drawn_status, shows, status_strip  # noqa: E402
from same_as_linux_test import xlsx_parts  # noqa: E402
from window_test import WineApp, in_save_dialog, paste  # noqa: E402
from wine_ports import (INSTRUMENT_SIM, WINE_RUN, ParityKeeper, plug_in, ports_to_plug_in, reg,  # noqa: E402
                        start_simulator, windows_path)
import xlrd  # noqa: E402

DATAMANAGE_EXE = os.environ.get('DATAMANAGE_EXE', '')
STATUS_PICTURE_EXE = os.environ.get('STATUS_PICTURE_EXE', '')
LINUX_SAVE_FROM_TEXT = os.environ.get('LINUX_SAVE_FROM_TEXT', '')
SETTINGS = r'HKCU\Software\datamanage\datamanage'
PORT = 'COM5'
KNOWN = 'FAKE0001'
# Pasted, a text comes through Windows' clipboard, where a line's CR LF reads back as LF.
TEXT = 'No.,H(m),D(m)\n1,12.345,20.5\n2,-0.5,125\n3,4.0,2.5\n'
SIMULATOR = ['--records', '40', '--chinese-title']


def stored(group, name):
    """(type, data) of a setting in the prefix's registry, as reg shows it;
    None when it is not there."""
    shown = subprocess.run([WINE_RUN, 'reg', 'query', SETTINGS + '\\' + group, '/v', name], stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL).stdout.decode(errors='replace')
    for line in shown.splitlines():
        fields = line.strip().split('    ')
        if len(fields) >= 2 and fields[0] == name:
            return fields[1], fields[2] if len(fields) > 2 else ''
    return None


def put(group, name, kind, data):
    reg('add', SETTINGS + '\\' + group, '/v', name, '/t', kind, '/d', data, '/f')


def unix_path(path):
    """A Z: path, with either separator, as the Linux side names it."""
    return path[2:].replace('\\', '/') if path[:2].upper() == 'Z:' else None


class DayOfDownloadsTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        for name, path in (('WINE_RUN', WINE_RUN), ('DATAMANAGE_EXE', DATAMANAGE_EXE),
                           ('STATUS_PICTURE_EXE', STATUS_PICTURE_EXE), ('LINUX_SAVE_FROM_TEXT', LINUX_SAVE_FROM_TEXT),
                           ('INSTRUMENT_SIM', INSTRUMENT_SIM)):
            if not os.path.exists(path):
                raise RuntimeError('%s does not name a built file (CTest sets it)' % name)
        # The prefix's own display (window_test.py tells why).
        cls.display = Display(os.environ['DISPLAY'])

    @classmethod
    def tearDownClass(cls):
        cls.display.close()

    def setUp(self):
        # The test prefix's settings, never a user's: as where the program
        # never ran, and so again for the tests after this one on the seat,
        # whose programs keep their settings in the same registry.
        forget = [WINE_RUN, 'reg', 'delete', SETTINGS, '/f']
        subprocess.run(forget, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(subprocess.run, forget, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.dir = harness.E2ETest.workdir(self)

    def start(self):
        app = WineApp(self.display, harness.E2ETest.workdir(self), 'en_US.UTF-8')
        self.addCleanup(app.close)
        return app

    def close(self, app):
        self.display.request_close(app.window)
        self.assertEqual(app.process.wait(30), 0)

    def assert_written_as_on_linux(self, path, text):
        """The file Save wrote is the one the Linux build's Save writes for `text`."""
        source = os.path.join(self.dir, 'source.txt')
        with open(source, 'wb') as f:
            f.write(text.encode())
        linux = os.path.join(self.dir, 'linux.' + path.rsplit('.', 1)[1])
        subprocess.run([LINUX_SAVE_FROM_TEXT, source, linux], check=True, stdout=subprocess.DEVNULL)
        if path.endswith('.xlsx'):
            self.assertEqual(xlsx_parts(path), xlsx_parts(linux))
        else:
            with open(path, 'rb') as a, open(linux, 'rb') as b:
                self.assertTrue(a.read() == b.read(), '%s differs from the Linux build\'s' % path)

    def saved(self, app, path):
        try:
            wait_until(lambda: os.path.exists(path) and not app.windows(), 30, path)
        except AssertionError:
            folder = os.path.dirname(path)
            self.fail('%s not written; %s holds %s, the work folder %s' % (
                path, folder, sorted(os.listdir(folder)), sorted(os.listdir(app.workdir))))

    def test_save_remembers_its_folder_and_format_across_starts(self):
        app = self.start()
        folder = os.path.join(self.dir, 'A')
        os.mkdir(folder)
        paste(self.display, app, TEXT.encode())
        app.press('save')
        in_save_dialog(self.display, app, windows_path(os.path.join(folder, 'first')), 2, 'wine-remember-first')
        self.saved(app, os.path.join(folder, 'first.csv'))
        self.assert_written_as_on_linux(os.path.join(folder, 'first.csv'), TEXT)
        wait_until(lambda: stored('save', 'format'), 30, 'the format in the registry')
        self.assertEqual(stored('save', 'format'), ('REG_SZ', 'csv'))
        kind, where = stored('save', 'folder')
        self.assertEqual((kind, unix_path(where)), ('REG_SZ', folder))
        self.close(app)

        # Started again in another folder, which the dialog would otherwise
        # open in; Ctrl+S, the pointer on the text.
        again = self.start()
        paste(self.display, again, TEXT.encode())
        self.display.key('ctrl+s')
        in_save_dialog(self.display, again, 'second', 0, 'wine-remember-second')
        self.saved(again, os.path.join(folder, 'second.csv'))
        self.assert_written_as_on_linux(os.path.join(folder, 'second.csv'), TEXT)

    def test_settings_dialog_shows_the_registry_and_keeps_its_choices_there(self):
        put('instruments', 'known', 'REG_MULTI_SZ', KNOWN + r'\0FAKE0002')
        put('save', 'name_template', 'REG_SZ', '{serial} {count}')
        app = self.start()
        folder = os.path.join(self.dir, 'chosen')
        os.mkdir(folder)
        app.click(200, 150, button=3)
        menu = wait_until(app.windows, 30, 'the popup menu')[0]
        x, y, width, height = self.display.geometry(menu)
        self.display.click(x + width // 2, y + height * 7 // 8)  # Settings…, the last of four
        dialog = wait_until(app.windows, 30, 'the settings dialog')[0]
        x, y, width, height = self.display.geometry(dialog)
        self.display.xdotool('mousemove', str(x + width // 2), str(y + height // 2))
        # From the folder, where the dialog starts, by the keyboard alone:
        # the folder; past Choose… the format, two down; past the template's
        # box (its name is off with it) both boxes of the download ticked.
        self.display.key('ctrl+a')
        self.display.type(windows_path(folder))
        self.display.key('Tab', 'Tab', 'Down', 'Down', 'Tab', 'Tab', 'space', 'Tab', 'space')
        self.display.screenshot('wine-settings-dialog')
        self.display.key('Return')
        wait_until(lambda: not app.windows(), 30, 'the settings dialog to close')
        kind, where = stored('save', 'folder')
        self.assertEqual((kind, unix_path(where)), ('REG_SZ', folder))
        for group, name, value in (('save', 'format', ('REG_SZ', 'csv')),
                                   ('save', 'at_end', ('REG_SZ', 'true')),
                                   ('read', 'on_plug_in', ('REG_SZ', 'true')),
                                   ('save', 'name_template_on', ('REG_SZ', 'false')),
                                   ('save', 'name_template', ('REG_SZ', '{serial} {count}')),
                                   ('instruments', 'known', ('REG_MULTI_SZ', KNOWN + r'\0FAKE0002'))):
            with self.subTest(group + '/' + name):
                self.assertEqual(stored(group, name), value)

    def plugged_in(self, serial, save_format):
        """The program started with Read on plug-in and Save at the end on,
        `save_format` the format and a folder of the test's its Save's, the
        instrument KNOWN known; then an instrument with `serial` plugged in.
        Gives the app, the folder, the text the instrument sends and the log
        of what it received."""
        folder = os.path.join(self.dir, 'downloads')
        os.mkdir(folder)
        put('read', 'on_plug_in', 'REG_SZ', 'true')
        put('save', 'at_end', 'REG_SZ', 'true')
        # As a person types it, rather than as the program writes it.
        put('save', 'folder', 'REG_SZ', windows_path(folder))
        put('save', 'format', 'REG_SZ', save_format)
        put('instruments', 'known', 'REG_MULTI_SZ', KNOWN)
        rx_log = os.path.join(self.dir, 'rx.log')
        slave = start_simulator(self, [*SIMULATOR, '--rx-log', rx_log])
        entries = ports_to_plug_in(self, {PORT: slave})
        # The program tries the port it sees come, then reads it.
        keeper = ParityKeeper(slave)
        keeper.start()
        self.addCleanup(keeper.stop)
        app = self.start()
        # The popup menu answers once the program's start, and with it the
        # first look at the ports, is over: a port there already is no news.
        app.click(200, 150, button=3)
        wait_until(app.windows, 30, 'the popup menu')
        self.display.key('Escape')
        wait_until(lambda: not app.windows(), 30, 'the popup menu to close')
        self.assertEqual(os.listdir(folder), [])
        plug_in(self, r'USB\VID_0483&PID_5740' + '\\' + serial, PORT, entries[PORT])
        sent = subprocess.run([INSTRUMENT_SIM, *SIMULATOR, '--print-answer'], check=True,
                              stdout=subprocess.PIPE).stdout.decode('gb2312')
        return app, folder, sent, rx_log

    def shows_download(self, app, sent):
        """Waits for the window to hold the text the instrument sent."""
        def shown():
            self.assertIsNone(app.process.poll(), 'the program ended: %s' % app.stderr())
            try:
                return app.copy() == sent.encode()
            except AssertionError:  # an empty window: its Copy gives X nothing
                return False
        try:
            wait_until(shown, 120, 'the download in the window')
        except AssertionError:
            self.fail('the download did not come; the program wrote: %s' % app.stderr())

    def filed(self, app, folder, sent, save_format):
        """The download ended in a file of its own in `folder`, in the format asked for."""
        wait_until(lambda: 'receipt: ' in app.stderr(), 60, 'the receipt of the download')
        print(app.stderr())
        files = glob.glob(os.path.join(folder, '*'))
        self.assertEqual([f.rsplit('.', 1)[1] for f in files], [save_format], files)
        self.assert_written_as_on_linux(files[0], sent)
        return files[0]

    def test_a_known_instrument_plugged_in_is_read_and_saved_by_itself(self):
        app, folder, sent, _ = self.plugged_in(KNOWN, 'xls')
        self.shows_download(app, sent)
        path = self.filed(app, folder, sent, 'xls')
        book = xlrd.open_workbook(path)
        self.assertEqual(book.sheet_by_index(0).col_values(0)[1:], [float(n) for n in range(1, 41)])

    def test_another_instrument_plugged_in_waits_for_read(self):
        app, folder, sent, rx_log = self.plugged_in('FAKE0002', 'xlsx')
        # The status line tells the port that came; a Read by itself would
        # have put its own news there before it was drawn.
        drawn = drawn_status(app, 'Instrument connected on ' + PORT, self.dir,
                             drawer=[WINE_RUN, STATUS_PICTURE_EXE], path=windows_path)
        def told():
            self.assertIsNone(app.process.poll(), 'the program ended: %s' % app.stderr())
            return shows(status_strip(app, self.display.screenshot('wine-plugged-in-unknown'), self.dir), drawn, False)
        wait_until(told, 60, 'the status to tell the port')
        with open(rx_log, 'a+b') as f:  # made by the first byte
            f.seek(0)
            self.assertEqual(f.read(), b'')
        self.assertEqual(os.listdir(folder), [])
        # What the user's Read brings is saved at the end too, and its
        # instrument is known from then on.
        app.press('read')
        self.shows_download(app, sent)
        self.filed(app, folder, sent, 'xlsx')
        self.assertEqual(stored('instruments', 'known'), ('REG_MULTI_SZ', KNOWN + r'\0FAKE0002'))


if __name__ == '__main__':
    unittest.main(verbosity=2)
