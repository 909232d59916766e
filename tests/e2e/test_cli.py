#!/usr/bin/python3
"""The subcommands, run as a user runs them from a shell: `datamanage
convert` on kept downloads and other texts, its messages on standard error
and its exit status, the files it writes against those the window's Save
writes for the same text (save_from_text, the Save command without its
dialog); `datamanage ports` with simulated instruments plugged in as USB
serial ports of a private namespace.

Environment (CTest sets it): DATAMANAGE, INSTRUMENT_SIM, USB_NS, SAVE_FROM_TEXT."""
import grp
import os
import pty
import pwd
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
import zipfile

from harness import DATAMANAGE, INSTRUMENT_SIM, USB_NS, Simulator, UsbNamespace, answer

SAVE_FROM_TEXT = os.environ.get('SAVE_FROM_TEXT', '')
KEPT = '2026-12-15 10.02.33.txt'
KEPT_2 = '2026-12-15 10.02.33 (2).txt'

# Lines the window marks, none of which stops Save: lines 3, 4 and 5.
FLAGGED = ('编号,高度,距离\n1,1.5,2.5\n2,3.0\n1,2,3\n'.encode('gb2312') + '注'.encode('gb2312') + b'\x80\n' +
           b'4,5,6\n')
FLAGGED_REASONS = [
    '3: Gives no row: 2 fields, where a record has 3',
    '4: Record number 1 again: line 2 has it too',
    '5: Gives no row: 1 fields, where a record has 3',
    '5: Holds bytes that are not GB2312 (shown as �)',
]
# The same, and a line 7 where Save stops.
STOPS = FLAGGED + b'5,1.5,x\n'


def terminal_output(master):
    """All that a program wrote to the pseudo-terminal `master` until it
    closed its end, and `master` closed."""
    shown = b''
    while True:
        ready, _, _ = select.select([master], [], [], 60)
        try:
            chunk = os.read(master, 4096) if ready else b''
        except OSError:  # the program has gone, and the terminal's other end with it
            chunk = b''
        if not chunk:
            break
        shown += chunk
    os.close(master)
    return shown

class CliTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        for tool, what in ((DATAMANAGE, 'DATAMANAGE'), (INSTRUMENT_SIM, 'INSTRUMENT_SIM'), (USB_NS, 'USB_NS'),
                           (SAVE_FROM_TEXT, 'SAVE_FROM_TEXT')):
            if not os.path.exists(tool):
                raise RuntimeError('%s does not name a built file (CTest sets it)' % what)

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix='dm-cli-')
        self.addCleanup(shutil.rmtree, self.work, True)
        self.downloads = os.path.join(self.work, 'data', 'datamanage', 'downloads')
        os.makedirs(self.downloads)
        self.env = {k: v for k, v in os.environ.items() if k not in ('LC_ALL', 'LC_CTYPE', 'LANG', 'LANGUAGE')}
        self.env.update(LC_ALL='C.UTF-8', XDG_DATA_HOME=os.path.join(self.work, 'data'))

    def file(self, name, data, folder=None):
        path = os.path.join(folder or self.work, name)
        with open(path, 'wb') as f:
            f.write(data)
        return path

    def kept(self, name, data):
        return self.file(name, data, self.downloads)

    def datamanage(self, *arguments, locale='C.UTF-8', command=None):
        """(exit status, standard output, standard error as lines)."""
        env = dict(self.env, LC_ALL=locale)
        done = subprocess.run((command or [DATAMANAGE]) + list(arguments), env=env, cwd=self.work,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
        return done.returncode, done.stdout.decode(), done.stderr.decode().splitlines()

    def saved_by_the_window(self, text, name):
        """The file the window's Save writes for `text` (UTF-8 bytes)."""
        path = os.path.join(self.work, 'window-' + name)
        source = self.file('window-text.txt', text)
        subprocess.run([SAVE_FROM_TEXT, source, path], check=True, stdout=subprocess.DEVNULL)
        return path

    def assert_same_file(self, path, expected):
        if path.endswith('.xlsx'):  # libxlsxwriter puts the time of making into docProps/core.xml
            with zipfile.ZipFile(path) as got, zipfile.ZipFile(expected) as want:
                self.assertEqual(got.namelist(), want.namelist())
                for member in got.namelist():
                    if member != 'docProps/core.xml':
                        self.assertEqual(got.read(member), want.read(member), member)
            return
        with open(path, 'rb') as got, open(expected, 'rb') as want:
            self.assertTrue(got.read() == want.read(), '%s differs from %s' % (path, expected))

    def test_kept_downloads_become_the_files_the_window_saves(self):
        samples = {  # name: simulator options
            'full': ['--records', '65535', '--chinese-title'],
            'crlf': ['--records', '300', '--crlf'],
        }
        kept = {name: self.kept(KEPT if name == 'full' else KEPT_2, answer(options))
                for name, options in samples.items()}
        for extension in ('xls', 'xlsx', 'csv'):
            with self.subTest(extension):
                out = os.path.join(self.work, 'out-' + extension)
                status, stdout, stderr = self.datamanage('convert', *kept.values(), '--out-dir', out,
                                                         '--format', extension)
                self.assertEqual(status, 0, stderr)
                self.assertEqual(stdout, '')
                self.assertEqual(stderr, [
                    '%s: Saved 65,535 records to %s/2026-12-15 10.02.33.%s' % (kept['full'], out, extension),
                    '%s: Saved 300 records to %s/2026-12-15 10.02.33 (2).%s' % (kept['crlf'], out, extension),
                ])
                for name, path in kept.items():
                    with open(path, 'rb') as f:
                        text = f.read().decode('gb2312').encode()
                    written = os.path.join(out, os.path.basename(path)[:-len('txt')] + extension)
                    self.assert_same_file(written, self.saved_by_the_window(text, 'saved.' + extension))

    def test_the_format_follows_format_then_the_name(self):
        source = self.file('records.txt', b'No.,H,D\n1,2,3\n')
        cases = [  # (arguments, the file written, its first bytes)
            (['-o', 'records.xlsx'], 'records.xlsx', b'PK\x03\x04'),
            (['-o', 'records.CSV'], 'records.CSV', b'\xef\xbb\xbfNo.,H,D\r\n'),
            (['-o', 'records.dat'], 'records.dat', b'\xd0\xcf\x11\xe0'),
            (['-o', 'records.dat', '--format', 'csv'], 'records.dat', b'\xef\xbb\xbfNo.,H,D\r\n'),
            (['--out-dir', 'out'], 'out/records.xls', b'\xd0\xcf\x11\xe0'),
        ]
        for arguments, written, start in cases:
            with self.subTest(arguments):
                status, _, stderr = self.datamanage('convert', source, '--quiet', *arguments)
                self.assertEqual((status, stderr), (0, []))
                with open(os.path.join(self.work, written), 'rb') as f:
                    self.assertTrue(f.read().startswith(start))

    def test_marked_lines_are_told_and_save_stopping_writes_nothing(self):
        flagged = self.kept(KEPT, FLAGGED)
        stops = self.kept(KEPT_2, STOPS)
        out = os.path.join(self.work, 'out')
        os.mkdir(out)
        earlier = self.file('2026-12-15 10.02.33 (2).xls', b'an earlier workbook', out)
        status, _, stderr = self.datamanage('convert', flagged, stops, '--out-dir', out)
        self.assertEqual(status, 9)
        self.assertEqual(stderr, [flagged + ':' + reason for reason in FLAGGED_REASONS] + [
            '%s: Saved 3 records to %s/2026-12-15 10.02.33.xls — 2 lines gave no row' % (flagged, out),
        ] + [stops + ':' + reason for reason in FLAGGED_REASONS] + [
            stops + ':7: Save stops here: the distance does not read as a number',
            stops + ':7: Not saved: Line 7: the distance "x" does not read as a number.',
        ])
        with open(earlier, 'rb') as f:
            self.assertEqual(f.read(), b'an earlier workbook')
        self.assertEqual(sorted(os.listdir(out)), ['2026-12-15 10.02.33 (2).xls', '2026-12-15 10.02.33.xls'])

    def test_strict_converts_no_file_with_a_marked_line(self):
        flagged = self.kept(KEPT, FLAGGED)
        clean = self.file('clean.txt', b'No.,H,D\n1,2,3\n')
        out = os.path.join(self.work, 'out')
        status, _, stderr = self.datamanage('convert', '--strict', flagged, clean, '--out-dir', out)
        self.assertEqual(status, 9)
        self.assertEqual(stderr, [flagged + ':' + reason for reason in FLAGGED_REASONS] + [
            flagged + ': not converted: 3 lines need a look (--strict)',
            '%s: Saved 1 record to %s/clean.xls' % (clean, out),
        ])
        self.assertEqual(os.listdir(out), ['clean.xls'])

    def test_a_batch_converts_what_it_can_and_fails_for_the_rest(self):
        first = self.file('first.txt', b'No.,H,D\n1,2,3\n')
        odd_name = self.file('50%1 done.txt', b'No.,H,D\n1,2\n')
        missing = os.path.join(self.work, 'missing.txt')
        picture = self.file('picture.txt', b'\x89PNG\r\n\x1a\n')
        nul_bytes = b'No.,H,D\n1,2,3\n\x002,3,4\n'
        refused_nul = self.file('nul.txt', nul_bytes)
        kept_nul = self.kept(KEPT, nul_bytes)  # the window showed it, and Open opens it as it did
        twin = os.path.join(self.work, 'twin')
        os.mkdir(twin)
        same_name = self.file('first.txt', b'No.,H,D\n7,8,9\n', twin)
        last = self.file('last.txt', b'No.,H,D\n1,2,3\n2,3,4\n')
        out = os.path.join(self.work, 'out')
        status, _, stderr = self.datamanage('convert', first, odd_name, missing, picture, refused_nul, kept_nul,
                                            same_name, last, '--out-dir', out)
        self.assertEqual(status, 9)
        self.assertEqual(stderr, [
            '%s: Saved 1 record to %s/first.xls' % (first, out),
            odd_name + ':2: Gives no row: 2 fields, where a record has 3',
            '%s: Saved 0 records to %s/50%%1 done.xls — 1 line gave no row' % (odd_name, out),
            '%s: missing.txt cannot be read: No such file or directory' % missing,
            '%s: picture.txt is not opened: it is not a text file' % picture,
            '%s: nul.txt is not opened: it is not a text file' % refused_nul,
            kept_nul + ':3: Save stops here: the record number does not read as a whole number',
            kept_nul + ':3: Not saved: Line 3: the record number "\x002" does not read as a whole number.',
            '%s: not converted: %s/first.xls is the file of %s already' % (same_name, out, first),
            '%s: Saved 2 records to %s/last.xls' % (last, out),
        ])
        self.assertEqual(sorted(os.listdir(out)), ['50%1 done.xls', 'first.xls', 'last.xls'])

    def test_on_a_terminal_the_progress_is_redrawn_and_goes_at_the_end(self):
        sources = [self.file('%d.txt' % i, b'No.,H,D\n1,2,3\n') for i in range(3)]
        master, slave = pty.openpty()
        process = subprocess.Popen([DATAMANAGE, 'convert', *sources, '--out-dir', 'out'], env=self.env,
                                   cwd=self.work, stdout=subprocess.DEVNULL, stderr=slave)
        os.close(slave)
        shown = terminal_output(master)
        self.assertEqual(process.wait(60), 0)
        shown = shown.decode()
        # After each file but the last, its line and then the progress; the
        # progress blanked out before the next line, and gone at the end.
        self.assertRegex(shown, r'\r\n\r2 lines, 14 bytes, [0-9.]+ (bytes|kB|MB)/s, \d+:\d\d left\r +\r')
        self.assertRegex(shown, r'\r\n\r4 lines, 28 bytes, [0-9.]+ (bytes|kB|MB)/s, \d+:\d\d left\r +\r')
        self.assertTrue(shown.endswith('\r%s: Saved 1 record to out/2.xls\r\n' % sources[2]), shown)
        self.assertEqual([line.rstrip('\r').split('\r')[-1] for line in shown.split('\n') if 'Saved' in line],
                         ['%s: Saved 1 record to out/%d.xls' % (source, i) for i, source in enumerate(sources)])

    def test_messages_in_the_windows_language_usage_in_english(self):
        flagged = self.kept(KEPT, FLAGGED)
        status, _, stderr = self.datamanage('convert', flagged, '--strict', '-o', 'x.xls', locale='zh_CN.UTF-8')
        self.assertEqual(status, 9)
        self.assertEqual(stderr[0], flagged + ':3: 不会写入表格：有 2 个字段，而一条记录应有 3 个')
        self.assertEqual(stderr[-1], flagged + ': 未转换：有 3 行需要检查（--strict）')
        status, _, stderr = self.datamanage('convert', flagged, flagged, '-o', 'x.xls', locale='zh_CN.UTF-8')
        self.assertEqual(status, 2)
        self.assertEqual(stderr[0], 'datamanage convert: -o names the file of one input; for 2 inputs, use '
                                    '--out-dir DIR')
        self.assertFalse(os.path.exists(os.path.join(self.work, 'x.xls')))

    # ports

    def namespace(self, no_ports=False):
        ns = UsbNamespace(no_ports)
        self.addCleanup(ns.close)
        return ns

    def simulator(self):
        sim = Simulator(['--records', '3'])
        self.addCleanup(sim.close)
        return sim

    def ports(self, ns, *arguments, locale='C.UTF-8'):
        return self.datamanage(*arguments, locale=locale, command=ns.command(DATAMANAGE))

    def test_ports_lists_the_instruments_and_the_one_read_takes(self):
        ns = self.namespace()
        ns.plug('ttyACM0', self.simulator().slave)
        ns.plug('ttyUSB0', self.simulator().slave, ids=('1a86', '7523'))
        instrument = ('ttyACM0 (/dev/ttyACM0): USB 0483:5740, Simulated instrument, usb-sim, serial number SIM0001'
                      ' — Read takes this one\n')
        other = 'ttyUSB0 (/dev/ttyUSB0): USB 1a86:7523, Simulated instrument, usb-sim, serial number SIM0001\n'
        self.assertEqual(self.ports(ns, 'ports'), (0, instrument, []))
        status, stdout, stderr = self.ports(ns, 'ports', '--all')
        self.assertEqual((status, stderr), (0, []))
        # The namespace's own serial port besides the two, in the system's order.
        self.assertEqual(sorted(line for line in stdout.splitlines() if 'USB ' in line),
                         sorted([instrument.strip(), other.strip()]))

        ns.plug('ttyACM1', self.simulator().slave)
        status, stdout, _ = self.ports(ns, 'ports', '--all')
        self.assertEqual(status, 0)
        marks = {line.split(' ')[0]: line.split(' — ')[1] for line in stdout.splitlines() if ' — ' in line}
        self.assertEqual(sorted(marks.values()), ["Read takes this one", "the instrument's ids"])

    def test_ports_says_what_keeps_read_from_the_instrument(self):
        ns = self.namespace()
        ns.plug('ttyUSB0', self.simulator().slave, ids=('1a86', '7523'))
        status, stdout, stderr = self.ports(ns, 'ports')
        self.assertEqual((status, stdout), (3, ''))
        self.assertEqual(stderr, ['Instrument not found — is it plugged in and switched on?'])
        status, stdout, _ = self.ports(ns, 'ports', '--all')
        self.assertEqual(status, 3)
        self.assertIn('ttyUSB0 (/dev/ttyUSB0): USB 1a86:7523', stdout)

        self.assertEqual(self.ports(self.namespace(no_ports=True), 'ports', '--all'),
                         (3, 'No serial port is listed\n',
                          ['Instrument not found — is it plugged in and switched on?']))

        # Held by another program with the lock terminal programs take.
        ns.plug('ttyACM0', self.simulator().slave)
        holder = subprocess.Popen(ns.command('flock', '/dev/ttyACM0', 'cat'), stdin=subprocess.PIPE)
        self.addCleanup(holder.wait, 10)
        self.addCleanup(holder.stdin.close)  # cat ends, and the lock goes with it
        for _ in range(100):
            status, _, stderr = self.ports(ns, 'ports')
            if status != 0:
                break
        self.assertEqual(status, 5)
        self.assertEqual(stderr, ['ttyACM0 is in use by another program — close it and press Read again'])
        status, _, stderr = self.ports(ns, 'ports', locale='zh_CN.UTF-8')
        self.assertEqual(status, 5)
        self.assertIn('ttyACM0', stderr[0])
        self.assertNotIn('in use', stderr[0])

    # read

    def read(self, ns, *arguments, **run):
        """Starts `datamanage read` in the namespace; run's keywords go to Popen."""
        run.setdefault('stdout', subprocess.PIPE)
        run.setdefault('stderr', subprocess.PIPE)
        return subprocess.Popen(ns.command(DATAMANAGE, 'read', *arguments), env=self.env, cwd=self.work, **run)

    def read_done(self, ns, *arguments):
        """(exit status, standard output, standard error as lines)."""
        process = self.read(ns, *arguments)
        stdout, stderr = process.communicate(timeout=120)
        return process.returncode, stdout, stderr.decode().splitlines()

    def kept_files(self):
        return [os.path.join(self.downloads, name) for name in sorted(os.listdir(self.downloads))]

    def plugged(self, options):
        ns = self.namespace()
        sim = Simulator(options)
        self.addCleanup(sim.close)
        ns.plug('ttyACM0', sim.slave)
        return ns

    def test_read_downloads_keeps_and_writes_what_the_window_saves(self):
        # Marked lines, none of which stops Save, with a byte that is no GB2312.
        sent = FLAGGED
        shown = sent.decode('gb2312', errors='replace').encode()
        ns = self.plugged(['--file', self.file('answer', sent)])
        for extension in ('xls', 'xlsx', 'csv'):
            with self.subTest(extension):
                out = os.path.join(self.work, 'read.' + extension)
                status, stdout, stderr = self.read_done(ns, '-o', out)
                self.assertEqual((status, stdout), (0, b''), stderr)
                # What was received, the window's marks, and what was written.
                self.assertEqual(stderr, ['6 lines received'] + [out + ':' + reason for reason in FLAGGED_REASONS] +
                                 ['%s: Saved 3 records to %s — 2 lines gave no row' % (out, out)])
                self.assert_same_file(out, self.saved_by_the_window(shown, 'saved.' + extension))
                with open(self.kept_files()[-1], 'rb') as f:
                    self.assertTrue(f.read() == sent, 'the kept file differs from what was sent')
        for arguments in (['-o', '-', '--quiet'], []):
            with self.subTest(arguments):
                status, stdout, stderr = self.read_done(ns, *arguments)
                self.assertEqual(status, 0, stderr)
                self.assertTrue(stdout == shown, stdout[:200])
                self.assertEqual(stderr, ['6 lines received'] * (not arguments) +
                                 ['-:' + reason for reason in FLAGGED_REASONS])
        self.assertEqual(len(self.kept_files()), 5)
        self.assertEqual(self.read_done(ns, '--format', 'csv')[0], 2)

    def test_read_without_an_instrument_or_its_port(self):
        status, stdout, stderr = self.read_done(self.namespace())
        self.assertEqual((status, stdout), (3, b''))
        self.assertEqual(stderr, ['Instrument not found — is it plugged in and switched on?'])

        ns = self.plugged(['--records', '3'])
        status, _, stderr = self.read_done(ns, '--port', 'ttyACM7')
        self.assertEqual(status, 3)
        self.assertIn('ttyACM7', stderr[0])

        holder = subprocess.Popen(ns.command('flock', '/dev/ttyACM0', 'cat'), stdin=subprocess.PIPE)
        self.addCleanup(holder.wait, 10)
        self.addCleanup(holder.stdin.close)
        for _ in range(100):
            status, _, stderr = self.read_done(ns, '--port', 'ttyACM0', '-o', 'x.xls')
            if status != 0:
                break
        self.assertEqual(status, 5)
        self.assertEqual(stderr, ['ttyACM0 is in use by another program — close it and press Read again'])
        self.assertFalse(os.path.exists(os.path.join(self.work, 'x.xls')))

    def test_read_takes_the_first_instrument_or_the_one_named(self):
        ns = self.namespace()
        sent = {}
        for name, records in (('ttyACM0', '3'), ('ttyACM1', '5')):
            sim = Simulator(['--records', records])
            self.addCleanup(sim.close)
            ns.plug(name, sim.slave)
            sent[name] = answer(['--records', records])
        # The one `ports` says Read takes, the first the system lists.
        status, listed, _ = self.ports(ns, 'ports')
        self.assertEqual(status, 0)
        first = listed.split(' ')[0]
        other = 'ttyACM1' if first == 'ttyACM0' else 'ttyACM0'
        for arguments, sent in (([], sent[first]), (['--port', other], sent[other]),
                                (['--port', '/dev/' + other], sent[other])):
            with self.subTest(arguments):
                status, stdout, stderr = self.read_done(ns, '--quiet', *arguments)
                self.assertEqual((status, stderr), (0, []))
                self.assertTrue(stdout == sent, stdout)

    def test_read_of_a_port_the_user_may_not_open(self):
        # The port belongs to root and dialout; the user, not root, is in neither.
        sim = Simulator(['--records', '3'])
        self.addCleanup(sim.close)
        os.chown(sim.slave, 0, grp.getgrnam('dialout').gr_gid)
        os.chmod(sim.slave, 0o660)
        ns = self.namespace()
        ns.plug('ttyACM0', sim.slave)
        nobody = pwd.getpwnam('nobody')
        os.chmod(self.work, 0o777)
        command = ns.command('setpriv', '--reuid=%d' % nobody.pw_uid, '--regid=%d' % nobody.pw_gid, '--clear-groups',
                             '--', DATAMANAGE)
        status, stdout, stderr = self.datamanage('read', '-o', 'x.xls', command=command)
        self.assertEqual((status, stdout), (4, ''))
        self.assertEqual(stderr[-1], 'The instrument is on ttyACM0, but you may not open it — join the group '
                                     'dialout, then log in again')
        self.assertFalse(os.path.exists(os.path.join(self.work, 'x.xls')))

    def test_read_of_a_silent_port_or_a_hang_up_writes_no_file(self):
        # A port nobody answers on.
        master, slave = pty.openpty()
        self.addCleanup(os.close, master)
        ns = self.namespace()
        ns.plug('ttyACM0', os.ttyname(slave))
        status, _, stderr = self.read_done(ns, '-o', 'x.xls')
        os.close(slave)
        self.assertEqual(status, 7)
        self.assertEqual(stderr, ['No answer from the instrument — is it switched on and in its transfer menu?'])

        options = ['--records', '100', '--hangup-after', '40']
        sent = answer(options)
        status, _, stderr = self.read_done(self.plugged(options), '-o', 'x.xls')
        self.assertEqual(status, 8)
        self.assertEqual(stderr, ['Connection lost after 40 lines'])
        self.assertFalse(os.path.exists(os.path.join(self.work, 'x.xls')))
        with open(self.kept_files()[-1], 'rb') as f:
            self.assertEqual(f.read(), sent[:sent.index(b'40,')])

    def test_ctrl_c_ends_the_download_keeping_what_came(self):
        options = ['--records', '2000', '--rate', '10836']
        sent = answer(options)
        process = self.read(self.plugged(options), '-o', 'x.xls')
        for _ in range(200):
            kept = self.kept_files()
            if kept and os.path.getsize(kept[0]) > 1000:
                break
            time.sleep(0.05)
        process.send_signal(signal.SIGINT)
        _, stderr = process.communicate(timeout=30)
        self.assertEqual(process.returncode, 130, stderr)
        self.assertEqual(stderr.decode().splitlines()[-1], 'Interrupted: the download so far is kept, nothing is written')
        with open(self.kept_files()[0], 'rb') as f:
            got = f.read()
        self.assertTrue(1000 < len(got) < len(sent) and sent.startswith(got), len(got))
        self.assertEqual(sorted(os.listdir(self.work)), ['data'])

    def test_read_progress_on_a_terminal_and_in_a_pipe(self):
        options = ['--records', '2000', '--rate', '10836']
        ns = self.plugged(options)
        master, slave = pty.openpty()
        process = self.read(ns, '-o', 'x.csv', stderr=slave)
        os.close(slave)
        shown = terminal_output(master)
        self.assertEqual(process.wait(60), 0)
        # The count redrawn in place as lines come, with the time taken so
        # far, and blanks over what a longer line before it left.
        self.assertRegex(shown.decode(), r'\r[0-9,]+ lines, [0-9.]+ kB, [0-9.]+ (bytes|kB)/s, \d+:\d\d *\r')
        status, _, stderr = self.read_done(ns, '-o', 'y.csv')
        self.assertEqual(status, 0)
        self.assertFalse(any('\r' in line for line in stderr), stderr)


if __name__ == '__main__':
    unittest.main(verbosity=2)
