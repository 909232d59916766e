#!/usr/bin/python3
"""The window as the screen shows it: size and its hints, the buttons'
labels under each locale, and where a right click posts the menu."""
import os
import re
import subprocess
import time
import unittest

from harness import BUTTON_INSIDE, BUTTON_LEFT, BUTTON_TOP, SCROLLBAR_X, TEXT_AREA, E2ETest, wait_until

BUTTON_PICTURE = os.environ.get('BUTTON_PICTURE', '')
CHINESE = {'save': '保存文件', 'copy': '拷贝记录', 'read': '读取记录'}
ENGLISH = {'save': 'Save', 'copy': 'Copy', 'read': 'Read'}
LOCALES = [  # (locale variables, the locale line on standard output or None: not checked, labels)
    ({'LC_ALL': 'zh_CN.UTF-8'}, b"('zh_CN', 'UTF-8')", CHINESE),
    ({'LANG': 'zh_CN.UTF-8'}, b"('zh_CN', 'UTF-8')", CHINESE),
    ({'LC_ALL': 'zh_TW.UTF-8'}, b"('zh_TW', 'UTF-8')", ENGLISH),
    ({'LANG': 'zh_CN'}, b"('zh_CN', 'GB2312')", CHINESE),  # the encoding that locale uses
    ({'LC_ALL': 'en_US.ISO-8859-1'}, b"('en_US', 'ISO8859-1')", ENGLISH),
    ({}, None, ENGLISH),
]


def button_box(screenshot, window_x, window_y, left):
    """The box (x, y, width, height) of the button drawn near `left` in the
    strip below the text area, found as what differs from the background."""
    strip = '180x70+%d+%d' % (window_x + left - 20, window_y + TEXT_AREA[3] + 5)
    trimmed = subprocess.run(['convert', screenshot, '-crop', strip, '+repage', '-format', '%@', 'info:'],
                             check=True, stdout=subprocess.PIPE).stdout.decode()
    width, height, x, y = map(int, re.fullmatch(r'(\d+)x(\d+)\+(\d+)\+(\d+)', trimmed).groups())
    return left - 20 + x, TEXT_AREA[3] + 5 + y, width, height


def screenshot_when_drawn(display, app, name):
    """A screenshot once every button shows: a window is mapped before it is
    painted, and a first start that builds the font caches paints late."""
    def drawn():
        shot = display.screenshot(name)
        found = [button_box(shot, app.x, app.y, left)[:2] == (left, BUTTON_TOP) for left in BUTTON_LEFT.values()]
        return shot if all(found) else None

    return wait_until(drawn, 30, 'the window to be drawn', step=0.5)


def pixels_differing(screenshot, window_x, window_y, box, labels, env, folder, drawer=None, path=str):
    """For each label, how many pixels of the button at `box` differ from a
    button with that label drawn by Qt at the same size, on the same display
    and under the same locale. `drawer` is the command that draws them, and
    `path` gives a file's name as that command sees it."""
    x, y, width, height = box
    shown = os.path.join(folder, 'shown.png')
    subprocess.run(['convert', screenshot, '-crop', '%dx%d+%d+%d' % (width, height, window_x + x, window_y + y),
                    '+repage', shown], check=True)
    drawn = [os.path.join(folder, 'drawn%d.png' % i) for i in range(len(labels))]
    subprocess.run([*(drawer or [BUTTON_PICTURE]), str(width), str(height), *sum(zip(labels, map(path, drawn)), ())],
                   env=env, check=True, stderr=subprocess.DEVNULL)
    differing = []
    for picture in drawn:
        compared = subprocess.run(['compare', '-metric', 'AE', shown, picture, 'null:'], stderr=subprocess.PIPE)
        differing.append(int(float(compared.stderr.split()[0])))
    return differing


class WindowTest(E2ETest):

    def test_fixed_size_and_labels_under_each_locale(self):
        folder, ns = self.workdir(), self.namespace()
        for locale_env, locale_line, labels in LOCALES:
            with self.subTest(locale_env):
                app = self.start(ns, locale_env=locale_env)
                self.assertEqual((app.width, app.height), (700, 600))
                hints = self.display.size_hints(app.window)
                self.assertIn('minimum size: 700 by 600', hints)
                self.assertIn('maximum size: 700 by 600', hints)
                if locale_line is not None:
                    self.assertEqual(app.stdout().split(b'\n')[0], locale_line)

                name = '-'.join('%s=%s' % variable for variable in locale_env.items()) or 'no-locale'
                shot = screenshot_when_drawn(self.display, app, 'labels-' + name)
                for button, left in BUTTON_LEFT.items():
                    box = button_box(shot, app.x, app.y, left)
                    self.assertEqual(box[:2], (left, BUTTON_TOP), button)
                    # The other locale's label must not pass: the comparison tells them apart.
                    other = ENGLISH if labels is CHINESE else CHINESE
                    differing = pixels_differing(shot, app.x, app.y, box, (labels[button], other[button]),
                                                 app.env, folder)
                    self.assertEqual(differing[0], 0, '%s is not drawn as %r' % (button, labels[button]))
                    self.assertGreater(differing[1], 0, button)
                app.close()

    def test_right_click_posts_the_menu_on_the_text_area_only(self):
        app = self.start(self.namespace())
        app.click(200, 150)
        self.display.type('typed text')

        def post_menu():
            app.click(200, 150, button=3)
            menu = wait_until(app.windows, 5, 'the popup menu')
            self.assertEqual(len(menu), 1)
            x, y, width, height = self.display.geometry(menu[0])
            self.assertEqual((x, y), app.at(200, 150))  # its top left corner at the pointer
            return lambda item: self.display.click(x + width // 2, y + height * (2 * item + 1) // 8)

        choose = post_menu()
        self.display.screenshot('menu-posted')
        # Copy, Clear, Read and Settings… from the top, each running its command.
        self.assertEqual(self.display.clipboard_after(lambda: choose(0)), b'typed text')
        post_menu()(1)
        self.assertEqual(app.copy(), b'')
        post_menu()(2)
        self.assertEqual(app.copy(), b'Device not connected')
        post_menu()(3)
        app.focused_window('^Settings$', 'the settings dialog')
        self.display.key('Escape')
        wait_until(lambda: not app.windows('^Settings$'), 10, 'the settings dialog to close')

        nowhere = {button + ' button': (left + BUTTON_INSIDE[0], BUTTON_TOP + BUTTON_INSIDE[1])
                   for button, left in BUTTON_LEFT.items()}
        nowhere.update({'scrollbar': (SCROLLBAR_X + 10, 260), 'strip below the text area': (60, 580)})
        for place, (x, y) in nowhere.items():
            with self.subTest(place):
                app.click(x, y, button=3)
                time.sleep(0.5)
                posted = app.windows()
                if posted:
                    self.display.key('Escape')
                self.assertEqual(posted, [])
        self.display.screenshot('menu-not-posted')


if __name__ == '__main__':
    unittest.main(verbosity=2)
