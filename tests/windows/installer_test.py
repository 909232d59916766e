#!/usr/bin/python3
"""The installer under wine, as a user without administrator rights runs it:
the program, its README and licences in the user's own programs folder, a
Start-menu entry that starts the program in the user's Documents, an entry
in the user's list of installed programs that says whose program it is and
its size; in Chinese the product's Chinese name; a running program is never
replaced or removed, whether the user is asked (Retry/Cancel) or setup runs
silently (an exit code, nothing changed); the uninstaller takes all of it away.

Environment (CTest sets it): WINE_RUN, WINEPREFIX, DISPLAY, SETUP_EXE, E2E_ARTIFACTS."""
import glob
import hashlib
import os
import re
import struct
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'e2e'))
from harness import wait_until  # noqa: E402

WINE_RUN = os.environ.get('WINE_RUN', '')
SETUP_EXE = os.environ.get('SETUP_EXE', '')
ARTIFACTS = os.environ.get('E2E_ARTIFACTS', tempfile.gettempdir())
KEY = r'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\datamanage'
EXIT_PROGRAM_RUNNING = 3
ENGLISH, CHINESE = 'C.UTF-8', 'zh_CN.UTF-8'


def wine(*command, check=True, lang=ENGLISH):
    # wine takes the Windows display language from the Unix locale.
    env = dict(os.environ, LC_ALL=lang)
    return subprocess.run([WINE_RUN, *command], stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=check,
                          timeout=300, env=env)


def users():
    return os.path.join(os.environ['WINEPREFIX'], 'drive_c', 'users')


def user_folder(*parts):
    found = glob.glob(os.path.join(users(), '*', *parts))
    return found[0] if len(found) == 1 else None


def user_of(program_folder):
    """The user whose programs folder (AppData\\Local\\Programs\\...) this is."""
    return os.path.basename(os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(program_folder)))))


def start_menu(name):
    return user_folder('AppData', 'Roaming', 'Microsoft', 'Windows', 'Start Menu', 'Programs', name + '.lnk')


def shortcut_strings(path):
    """The optional strings of a shell link (.lnk): name (the comment),
    relative_path, working_dir, arguments, icon."""
    with open(path, 'rb') as f:
        data = f.read()
    flags, = struct.unpack_from('<I', data, 0x14)
    at = 0x4C
    if flags & 0x01:  # a list of item ids
        at += 2 + struct.unpack_from('<H', data, at)[0]
    if flags & 0x02:  # link information
        at += struct.unpack_from('<I', data, at)[0]
    unicode = flags & 0x80
    strings = {}
    for bit, name in ((0x04, 'name'), (0x08, 'relative_path'), (0x10, 'working_dir'), (0x20, 'arguments'),
                      (0x40, 'icon')):
        if flags & bit:
            count, = struct.unpack_from('<H', data, at)
            size = count * (2 if unicode else 1)
            strings[name] = data[at + 2:at + 2 + size].decode('utf-16-le' if unicode else 'latin-1').rstrip('\0')
            at += 2 + size
    return strings


def uninstall_entry():
    """The values of the uninstall entry, None when there is none."""
    exported = os.path.join(os.environ['WINEPREFIX'], 'drive_c', 'entry.reg')
    if wine('reg', 'export', KEY, 'C:\\entry.reg', '/y', check=False).returncode != 0:
        return None
    with open(exported, 'rb') as f:
        text = f.read().decode('utf-16')
    os.remove(exported)
    values = {}
    for line in text.splitlines():
        if line.startswith('"') and '=' in line:
            name, value = line.split('=', 1)
            values[name.strip('"')] = (int(value[6:], 16) if value.startswith('dword:')
                                       else value.strip('"').replace('\\\\', '\\'))
    return values


def file_state(folder):
    """Every file under `folder` with its content's hash."""
    state = {}
    for root, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(root, name)
            with open(path, 'rb') as f:
                state[os.path.relpath(path, folder)] = hashlib.sha256(f.read()).hexdigest()
    return state


def uninstall_in_place(folder):
    """The uninstaller run where it lies, silently, as `uninstall.exe /S
    _?=folder`, whose exit code is then its own (run plainly, it starts a
    copy of itself and returns at once). A batch file passes the folder
    unquoted, as the uninstaller wants it."""
    windows_folder = 'C:\\users\\%s\\AppData\\Local\\Programs\\Data Manage' % user_of(folder)
    batch = os.path.join(os.environ['WINEPREFIX'], 'drive_c', 'uninstall-in-place.bat')
    with open(batch, 'w', newline='\r\n') as f:
        f.write('@"%s\\uninstall.exe" /S _?=%s\n@exit /b %%errorlevel%%\n' % (windows_folder, windows_folder))
    return wine('cmd', '/c', 'C:\\uninstall-in-place.bat', check=False).returncode


def visible_windows(name):
    found = subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', name], stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL)
    return found.stdout.split()


def all_visible_windows():
    # xdotool counts the root window as every process's.
    about_root = subprocess.run(['xwininfo', '-root'], stdout=subprocess.PIPE, check=True).stdout.decode()
    root = int(re.search(r'Window id: (0x[0-9a-f]+)', about_root).group(1), 16)
    found = subprocess.run(['xdotool', 'search', '--all', '--onlyvisible', '--class', '.'], stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL)
    return [w for w in found.stdout.split() if int(w) != root]


def position(window):
    info = subprocess.run(['xwininfo', '-id', window], stdout=subprocess.PIPE, check=True).stdout.decode()
    return tuple(int(re.search(name + r':\s+(-?\d+)', info).group(1)) for name in (
        'Absolute upper-left X', 'Absolute upper-left Y', 'Width', 'Height'))


def xdotool(*arguments):
    subprocess.run(['xdotool', *arguments], check=True)


def screenshot(name):
    os.makedirs(ARTIFACTS, exist_ok=True)
    subprocess.run(['import', '-window', 'root', os.path.join(ARTIFACTS, name + '.png')], check=True)


class InstallerTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        if not os.path.exists(SETUP_EXE):
            raise RuntimeError('SETUP_EXE does not name the built installer (scripts/build-windows makes it)')

    def install(self, lang=ENGLISH):
        wine(SETUP_EXE, '/S', lang=lang)
        folder = user_folder('AppData', 'Local', 'Programs', 'Data Manage')
        self.assertTrue(folder, 'installed under the user')
        self.addCleanup(self.uninstall, folder)
        return folder

    def uninstall(self, folder):
        if not os.path.exists(os.path.join(folder, 'uninstall.exe')):
            return
        wine(os.path.join(folder, 'uninstall.exe'), '/S')
        # The uninstaller runs a copy of itself from the temporary folder and returns at once.
        subprocess.run(['wineserver', '-w'], timeout=120)

    def start_installed(self, folder):
        """The installed program, running, with its window shown."""
        program = subprocess.Popen([WINE_RUN, os.path.join(folder, 'datamanage.exe')], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)

        def end():
            if program.poll() is None:
                wine('taskkill', '/f', '/im', 'datamanage.exe', check=False)
                program.wait(60)
        self.addCleanup(end)
        wait_until(lambda: visible_windows('^Data Manage$'), 60, 'the program\'s window')
        return end

    def test_install_run_uninstall(self):
        folder = self.install()
        for name in ('datamanage.exe', 'datamanage.com', 'README.txt', 'uninstall.exe', os.path.join('licences', 'Qt-LGPL-3.0.txt'),
                     os.path.join('licences', 'libserialport-LGPL-3.0.txt')):
            self.assertTrue(os.path.isfile(os.path.join(folder, name)), name)
        shortcut = start_menu('Data Manage')
        self.assertTrue(shortcut, 'the Start-menu entry')
        strings = shortcut_strings(shortcut)
        user = user_of(folder)
        # Where the program starts, and so where its Save dialog opens.
        self.assertEqual(strings.get('working_dir'), 'C:\\users\\%s\\Documents' % user)
        self.assertIsNone(user_folder('Desktop', 'Data Manage.lnk'), 'a desktop shortcut nobody asked for')

        entry = uninstall_entry()
        self.assertEqual(entry['DisplayName'], 'Data Manage')
        self.assertEqual(entry['Publisher'], 'the datamanage developers')
        self.assertRegex(entry['DisplayVersion'], r'^\d+\.\d+\.\d+$')
        size_kib = sum(os.path.getsize(os.path.join(root, f)) for root, _, files in os.walk(folder) for f in files)
        self.assertAlmostEqual(entry['EstimatedSize'], size_kib / 1024, delta=size_kib / 1024 * 0.05 + 8)
        self.assertEqual((entry['NoModify'], entry['NoRepair']), (1, 1))
        self.assertIn('uninstall.exe', entry['UninstallString'])

        version = wine(os.path.join(folder, 'datamanage.exe'), '--version')
        self.assertRegex(version.stdout.decode(), r'\d+\.\d+\.\d+')
        # The console companion runs the exe beside it.
        self.assertEqual(wine(os.path.join(folder, 'datamanage.com'), '--version').stdout, version.stdout)

        self.uninstall(folder)
        self.assertFalse(os.path.exists(folder), os.listdir(folder) if os.path.exists(folder) else '')
        self.assertIsNone(start_menu('Data Manage'))
        self.assertIsNone(uninstall_entry())

    def test_the_start_menu_entry_saves_into_documents(self):
        folder = self.install()
        # wine links Documents, like Desktop, to the Unix home; on Windows it
        # is a folder of its own, and only then does the file's place show
        # that the dialog opened in Documents.
        documents = os.path.join(users(), user_of(folder), 'Documents')
        if os.path.islink(documents):
            os.unlink(documents)
            os.mkdir(documents)
        saved = os.path.join(documents, 'from-the-start-menu.xls')
        self.assertFalse(os.path.exists(saved))
        # As the Start menu starts it: the shell opens the link, which says where.
        subprocess.run([WINE_RUN, 'start', '/unix', start_menu('Data Manage')], check=True, timeout=120,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(wine, 'taskkill', '/f', '/im', 'datamanage.exe', check=False)
        window = wait_until(lambda: visible_windows('^Data Manage$'), 60, 'the program\'s window')[0]
        x, y, _, _ = position(window)
        # A title and a record typed into the text, then Save.
        xdotool('mousemove', str(x + 200), str(y + 150), 'click', '1')
        xdotool('type', '--delay', '20', 'No.,H,D\n1,2.5,3\n')
        xdotool('mousemove', str(x + 124 + 12), str(y + 550 + 8), 'click', '1')
        dialog = wait_until(lambda: [w for w in all_visible_windows() if w != window], 30, 'the save dialog')[0]
        # The keyboard follows the pointer; the dialog starts in its file name box.
        dx, dy, width, height = position(dialog)
        xdotool('mousemove', str(dx + width // 2), str(dy + height // 2))
        time.sleep(1)  # drawn
        screenshot('save-dialog-from-the-start-menu')
        # A bare name: the file goes into the folder the dialog opened in.
        xdotool('type', '--delay', '20', 'from-the-start-menu')
        xdotool('key', 'Return')
        wait_until(lambda: os.path.exists(saved), 30, saved)
        self.addCleanup(os.remove, saved)
        self.assertFalse(glob.glob(os.path.join(folder, '*.xls')), 'saved among the program\'s files')

    def test_a_chinese_system_gets_the_chinese_names(self):
        folder = self.install(lang=CHINESE)
        self.assertTrue(start_menu('数据管理'), 'the Start-menu entry in Chinese')
        self.assertIsNone(start_menu('Data Manage'))
        self.assertEqual(uninstall_entry()['DisplayName'], '数据管理')
        self.uninstall(folder)
        self.assertIsNone(start_menu('数据管理'))
        self.assertIsNone(uninstall_entry())

    def test_a_running_program_is_neither_replaced_nor_removed(self):
        folder = self.install()
        end_program = self.start_installed(folder)
        before = file_state(folder)
        entry = uninstall_entry()

        with self.subTest('silent install'):
            self.assertEqual(wine(SETUP_EXE, '/S', check=False).returncode, EXIT_PROGRAM_RUNNING)
        with self.subTest('silent uninstall'):
            self.assertEqual(uninstall_in_place(folder), EXIT_PROGRAM_RUNNING)
        for lang, title, shot in ((ENGLISH, '^Data Manage Setup$', 'installer-program-running'),
                                  (CHINESE, '^数据管理 安装$', 'installer-program-running-zh_CN')):
            with self.subTest('asked', lang=lang):
                setup = subprocess.Popen([WINE_RUN, SETUP_EXE], env=dict(os.environ, LC_ALL=lang))
                try:
                    # The language first, then the question.
                    wait_until(lambda: visible_windows('^Installer Language$'), 60, 'the language choice')
                    subprocess.run(['xdotool', 'key', 'Return'], check=True)
                    wait_until(lambda: visible_windows(title), 60, 'the question to close the program')
                    time.sleep(1)  # drawn
                    screenshot(shot)
                    subprocess.run(['xdotool', 'key', 'Escape'], check=True)  # Cancel
                    self.assertEqual(setup.wait(60), EXIT_PROGRAM_RUNNING)
                finally:
                    if setup.poll() is None:
                        setup.kill()
        self.assertEqual(file_state(folder), before)
        self.assertEqual(uninstall_entry(), entry)

        with self.subTest('closed, then Retry'):
            setup = subprocess.Popen([WINE_RUN, SETUP_EXE], env=dict(os.environ, LC_ALL=ENGLISH))
            try:
                wait_until(lambda: visible_windows('^Installer Language$'), 60, 'the language choice')
                subprocess.run(['xdotool', 'key', 'Return'], check=True)
                question = wait_until(lambda: visible_windows('^Data Manage Setup$'), 60, 'the question')
                end_program()
                subprocess.run(['xdotool', 'key', 'Return'], check=True)  # Retry
                # The question goes, the installer's first page comes.
                wait_until(lambda: set(visible_windows('^Data Manage Setup$')) - set(question), 60, 'the first page')
                time.sleep(1)  # drawn
                screenshot('installer-after-retry')
            finally:
                if setup.poll() is None:
                    setup.kill()
                    setup.wait(60)

        end_program()
        self.assertEqual(uninstall_in_place(folder), 0)
        self.assertFalse(os.path.exists(os.path.join(folder, 'datamanage.exe')))


if __name__ == '__main__':
    unittest.main(verbosity=2)
