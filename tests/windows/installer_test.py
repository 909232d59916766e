#!/usr/bin/python3
"""The installer under wine, as a user without administrator rights runs it
(silently here): the program, its README and licences in the user's own
programs folder, a Start-menu entry, an entry in the user's list of installed
programs; the installed program starts; the uninstaller takes all of it away.

Environment (CTest sets it): WINE_RUN, WINEPREFIX, SETUP_EXE."""
import glob
import os
import subprocess
import unittest

WINE_RUN = os.environ.get('WINE_RUN', '')
SETUP_EXE = os.environ.get('SETUP_EXE', '')
KEY = r'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\datamanage'


def wine(*command, check=True):
    return subprocess.run([WINE_RUN, *command], stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=check,
                          timeout=300)


class InstallerTest(unittest.TestCase):

    def test_install_run_uninstall(self):
        if not os.path.exists(SETUP_EXE):
            raise RuntimeError('SETUP_EXE does not name the built installer (scripts/build-windows makes it)')
        users = os.path.join(os.environ['WINEPREFIX'], 'drive_c', 'users')
        wine(SETUP_EXE, '/S')
        installed = glob.glob(os.path.join(users, '*', 'AppData', 'Local', 'Programs', 'Data Manage'))
        self.assertEqual(len(installed), 1, 'installed under the user: %r' % installed)
        folder = installed[0]
        for name in ('datamanage.exe', 'README.txt', 'uninstall.exe', os.path.join('licences', 'Qt-LGPL-3.0.txt'),
                     os.path.join('licences', 'libserialport-LGPL-3.0.txt')):
            self.assertTrue(os.path.isfile(os.path.join(folder, name)), name)
        shortcut = glob.glob(os.path.join(users, '*', 'AppData', 'Roaming', 'Microsoft', 'Windows', 'Start Menu',
                                          'Programs', 'Data Manage.lnk'))
        self.assertEqual(len(shortcut), 1, 'the Start-menu entry')
        listed = wine('reg', 'query', KEY).stdout.decode(errors='replace')
        self.assertIn('Data Manage', listed)
        self.assertIn('uninstall.exe', listed)

        version = wine(os.path.join(folder, 'datamanage.exe'), '--version')
        self.assertRegex(version.stdout.decode(), r'\d+\.\d+\.\d+')

        wine(os.path.join(folder, 'uninstall.exe'), '/S')
        # The uninstaller runs a copy of itself from the temporary folder and returns at once.
        subprocess.run(['wineserver', '-w'], timeout=120)
        self.assertFalse(os.path.exists(folder), os.listdir(folder) if os.path.exists(folder) else '')
        self.assertFalse(glob.glob(os.path.join(users, '*', 'AppData', 'Roaming', 'Microsoft', 'Windows',
                                                'Start Menu', 'Programs', 'Data Manage.lnk')))
        self.assertNotEqual(wine('reg', 'query', KEY, check=False).returncode, 0)


if __name__ == '__main__':
    unittest.main(verbosity=2)
