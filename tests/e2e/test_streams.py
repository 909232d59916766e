#!/usr/bin/python3
"""Standard output and standard error that nobody reads: closed when the
program starts, or a pipe whose reader went away before it started or
before Copy and Save (a launcher that closed its end, `datamanage | head -0`).
The lines are lost, nothing else: the window comes, Copy fills the clipboard,
Save writes the workbook, and the program ends normally when closed."""
import os
import unittest

import xlrd

from harness import E2ETest, wait_until

TEXT = '编号,H(m),D(m)\n1,12.345,20.5\n2,-0.5,1.25e2\n'
ROWS = [['编号', 'H(m)', 'D(m)'], [1.0, 12.345, 20.5], [2.0, -0.5, 125.0]]


class StreamsTest(E2ETest):

    def test_streams_nobody_reads_cost_only_the_lines(self):
        cases = [  # (how the streams are, whether their readers go after the window came)
            ('closed', False),
            ('hung-up', False),
            ('pipes', True),
        ]
        for streams, hang_up_later in cases:
            with self.subTest(streams):
                answer = os.path.join(self.workdir(), 'answer')
                with open(answer, 'wb') as f:
                    f.write(TEXT.encode('gb2312'))
                app, _ = self.start_with_instrument(['--file', answer], streams=streams)
                if hang_up_later:
                    app.hang_up()
                app.press('read')
                self.assertEqual(app.copy_until(TEXT.encode(), timeout=60), TEXT.encode())
                app.let_the_download_end()

                app.press('save')
                app.focused_window('^Save As$', 'the save dialog')
                self.display.type('records')
                self.display.key('Return')
                path = os.path.join(app.workdir, 'records.xls')
                wait_until(lambda: not app.windows('^Save As$'), 10, 'the save dialog to close')
                wait_until(lambda: os.path.exists(path), 30, path)
                sheet = xlrd.open_workbook(path).sheet_by_name('sheet1')
                self.assertEqual([sheet.row_values(r) for r in range(sheet.nrows)], ROWS)

                self.assertIsNone(app.process.poll(), 'the program ended')
                self.display.request_close(app.window)
                self.assertEqual(app.process.wait(10), 0)


if __name__ == '__main__':
    unittest.main(verbosity=2)
