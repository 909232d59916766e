#!/usr/bin/python3
"""The lines of a windowed program started from cmd, in cmd's console: the
program attaches to the console and writes there, and the console's screen
then holds the Chinese characters, not question marks or one glyph per
UTF-8 byte (console_echo.exe reads its screen back and says which). cmd runs
under wine on a pseudo-terminal, which gives it a console as a terminal
window gives one on Windows.

Environment (CTest sets it): WINE_RUN, WINEPREFIX, CONSOLE_ECHO_EXE."""
import os
import time
import unittest

from wine_console import in_console

CONSOLE_ECHO_EXE = os.environ.get('CONSOLE_ECHO_EXE', '')


class ConsoleTest(unittest.TestCase):

    def test_chinese_reaches_the_console_as_characters(self):
        if not os.path.exists(CONSOLE_ECHO_EXE):
            raise RuntimeError('CONSOLE_ECHO_EXE does not name the built test program')
        exe = 'Z:' + os.path.abspath(CONSOLE_ECHO_EXE).replace('/', '\\')
        # cmd that never got as far as its own echo printed nothing at all
        # (seen once after the installer test, never alone): wine's console
        # was not up, which says nothing of the program; it is asked again.
        for _ in range(3):
            shown = in_console('%s & echo status=%%errorlevel%%' % exe)
            if 'status=' in shown:
                break
            time.sleep(2)
        self.assertIn('console shows the text', shown)
        self.assertIn('status=0', shown)
        # wine hands what the console shows on to its terminal: the characters, in UTF-8.
        self.assertIn('数据管理', shown)


if __name__ == '__main__':
    unittest.main(verbosity=2)
