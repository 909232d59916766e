#!/usr/bin/python3
"""The instrument plugged in and out while the program waits: the status line
says so by itself, and Read takes the port that came last."""
import time
import unittest

from harness import E2ETest, answer, wait_until
from test_download import drawn_status, shows, status_strip

CONNECTED = 'Instrument connected on %s (Simulated instrument, usb-sim) — press Read'


class PlugTest(E2ETest):

    def status_shows(self, app, folder, text, what, whole=True):
        """Waits for the status line to show `text`, or to begin with it."""
        drawn = drawn_status(app, text, folder)
        changed = time.monotonic()
        wait_until(lambda: shows(status_strip(app, self.display.screenshot(what), folder), drawn, whole), 10,
                   'the status to say: ' + text)
        print('%s: shown within %.1f s' % (what, time.monotonic() - changed))

    def test_plugged_in_then_unplugged_while_the_program_waits(self):
        ns = self.namespace()
        folder = self.workdir()
        app = self.start(ns)
        options = ['--records', '12', '--chinese-title']
        sim = self.simulator(options)

        ns.plug('ttyACM0', sim.slave)
        self.status_shows(app, folder, CONNECTED % 'ttyACM0', 'plug-connected')
        sent = answer(options).decode('gb2312').encode()
        app.press('read')
        self.assertEqual(app.copy_until(sent), sent)
        app.let_the_download_end()

        ns.unplug('ttyACM0')
        self.status_shows(app, folder, 'Instrument unplugged', 'plug-unplugged')
        app.press('read')
        self.assertEqual(app.copy(), b'Device not connected')

    def test_read_takes_the_one_plugged_in_last(self):
        ns = self.namespace()
        folder = self.workdir()
        there = ['--records', '3']
        ns.plug('ttyACM1', self.simulator(there).slave)
        app = self.start(ns)
        plugged = ['--records', '7', '--chinese-title']
        ns.plug('ttyACM0', self.simulator(plugged).slave)
        # Shortened in its middle on the line; whole in the tooltip.
        self.status_shows(app, folder, 'Instrument connected on ttyACM0 (Simulated instrument', 'plug-second', False)
        sent = answer(plugged).decode('gb2312').encode()
        app.press('read')
        self.assertEqual(app.copy_until(sent), sent)


if __name__ == '__main__':
    unittest.main()
