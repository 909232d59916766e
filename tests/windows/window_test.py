#!/usr/bin/python3
"""The Windows program under wine in a real X window (Xvfb, no window
manager), driven with xdotool and xclip as a user would: the window, the
labels under a Chinese and an English user locale, Read without an
instrument, Copy, Save through the real dialog in each format and closing.

Environment (CTest sets it): WINE_RUN, WINEPREFIX, DISPLAY, DATAMANAGE_EXE,
WINDOW_NEVER_COMES_EXE, BUTTON_PICTURE_EXE, LINUX_SAVE_FROM_TEXT, E2E_ARTIFACTS."""
import os
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'e2e'))
sys.path.insert(0, os.path.join(HERE, '..', 'export'))
import harness  # noqa: E402
from harness import BUTTON_LEFT, BUTTON_TOP, Display, wait_until  # noqa: E402
from test_window import CHINESE, ENGLISH, button_box, pixels_differing, screenshot_when_drawn  # noqa: E402
from xls_readers_test import save_samples, xlrd_problems  # noqa: E402
from same_as_linux_test import xlsx_parts  # noqa: E402

WINE_RUN = os.environ.get('WINE_RUN', '')
DATAMANAGE_EXE = os.environ.get('DATAMANAGE_EXE', '')
WINDOW_NEVER_COMES_EXE = os.environ.get('WINDOW_NEVER_COMES_EXE', '')
BUTTON_PICTURE_EXE = os.environ.get('BUTTON_PICTURE_EXE', '')
LINUX_SAVE_FROM_TEXT = os.environ.get('LINUX_SAVE_FROM_TEXT', '')
# wine takes the user's locale from the Unix locale it starts under.
LOCALES = [('zh_CN.UTF-8', b"('zh_CN', 'cp936')", CHINESE), ('en_US.UTF-8', b"('en_US', 'cp1252')", ENGLISH)]


MWM_FUNC_RESIZE, MWM_FUNC_MAXIMIZE, MWM_FUNC_CLOSE = 0x2, 0x10, 0x20


def motif_functions(display, window):
    """The functions that the window's _MOTIF_WM_HINTS grant."""
    hints = display.run('xprop', '-id', str(window), '_MOTIF_WM_HINTS').decode()
    flags, functions = (int(v, 16) for v in hints.split('=')[1].split(',')[:2])
    assert flags & 1, hints
    return functions


def windows_path(path):
    return 'Z:' + os.path.abspath(path).replace('/', '\\')


class WineApp(harness.App):
    """The program started through wine; found by its caption alone, since
    the X window belongs to wine's process rather than to ours."""

    def __init__(self, display, workdir, lang):
        self.display = display
        self.env = {k: v for k, v in display.env.items() if k not in ('LC_ALL', 'LC_CTYPE', 'LANG', 'LANGUAGE')}
        self.env['LANG'] = lang
        self.workdir = workdir
        self.stdout_path = os.path.join(workdir, 'stdout')
        self.stderr_path = os.path.join(workdir, 'stderr')
        with open(self.stdout_path, 'wb') as out, open(self.stderr_path, 'wb') as err:
            self.process = subprocess.Popen([WINE_RUN, DATAMANAGE_EXE], cwd=workdir, env=self.env,
                                            stdout=out, stderr=err)
        self.window = wait_until(self._find_window, 60, 'the main window')
        self.x, self.y, self.width, self.height = display.geometry(self.window)

    def _find_window(self):
        if self.process.poll() is not None:
            raise AssertionError('the program ended at start-up: %s' % self.stderr())
        found = self.display.visible_windows('--name', '^Data Manage$')
        return found[0] if found else None

    def windows(self):
        """Its other windows; without a window manager, wine names no dialog."""
        return [w for w in self.display.visible_windows('--class', '.') if w != self.window]


def paste(display, app, text):
    """Puts text into the window as a user pastes it. wine takes over a new X
    clipboard owner's text a moment later, and a paste before then brings
    nothing (or what was there before): the paste is made again, into an
    emptied window, until Copy gives the text back."""
    def pasted():
        display.set_clipboard(text)
        app.click(200, 150)
        display.key('ctrl+a', 'Delete', 'ctrl+v')
        try:
            got = app.copy()
        except AssertionError:  # an empty window: its Copy gives X nothing
            return None
        return got == text
    wait_until(pasted, 60, 'the pasted text to come back from Copy')


def in_save_dialog(display, app, name, down, screenshot):
    """Types `name` into the Save dialog once it has come, goes `down` the
    file types from the one chosen when it opened, and presses Return."""
    dialog = wait_until(app.windows, 30, 'the save dialog')[0]
    # The keyboard follows the pointer here; the dialog starts in its file name box.
    x, y, width, height = display.geometry(dialog)
    display.xdotool('mousemove', str(x + width // 2), str(y + height // 2))
    display.type(name)
    if down:
        display.key('Tab')  # to the file types
        display.key(*['Down'] * down)
    display.screenshot(screenshot)
    display.key('Return')


class WineWindowTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        for name, path in (('WINE_RUN', WINE_RUN), ('DATAMANAGE_EXE', DATAMANAGE_EXE),
                           ('WINDOW_NEVER_COMES_EXE', WINDOW_NEVER_COMES_EXE),
                           ('BUTTON_PICTURE_EXE', BUTTON_PICTURE_EXE), ('LINUX_SAVE_FROM_TEXT', LINUX_SAVE_FROM_TEXT)):
            if not os.path.exists(path):
                raise RuntimeError('%s does not name a built file (CTest sets it)' % name)
        # The prefix's own display: wine keeps its desktop and the clipboard's
        # bridge to X on the display of the prefix's first process, so on any
        # other one, Copy never reaches X when a process of an earlier test
        # is still about.
        cls.display = Display(os.environ['DISPLAY'])

    @classmethod
    def tearDownClass(cls):
        cls.display.close()

    def start(self, lang='en_US.UTF-8'):
        # As where the program never ran: Save's remembered folder and format
        # stay in the prefix's registry from one run to the next.
        subprocess.run([WINE_RUN, 'reg', 'delete', 'HKCU\\Software\\datamanage', '/f'], check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        workdir = harness.E2ETest.workdir(self)
        app = WineApp(self.display, workdir, lang)
        self.addCleanup(app.close)
        return app

    def test_window_and_labels_under_each_user_locale(self):
        for lang, locale_line, labels in LOCALES:
            with self.subTest(lang):
                # The pointer of an earlier test must not rest on a button:
                # the button under it is drawn highlighted.
                self.display.xdotool('mousemove', '0', '0')
                app = self.start(lang)
                self.assertEqual((app.width, app.height), (700, 600))
                # wine tells a window manager what the Windows frame allows:
                # move, minimize and close, neither resize nor maximize.
                functions = motif_functions(self.display, app.window)
                self.assertEqual(functions & (MWM_FUNC_RESIZE | MWM_FUNC_MAXIMIZE), 0, hex(functions))
                self.assertTrue(functions & MWM_FUNC_CLOSE)
                wait_until(lambda: app.stdout().count(b'\n') >= 1, 10, 'the locale line')
                self.assertEqual(app.stdout().split(b'\n')[0], locale_line)
                shot = screenshot_when_drawn(self.display, app, 'wine-labels-' + lang)
                env = dict(app.env)
                drawn_with = [WINE_RUN, BUTTON_PICTURE_EXE]
                for button, left in BUTTON_LEFT.items():
                    box = button_box(shot, app.x, app.y, left)
                    self.assertEqual(box[:2], (left, BUTTON_TOP), button)
                    other = ENGLISH if labels is CHINESE else CHINESE
                    differing = pixels_differing(shot, app.x, app.y, box, (labels[button], other[button]), env,
                                                 app.workdir, drawn_with, windows_path)
                    self.assertEqual(differing[0], 0, '%s is not drawn as %r' % (button, labels[button]))
                    self.assertGreater(differing[1], 0, button)
                app.close()

    def test_read_without_instrument_then_copy(self):
        app = self.start()
        app.press('read')
        self.assertEqual(app.copy_until(b'Device not connected'), b'Device not connected')
        self.display.screenshot('wine-device-not-connected')

    def test_save_through_the_dialog_writes_what_linux_writes_in_each_format(self):
        text, cells = save_samples()['worked_example']
        # Pasted, the text comes through Windows' clipboard, where a line
        # ends in CR LF and reads back as LF: the instrument's CRs do not
        # take this way, so the text has none.
        text = text.replace('\r\n', '\n')
        app = self.start()
        paste(self.display, app, text.encode())
        source = os.path.join(app.workdir, 'text')
        with open(source, 'wb') as f:
            f.write(text.encode())
        # (name typed, file types down from the one chosen when the dialog
        # opens, which is the last Save's, the file written). Windows' dialog
        # gives a name whose extension is not the selected type's that type's
        # extension too, as in every Windows program: the user chooses the type.
        for name, down, written in (('worked_example', 0, 'worked_example.xls'),
                                    ('typed.xlsx', 0, 'typed.xlsx.xls'),
                                    ('book', 1, 'book.xlsx'),
                                    ('table', 1, 'table.csv'),
                                    ('again', 0, 'again.csv')):
            with self.subTest(written):
                app.press('save')
                in_save_dialog(self.display, app, windows_path(os.path.join(app.workdir, name)), down,
                               'wine-save-dialog-' + written)
                saved = os.path.join(app.workdir, written)
                try:
                    wait_until(lambda: os.path.exists(saved) and not app.windows(), 30, saved)
                except AssertionError:
                    self.fail('%s not written; the folder holds %s' % (written, sorted(os.listdir(app.workdir))))
                linux = os.path.join(app.workdir, 'linux-' + written)
                subprocess.run([LINUX_SAVE_FROM_TEXT, source, linux], check=True, stdout=subprocess.DEVNULL)
                if written.endswith('.xlsx'):
                    self.assertEqual(xlsx_parts(saved), xlsx_parts(linux))
                else:
                    with open(saved, 'rb') as a, open(linux, 'rb') as b:
                        self.assertTrue(a.read() == b.read(), 'the Windows file differs from the Linux one')
                if written.endswith('.xls'):
                    self.assertEqual(xlrd_problems(saved, 'sheet1', cells), [])

    def test_a_window_that_never_comes_is_told_and_ends_the_program(self):
        # The program, except that the system makes no main window (injected
        # where the program asks whether it did).
        workdir = harness.E2ETest.workdir(self)
        with open(os.path.join(workdir, 'stderr'), 'wb') as err:
            program = subprocess.Popen([WINE_RUN, WINDOW_NEVER_COMES_EXE], cwd=workdir, env=self.display.env,
                                       stdout=subprocess.DEVNULL, stderr=err)
        self.addCleanup(lambda: program.poll() is not None or (program.kill(), program.wait(30)))

        def message_box():
            # Without a window manager wine names no dialog: the box is the
            # one window that is not the 700 by 600 main window asked for.
            boxes = [w for w in self.display.visible_windows('--class', '.')
                     if self.display.geometry(w)[2:] != (700, 600)]
            return boxes[0] if boxes else None
        box = wait_until(message_box, 60, 'the message box')
        time.sleep(1)  # drawn
        self.display.screenshot('wine-window-never-comes')
        # It waits for the user; the program has not ended under the box.
        self.assertIsNone(program.poll())
        x, y, width, height = self.display.geometry(box)
        self.display.xdotool('mousemove', str(x + width // 2), str(y + height // 2))
        self.display.key('Return')  # OK
        self.assertEqual(program.wait(30), 1)
        with open(os.path.join(workdir, 'stderr'), 'rb') as err:
            self.assertIn(b'the main window could not be created', err.read())

    def test_closing_ends_the_process(self):
        app = self.start()
        self.display.request_close(app.window)
        self.assertEqual(app.process.wait(30), 0)


if __name__ == '__main__':
    unittest.main(verbosity=2)
