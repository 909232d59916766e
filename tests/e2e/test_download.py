#!/usr/bin/python3
"""Read, Copy and closing, with the simulated instrument as the USB port;
what a download that pauses, or is cut off, files of itself."""
import grp
import os
import re
import subprocess
import time
import unittest

from harness import BUTTON_TOP, App, E2ETest, answer, wait_until

NO_PORTS_LINE = b"The Serial port can't find!\n"
STATUS_PICTURE = os.environ.get('STATUS_PICTURE', '')
# The status line, beneath the buttons whatever height the locale's font
# gives them, down to the window's bottom edge.
STATUS_STRIP = (0, BUTTON_TOP + 26, 700, 600 - BUTTON_TOP - 26)


def drawn_status(app, text, folder, failure=False, drawer=None, path=str):
    """`text` as the status line draws it on this display under the
    program's locale (in red for a failure), trimmed to the text itself.
    `drawer` is the command that draws it, and `path` gives a file's name as
    that command sees it."""
    raw, trimmed = os.path.join(folder, 'drawn-raw.png'), os.path.join(folder, 'drawn-%d.png' % len(os.listdir(folder)))
    subprocess.run([*(drawer or [STATUS_PICTURE])] + ['--failure'] * failure + [text, path(raw)], env=app.env,
                   check=True, stderr=subprocess.DEVNULL)
    subprocess.run(['convert', raw, '-trim', '+repage', trimmed], check=True)
    return trimmed


def status_strip(app, screenshot, folder):
    x, y, width, height = STATUS_STRIP
    strip = os.path.join(folder, 'strip.png')
    subprocess.run(['convert', screenshot, '-crop', '%dx%d+%d+%d' % (width, height, app.x + x, app.y + y), '+repage',
                    strip], check=True)
    return strip


def width_of_content(picture):
    trimmed = subprocess.run(['convert', picture, '-trim', '-format', '%w', 'info:'], check=True,
                             stdout=subprocess.PIPE).stdout
    return int(trimmed)


def width_of(picture):
    return int(subprocess.run(['identify', '-format', '%w', picture], check=True, stdout=subprocess.PIPE).stdout)


def shows(strip, drawn, whole):
    """Whether the strip holds the drawn text, pixel for pixel, and nothing
    else when `whole`."""
    found = subprocess.run(['compare', '-metric', 'AE', '-subimage-search', strip, drawn, 'null:'],
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    match = re.match(rb'\s*([0-9.e+]+)', found.stderr)
    if not match or float(match.group(1)) != 0:
        return False
    return not whole or width_of_content(strip) == width_of(drawn)


class DownloadTest(E2ETest):

    def test_copy_after_read_holds_exactly_the_lines_sent(self):
        # Chinese title, CR LF line ends, and writes that cut through lines
        # and through the two bytes of a Chinese character.
        options = ['--records', '300', '--chinese-title', '--crlf', '--piece', '7']
        sent = answer(options).decode('gb2312').encode()
        self.assertEqual(sent.count(b'\r\n'), 301)
        app, _ = self.start_with_instrument(options)
        app.press('read')
        self.assertEqual(app.copy_until(sent), sent)
        self.display.screenshot('download-after-read')
        # Copy also writes the whole text, and one line end, to standard output.
        self.assertTrue(app.stdout().endswith(b'\n' + sent + b'\n'))
        self.assertNotIn(NO_PORTS_LINE, app.stdout())

    def test_keys_stay_with_the_text_area_and_a_selection_copies_as_it_came(self):
        options = ['--records', '20', '--chinese-title', '--crlf']
        sent = answer(options).decode('gb2312').encode()
        received = os.path.join(self.workdir(), 'received')
        app, _ = self.start_with_instrument(options + ['--rx-log', received])

        # Whatever button was clicked, the keys that follow go to the text.
        app.press('copy')
        self.display.type('typed')
        app.press('save')
        app.focused_window('^Save As$', 'the save dialog')
        self.display.key('Escape')
        wait_until(lambda: not app.windows('^Save As$'), 10, 'the save dialog to close')
        self.display.type(' on')
        self.assertEqual(app.copy(), b'typed on')

        # Space after a click on Read is a space in the text, not a second Read.
        app.press('read')
        self.assertEqual(app.copy_until(sent), sent)
        self.display.key('space')
        shown = app.copy_when(lambda got: got != sent)
        self.assertEqual(shown.count(b' '), 1)
        self.assertEqual(shown.replace(b' ', b''), sent)
        with open(received) as log:
            self.assertEqual(''.join(log.read().split()), '5ABB35')

        # Ctrl+C of a selection gives each carriage return as it came, and a
        # return arrow that the user typed as the arrow.
        def copy_all():
            self.display.key('ctrl+a')
            return self.display.clipboard_after(lambda: self.display.key('ctrl+c'))

        self.assertEqual(copy_all(), shown)

        # xdotool maps a spare key to the arrow just for the keystroke; a busy
        # program (a sanitizer build) can look the key up once the mapping is
        # gone and miss it. A key that did not arrive within a second is typed again.
        def arrow_typed():
            got = copy_all()
            if got != shown:
                return got
            self.display.key('ctrl+End')  # off the selection, to the end
            self.display.type('\u21b5')
            return None

        self.assertEqual(wait_until(arrow_typed, 30, 'the typed arrow', step=1), shown + '\u21b5'.encode())
        self.display.screenshot('typed-return-arrow')

    def test_keys_undo_and_a_second_read_leave_one_whole_answer(self):
        options = ['--records', '3000', '--rate', '10836']
        sent = answer(options)
        app, _ = self.start_with_instrument(options)
        app.press('read')
        app.copy_when(lambda got: len(got) > 2000)
        # Read leaves the cursor at the end of the received text, which it
        # follows: a key typed while lines arrive stays after them, never in
        # a record.
        self.display.type('Z')
        self.assertEqual(app.copy_until(sent + b'Z'), sent + b'Z')
        # Undo takes back the typing, and nothing of the answer.
        self.display.key('ctrl+z')
        self.assertEqual(app.copy_until(sent), sent)
        self.display.key('ctrl+z')
        time.sleep(0.3)
        self.assertEqual(app.copy(), sent)
        self.display.key('ctrl+shift+z')
        self.assertEqual(app.copy_until(sent + b'Z'), sent + b'Z')
        # Read again while the answer comes: the text is the new answer alone.
        app.press('read')
        app.copy_when(lambda got: len(got) > 2000)
        app.press('read')
        self.assertEqual(app.copy_until(sent, timeout=60), sent)
        time.sleep(1.5)
        self.assertEqual(app.copy(), sent)
        self.display.screenshot('one-answer-after-read-again')

    def test_every_download_is_kept_as_it_arrived_and_opens_as_it_was_shown(self):
        options = ['--records', '300', '--chinese-title', '--crlf', '--bad-bytes', '3:80@2', '--piece', '7']
        sent = answer(options)
        app, _ = self.start_with_instrument(options)

        def kept():
            # The receipts' log lies beside the kept downloads.
            names = sorted(n for n in os.listdir(app.downloads) if n.endswith('.txt')) if os.path.isdir(app.downloads) else []
            contents = []
            for name in names:
                with open(os.path.join(app.downloads, name), 'rb') as f:
                    contents.append(f.read())
            return names, contents

        app.press('read')
        wait_until(lambda: kept()[1] == [sent], 20, 'the download to be kept')
        names, _ = kept()
        self.assertRegex(names[0], r'^\d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d\.txt$')
        shown = app.copy_when(lambda got: got.count(b'\n') == 301)
        # The next Read keeps its answer beside the first, which stays as it was.
        app.press('read')
        wait_until(lambda: kept()[1] == [sent, sent], 20, 'the second download to be kept')
        self.assertEqual(app.copy_when(lambda got: got.count(b'\n') == 301), shown)
        # Typed over, then brought back with Ctrl+O: the dialog opens in the
        # downloads folder, where the file's name is enough.
        self.display.key('ctrl+a')
        self.display.type('x')
        self.assertEqual(app.copy(), b'x')
        self.display.key('ctrl+o')
        app.focused_window('^Open$', 'the open dialog')
        self.display.type(names[0])
        self.display.screenshot('open-dialog')
        self.display.key('Return')
        # The name's completion list can outlive the dialog for a moment, and
        # a click while it is up only closes it.
        wait_until(lambda: not app.windows(), 10, 'the open dialog and its completion list to close')
        self.assertEqual(app.copy(), shown)
        self.display.screenshot('opened-kept-download')

    def test_read_without_the_instrument_shows_device_not_connected(self):
        cases = [  # (name, serial ports listed, a port of other ids plugged in, the diagnostic line)
            ('no instrument', True, False, False),
            ('another USB serial device', True, True, False),
            ('no serial port at all', False, False, True),
        ]
        for name, ports, other_device, no_ports_line in cases:
            with self.subTest(name):
                ns = self.namespace(no_ports=not ports)
                if other_device:
                    ns.plug('ttyACM0', self.simulator(['--records', '3']).slave, ids=('0483', '5741'))
                app = self.start(ns)
                app.press('read')
                self.assertEqual(app.copy(), b'Device not connected')
                self.display.screenshot('not-connected-' + name.replace(' ', '-'))
                self.assertEqual(NO_PORTS_LINE in app.stdout(), no_ports_line)
                app.close()

    def test_read_of_a_port_the_user_may_not_open(self):
        # As on a stock system: the port belongs to root and dialout, and the
        # user, not root, is in neither.
        ns = self.namespace()
        received = os.path.join(self.workdir(), 'received')
        sim = self.simulator(['--records', '3', '--rx-log', received])
        dialout = grp.getgrnam('dialout').gr_gid
        os.chown(sim.slave, 0, dialout)
        os.chmod(sim.slave, 0o660)
        ns.plug('ttyACM0', sim.slave)
        folder = self.workdir()
        app = self.start(ns, user='nobody')
        # The status says so, with the remedy that applies: the group (no udev rule is installed here).
        drawn = drawn_status(
            app, 'The instrument is on ttyACM0, but you may not open it — join the group dialout, then log in again',
            folder, failure=True)
        app.press('read')
        # Before Copy, whose own message would take the line.
        wait_until(lambda: shows(status_strip(app, self.display.screenshot('not-connected-permission-denied'), folder),
                                 drawn, True), 10, 'the status to name the port and the remedy')
        self.assertEqual(app.copy(), b'Device not connected')
        advice = [line for line in app.stderr().splitlines() if '/dev/ttyACM0' in line]
        self.assertEqual(len(advice), 1, app.stderr())
        self.assertTrue(advice[0].startswith('Cannot open /dev/ttyACM0: permission denied.'), advice[0])
        self.assertNotIn('udev rule', advice[0])
        self.assertIn('sudo usermod -aG dialout $USER', advice[0])
        # Refused before a byte was sent.
        with open(received, 'rb') as log:
            self.assertEqual(log.read(), b'')

    def start_saving_at_the_end(self, sim_options):
        """The program with Save at the end on (CSV, under the kept
        download's name, into its work folder's "saves") and the simulator
        plugged in."""
        ns = self.namespace()
        sim = self.simulator(sim_options)
        ns.plug('ttyACM0', sim.slave)
        workdir = self.workdir()
        saves = os.path.join(workdir, 'saves')
        os.makedirs(os.path.join(workdir, 'config', 'datamanage'))
        os.mkdir(saves)
        with open(os.path.join(workdir, 'config', 'datamanage', 'datamanage.conf'), 'w') as f:
            f.write('[save]\nat_end=true\nformat=csv\nfolder=%s\n' % saves)
        app = App(self.display, ns, workdir)
        self.addCleanup(app.close)
        return app, saves

    def receipts(self, app):
        """The log's lines, each as its fields."""
        path = os.path.join(app.downloads, 'receipts.log')
        if not os.path.exists(path):
            return []
        with open(path, encoding='utf-8') as f:
            return [dict(field.split('=', 1) for field in line.rstrip('\n').split('\t')) for line in f]

    def test_an_answer_that_pauses_is_filed_and_saved_whole_at_each_end(self):
        # Two seconds after each line: every line ends the download, and the next goes on with it.
        options = ['--records', '3', '--pause', '2000']
        sent = answer(options)
        app, saves = self.start_saving_at_the_end(options)
        app.press('read')
        self.assertEqual(app.copy_until(sent), sent)
        wait_until(lambda: len(self.receipts(app)) == 4, 10, 'the fourth end to be filed')
        logged = self.receipts(app)
        # One download, the same kept file in every line.
        self.assertEqual({line['kept'] for line in logged}, {n for n in os.listdir(app.downloads) if n.endswith('.txt')})
        self.assertEqual([line['receipt'] for line in logged], ['1', '2', '3', '4'])
        self.assertEqual([line['records'] for line in logged], ['0', '1', '2', '3'])
        # One file, of the whole download, under the kept download's name.
        kept = logged[0]['kept']
        self.assertEqual(os.listdir(saves), [kept[:-len('.txt')] + '.csv'])
        with open(os.path.join(saves, os.listdir(saves)[0]), 'rb') as f:
            self.assertEqual(f.read().count(b'\n'), 4)
        self.assertEqual(logged[-1]['saved'], os.path.join(saves, os.listdir(saves)[0]))
        said = [line for line in app.stderr().splitlines() if line.startswith('receipt: ')]
        self.assertEqual(len(said), 4, app.stderr())

    def test_a_download_cut_off_gets_a_receipt_and_no_save(self):
        options = ['--records', '100', '--hangup-after', '40']
        sent = b'\n'.join(answer(options).split(b'\n')[:40]) + b'\n'
        app, saves = self.start_saving_at_the_end(options)
        app.press('read')
        self.assertEqual(app.copy_until(sent), sent)
        logged = wait_until(lambda: self.receipts(app), 10, 'the receipt of the cut-off download')
        self.assertEqual(len(logged), 1)
        self.assertEqual((logged[0]['end'], logged[0]['records'], logged[0]['saved']), ('cut off', '39', ''))
        with open(os.path.join(app.downloads, logged[0]['kept']), 'rb') as f:
            self.assertEqual(f.read(), sent)
        self.assertEqual(os.listdir(saves), [])
        time.sleep(3.5)  # Copy's message gone: the status line says the port was lost
        self.display.screenshot('cut-off-download')

    def test_hang_up_mid_answer_then_back_under_another_port_name(self):
        first = ['--records', '100', '--hangup-after', '40']
        lines = answer(first).split(b'\n')
        first_40 = b'\n'.join(lines[:40]) + b'\n'
        ns = self.namespace()
        hanging_up = self.simulator(first)
        ns.plug('ttyACM0', hanging_up.slave)
        app = self.start(ns)
        app.press('read')
        self.assertEqual(app.copy_until(first_40), first_40)
        self.assertEqual(hanging_up.process.wait(10), 0)
        self.display.screenshot('hang-up-after-40-lines')

        # The device went away; it comes back under a new name.
        ns.unplug('ttyACM0')
        second = ['--records', '25', '--chinese-title']
        ns.plug('ttyACM1', self.simulator(second).slave)
        sent = answer(second).decode('gb2312').encode()
        app.press('read')
        self.assertEqual(app.copy_until(sent), sent)
        self.display.screenshot('back-as-ttyACM1')

    def test_status_during_and_after_a_download(self):
        # At the instrument's own line rate 2,000 records take about four seconds.
        options = ['--records', '2000', '--rate', '10836']
        cases = [  # (locale variables, the count's first words while lines arrive, the end)
            ({'LC_ALL': 'C.UTF-8'}, 'Receiving…', '2,001 lines received'),
            ({'LC_ALL': 'zh_CN.UTF-8'}, '正在接收数据，已收到', '接收完成：共 2,001 行'),
        ]
        for locale_env, receiving, received in cases:
            with self.subTest(locale_env):
                folder = self.workdir()
                app, _ = self.start_with_instrument(options, locale_env=locale_env)
                drawn_receiving, drawn_received = (drawn_status(app, text, folder) for text in (receiving, received))
                name = locale_env['LC_ALL'].split('.')[0]

                def status_is(drawn, whole, screenshot):
                    return shows(status_strip(app, self.display.screenshot(screenshot), folder), drawn, whole)

                app.press('read')
                wait_until(lambda: status_is(drawn_receiving, False, 'status-receiving-' + name), 10,
                           'the status to count the lines arriving')
                # The count's own digits differ from shot to shot: only that the count shows is checked.
                arrived = app.copy()
                self.assertLess(arrived.count(b'\n'), 2001, 'the answer was over before the status was seen')
                wait_until(lambda: status_is(drawn_received, True, 'status-received-' + name), 20,
                           'the status to say the download is over')
                app.close()

    def test_closing_while_records_arrive_ends_the_process_at_once(self):
        # At the instrument's own line rate the answer takes minutes.
        options = ['--records', '5000', '--rate', '10836']
        app, sim = self.start_with_instrument(options)
        app.press('read')
        arrived = app.copy_when(lambda got: got.count(b'\n') >= 20, timeout=10)
        self.assertGreaterEqual(arrived.count(b'\n'), 20)
        self.assertTrue(answer(options).startswith(arrived))
        self.assertIsNone(sim.process.poll(), 'the answer ended before the window was closed')
        self.display.screenshot('closing-while-records-arrive')

        asked = time.monotonic()
        self.display.request_close(app.window)
        try:
            status = app.process.wait(1.0)
        except subprocess.TimeoutExpired:
            self.fail('the program still runs 1 s after the window was asked to close')
        print('process ended %.0f ms after the close request' % ((time.monotonic() - asked) * 1000))
        self.assertEqual(status, 0)
        self.assertEqual(self.display.visible_windows('--name', '^Data Manage$'), [])


if __name__ == '__main__':
    unittest.main(verbosity=2)
