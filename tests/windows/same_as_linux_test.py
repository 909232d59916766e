#!/usr/bin/python3
"""The Windows build, run under wine, against the Linux build of the same
sources: the GB2312 decoder gives the same text for every single byte and
every byte pair, and Save writes the same file for every sample text (the
worked example, a Chinese title, 65,535 records, a title of 32,767
characters) in each format: the same .xls and CSV byte for byte, and an
.xlsx whose parts are the same but for the time stamps of docProps/core.xml.

Environment (CTest sets it): WINE_RUN, WINDOWS_GB2312_DUMP, WINDOWS_SAVE_FROM_TEXT,
LINUX_GB2312_DUMP, LINUX_SAVE_FROM_TEXT."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'export'))
from xls_readers_test import save_samples, xlrd_problems  # noqa: E402

ENV = {name: os.environ.get(name, '') for name in (
    'WINE_RUN', 'WINDOWS_GB2312_DUMP', 'WINDOWS_SAVE_FROM_TEXT', 'LINUX_GB2312_DUMP', 'LINUX_SAVE_FROM_TEXT')}


def xlsx_parts(path):
    """{part name: bytes}, the time stamps of the document's properties left out."""
    with zipfile.ZipFile(path) as z:
        parts = {name: z.read(name) for name in z.namelist()}
    core = 'docProps/core.xml'
    if core in parts:
        parts[core] = re.sub(rb'<dcterms:(created|modified)[^>]*>[^<]*</dcterms:\1>', b'', parts[core])
    return parts


def windows_path(path):
    """The path as the Windows program sees it: wine shows / as drive Z:."""
    return 'Z:' + os.path.abspath(path).replace('/', '\\')


class SameAsLinuxTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        for name, path in ENV.items():
            if not os.path.exists(path):
                raise RuntimeError('%s does not name a built file (CTest sets it)' % name)

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix='dm-win-')
        self.addCleanup(shutil.rmtree, self.dir, True)

    def on_windows(self, program, *arguments):
        return subprocess.run([ENV['WINE_RUN'], program, *arguments], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=600)

    def test_gb2312_decoding_of_every_byte_and_pair(self):
        linux, windows = os.path.join(self.dir, 'linux.bin'), os.path.join(self.dir, 'windows.bin')
        subprocess.run([ENV['LINUX_GB2312_DUMP'], linux], check=True)
        run = self.on_windows(ENV['WINDOWS_GB2312_DUMP'], windows_path(windows))
        self.assertEqual(run.returncode, 0, run.stderr.decode(errors='replace'))
        with open(linux, 'rb') as a, open(windows, 'rb') as b:
            expected, got = a.read(), b.read()
        self.assertGreater(len(expected), 65536 * 2)
        if got != expected:
            at = next(i for i in range(min(len(got), len(expected))) if got[i] != expected[i])
            self.fail('the dumps differ from byte %d on (sizes %d and %d)' % (at, len(expected), len(got)))

    def test_save_writes_the_same_file_in_every_format(self):
        for name, (text, expected_cells) in save_samples().items():
            source = os.path.join(self.dir, name + '.txt')
            with open(source, 'wb') as f:
                f.write(text.encode('utf-8', 'surrogatepass'))
            # A Chinese folder name: the path goes through UTF-16 on Windows.
            folder = os.path.join(self.dir, '测量 ' + name)
            os.mkdir(folder)
            for suffix in ('xlsx', 'csv'):
                with self.subTest(name, format=suffix):
                    linux, windows = os.path.join(folder, 'linux.' + suffix), os.path.join(folder, 'windows.' + suffix)
                    subprocess.run([ENV['LINUX_SAVE_FROM_TEXT'], source, linux], stdout=subprocess.DEVNULL, check=True)
                    run = self.on_windows(ENV['WINDOWS_SAVE_FROM_TEXT'], windows_path(source), windows_path(windows))
                    self.assertEqual(run.returncode, 0, run.stderr.decode(errors='replace'))
                    if suffix == 'csv':
                        with open(linux, 'rb') as a, open(windows, 'rb') as b:
                            self.assertTrue(a.read() == b.read(), 'the CSV files differ')
                    else:
                        self.assertEqual(xlsx_parts(windows), xlsx_parts(linux))
            with self.subTest(name, format='xls'):
                linux, windows = os.path.join(folder, 'linux.xls'), os.path.join(folder, 'windows.xls')
                linux_run = subprocess.run([ENV['LINUX_SAVE_FROM_TEXT'], source, linux], stdout=subprocess.PIPE,
                                           check=True)
                run = self.on_windows(ENV['WINDOWS_SAVE_FROM_TEXT'], windows_path(source), windows_path(windows))
                self.assertEqual(run.returncode, 0, run.stderr.decode(errors='replace'))
                with open(linux, 'rb') as a, open(windows, 'rb') as b:
                    self.assertTrue(a.read() == b.read(), 'the workbooks differ')
                # The echoes differ only in the path that they start with.
                self.assertEqual(run.stdout.split(b'\n', 1)[1], linux_run.stdout.split(b'\n', 1)[1])
                problems = xlrd_problems(windows, 'sheet1', expected_cells)
                self.assertFalse(problems, '; '.join(problems[:5]))


if __name__ == '__main__':
    unittest.main(verbosity=2)
