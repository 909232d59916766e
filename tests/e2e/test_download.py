#!/usr/bin/python3
"""Read, Copy and closing, with the simulated instrument as the USB port."""
import os
import subprocess
import time
import unittest

from harness import E2ETest, answer, wait_until

NO_PORTS_LINE = b"The Serial port can't find!\n"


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
        # return arrow that the user put in as the arrow. It is pasted: xdotool
        # types it through a key mapping that it takes back at once, and a slow
        # program (under a sanitizer) then reads the key as nothing.
        def copy_all():
            self.display.key('ctrl+a')
            return self.display.clipboard_after(lambda: self.display.key('ctrl+c'))

        self.assertEqual(copy_all(), shown)
        self.display.key('ctrl+End')
        self.display.set_clipboard('\u21b5'.encode())
        wait_until(lambda: self.display.clipboard() == '\u21b5'.encode(), 5, 'the arrow on the clipboard')
        self.display.key('ctrl+v')
        self.assertEqual(copy_all(), shown + '\u21b5'.encode())
        self.display.screenshot('pasted-return-arrow')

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
