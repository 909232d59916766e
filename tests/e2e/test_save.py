#!/usr/bin/python3
"""Save through the real file dialog, the workbook read back by xlrd and by
LibreOffice and compared with what the text area held; the .xlsx and CSV
formats chosen by the name or by the dialog's filter; a record that does
not convert writes nothing, leaves the file there alone and tells the user."""
import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'export'))
from xls_readers_test import libreoffice_csv, libreoffice_problems, save_samples, xlrd_problems  # noqa: E402
from save_formats_test import csv_problems, expected_rows, openpyxl_problems, zip_problems  # noqa: E402

from harness import E2ETest, wait_until  # noqa: E402

DIALOG_BUTTONS = os.environ.get('DIALOG_BUTTONS', '')
SAVED = ('worked_example', 'chinese_title', '65535_records')
WORKED_EXAMPLE_ECHO = (b"['No.', 'H(m)', ' D(m)']\n"
                       b"['1,12.345,20.5', '', '2, -0.5 ,1.25e2', '3,4.0', '4,1.5,2.5\\r', '']\n")


class SaveTest(E2ETest):

    def start_holding(self, text):
        """The program with `text` in its text area, downloaded from the
        simulated instrument, which sends it in GB2312 as it stands."""
        answer = os.path.join(self.workdir(), 'answer')
        with open(answer, 'wb') as f:
            f.write(text.encode('gb2312'))
        app, _ = self.start_with_instrument(['--file', answer])
        app.press('read')
        self.assertEqual(app.copy_until(text.encode(), timeout=60), text.encode())
        app.let_the_download_end()
        return app

    def save_as(self, app, typed, screenshot, replace=False, filter_down=0):
        """Save, typing `typed` into the dialog's file name, choosing the
        filter `filter_down` places below the first and pressing Enter."""
        app.press('save')
        dialog = app.focused_window('^Save As$', 'the save dialog')
        self.display.type(typed)
        if filter_down:
            self.display.key('Tab')  # from the name to the file types
            self.display.key('Home')  # the first: the dialog starts with the last Save's format chosen
            for _ in range(filter_down):
                self.display.key('Down')
        self.display.screenshot(screenshot)
        self.display.key('Return')
        if replace:  # it asks before replacing a file
            app.focused_window('^Save As$', 'the question whether to replace the file', besides=[dialog])
            self.display.key('y')
        wait_until(lambda: not app.windows('^Save As$'), 10, 'the save dialog to close')

    def assert_no_problems(self, problems):
        self.assertFalse(problems, '%d problems, the first: %s' % (len(problems), '; '.join(problems[:5])))

    def test_saved_workbooks_hold_the_cells_the_text_held(self):
        samples = save_samples()
        saved = {}
        for name in SAVED:
            text, _ = samples[name]
            with self.subTest(name):
                app = self.start_holding(text)
                self.save_as(app, name, 'save-dialog-' + name)
                path = os.path.join(app.workdir, name + '.xls')  # the dialog added the extension
                wait_until(lambda: os.path.exists(path), 30, path)
                self.assertFalse(os.path.exists(os.path.join(app.workdir, name)))
                if name == 'worked_example':
                    echo = path.encode() + b'\n' + text.encode() + b'\n' + WORKED_EXAMPLE_ECHO
                    self.assertTrue(app.stdout().endswith(echo), app.stdout()[-400:])
                saved[name] = path
                app.close()

        if not saved:
            return  # each failure is reported already; LibreOffice waits forever when given no file
        csvs = libreoffice_csv(list(saved.values()), self.workdir())
        for name, path in saved.items():
            expected = samples[name][1]
            with self.subTest(name, reader='xlrd'):
                self.assert_no_problems(xlrd_problems(path, 'sheet1', expected))
            with self.subTest(name, reader='LibreOffice'):
                self.assertIn(path, csvs, 'LibreOffice wrote no CSV')
                self.assert_no_problems(libreoffice_problems(csvs[path], expected))

    def test_the_format_follows_the_name_or_the_chosen_filter(self):
        text, _ = save_samples()['worked_example']
        rows = expected_rows(text)
        app = self.start_holding(text)
        cases = [  # (typed, filter places below the first, the file written)
            ('records.xlsx', 0, 'records.xlsx'),
            ('records.csv', 0, 'records.csv'),
            ('book', 1, 'book.xlsx'),
            ('table', 2, 'table.csv'),
            ('again', 0, 'again.csv'),  # the last Save's format stays chosen
            ('anything', 3, 'anything.xls'),  # "all files": the workbook, as before
        ]
        for typed, down, written in cases:
            with self.subTest(typed, filter_down=down):
                self.save_as(app, typed, 'save-dialog-%s-%d' % (typed, down), filter_down=down)
                path = os.path.join(app.workdir, written)
                wait_until(lambda: os.path.exists(path), 30, path)
                self.assertTrue(app.stdout().endswith(path.encode() + b'\n' + text.encode() + b'\n' +
                                                      WORKED_EXAMPLE_ECHO), app.stdout()[-400:])
                if written.endswith('.xlsx'):
                    self.assert_no_problems(zip_problems(path) + openpyxl_problems(path, rows))
                elif written.endswith('.csv'):
                    self.assert_no_problems(csv_problems(path, rows))
                else:
                    self.assert_no_problems(xlrd_problems(path, 'sheet1', save_samples()['worked_example'][1]))
        app.close()

    def test_a_record_that_does_not_convert_writes_nothing_and_tells_the_user(self):
        text = 'No.,H(m), D(m)\n1,12.345,20.5\n\n2,-0.5,x\n'
        app = self.start_holding(text)
        path = os.path.join(app.workdir, 'records.xls')
        with open(path, 'wb') as f:
            f.write(b'an earlier workbook')
        files_before = sorted(os.listdir(app.workdir))

        self.save_as(app, 'records', 'save-dialog-replacing', replace=True)
        app.focused_window('^Save$', 'a message box')
        self.display.screenshot('save-failed-message')
        self.display.key('Return')
        wait_until(lambda: not app.windows('^Save$'), 10, 'the message box to close')

        with open(path, 'rb') as f:
            self.assertEqual(f.read(), b'an earlier workbook')
        self.assertEqual(sorted(os.listdir(app.workdir)), files_before)
        self.assertIn('Save failed', app.stderr())
        self.assertEqual(app.copy(), text.encode())  # the text untouched, the program still there

    def test_the_save_dialog_speaks_chinese_under_zh_CN(self):
        cases = [  # (locale variables, the dialog's title, whether its buttons are Qt's Chinese ones)
            ({'LC_ALL': 'zh_CN.UTF-8'}, '另存为', True),
            ({'LC_ALL': 'C.UTF-8'}, 'Save As', False),  # the comparison tells the languages apart
        ]
        for locale_env, title, chinese in cases:
            with self.subTest(locale_env):
                app = self.start(self.namespace(), locale_env=locale_env)
                app.press('save')
                dialog = app.focused_window('', 'the save dialog')
                names = self.display.run('xprop', '-id', str(dialog), '_NET_WM_NAME').decode()
                self.assertEqual(re.search(r'= "(.*)"', names).group(1), title)
                self.display.type('records')
                shot = self.display.screenshot('save-dialog-' + locale_env['LC_ALL'].split('.')[0])
                x, y, width, height = self.display.geometry(dialog)
                folder = self.workdir()
                drawn = subprocess.run([DIALOG_BUTTONS, str(width), str(height), folder], env=app.env, check=True,
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.decode().split('\n')
                boxes = [tuple(map(int, line.split())) for line in drawn if line]
                self.assertEqual(len(boxes), 2)  # Save and Cancel
                for i, (bx, by, bw, bh) in enumerate(boxes):
                    shown = os.path.join(folder, 'shown-%d.png' % i)
                    box = '%dx%d+%d+%d' % (bw, bh, x + bx, y + by)
                    subprocess.run(['convert', shot, '-crop', box, '+repage', shown], check=True)
                    reference = os.path.join(folder, 'button-%d.png' % i)
                    compared = subprocess.run(['compare', '-metric', 'AE', shown, reference, 'null:'],
                                              stderr=subprocess.PIPE)
                    differing = int(float(compared.stderr.split()[0]))
                    self.assertEqual(differing == 0, chinese, 'button %d: %d pixels differ' % (i, differing))
                self.display.key('Escape')
                wait_until(lambda: not app.windows(), 10, 'the save dialog to close')
                app.close()


if __name__ == '__main__':
    unittest.main(verbosity=2)
