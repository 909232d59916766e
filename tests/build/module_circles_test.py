#!/usr/bin/env python3
"""module_circles.py on small trees of its own: the circles it must find and
the trees it must pass."""
import io
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stdout

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import module_circles  # noqa: E402

TWO_MODULES = {'a/port.h': [], 'a/port.cpp': ['a/port.h', 'b/window.h'],
               'b/window.h': [], 'b/window_posix.cpp': ['b/window.h', 'a/port.h']}

# name: (files {path: included paths}, --known entries, the units of the
# circle that fails the check, or None when it passes)
CASES = {
    'two modules, the way back through a platform file': (TWO_MODULES, [], ['a/port', 'b/window']),
    'through a writer named after no header': (
        {'a/lanes.h': [], 'a/sheet_format.h': [],
         'a/format_csv.cpp': ['a/lanes.h', 'a/sheet_format.h', 'b/status.h'],
         'b/status.h': [], 'b/status.cpp': ['b/status.h', 'a/sheet_format.h']},
        [], ['a/sheet_format', 'b/status']),
    'downward only': (
        {'a/port.h': [], 'a/port.cpp': ['a/port.h'],
         'b/window.h': ['a/port.h'], 'b/window_win.cpp': ['b/window.h', 'a/port.h', 'a/missing.h']},
        [], None),
    'a circle inside one module': (
        {'a/one.h': [], 'a/one.cpp': ['a/two.h'], 'a/two.h': [], 'a/two.cpp': ['a/one.h'],
         'b/user.cpp': ['a/one.h']},
        [], None),
    'closed only by a known include': (TWO_MODULES, ['a/port.cpp:b/window.h'], None),
    'a known include on the other side of the same edge': (
        TWO_MODULES, ['b/window_posix.cpp:a/port.h'], None),
}


def make_tree(root, files):
    for path, includes in files.items():
        os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(root, path), 'w') as f:
            f.write('#pragma once\n' + ''.join(f'#include "{i}"\n' for i in includes) + '#include <vector>\n')


def run(root, known):
    out = io.StringIO()
    with redirect_stdout(out):
        status = module_circles.main(['module_circles.py', root] + [f'--known={k}' for k in known])
    return status, out.getvalue()


class ModuleCircles(unittest.TestCase):
    def test_cases(self):
        for name, (files, known, circle) in CASES.items():
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                make_tree(root, files)
                status, out = run(root, known)
                remaining, _ = module_circles.circles_across_modules(
                    root, {tuple(k.split(':', 1)) for k in known})
                if circle is None:
                    self.assertEqual((status, remaining), (0, []), out)
                    continue
                self.assertEqual(status, 1)
                self.assertEqual([units for units, _ in remaining], [circle], out)
                # Each edge of the circle is shown with the include that makes it.
                for a, b, where, line, path in remaining[0][1]:
                    self.assertIn(f'{a} -> {b}: {where}:{line} #include "{path}"', out)
                self.assertEqual({(a, b) for a, b, *_ in remaining[0][1]},
                                 {(circle[0], circle[1]), (circle[1], circle[0])})

    def test_known_circle_is_shown(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, TWO_MODULES)
            status, out = run(root, ['a/port.cpp:b/window.h'])
            self.assertEqual(status, 0)
            self.assertIn('a/port -> b/window: a/port.cpp:3 #include "b/window.h"  (known)', out)

    def test_known_include_gone_fails(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, TWO_MODULES)
            status, out = run(root, ['a/port.cpp:b/window.h', 'a/port.cpp:b/gone.h'])
            self.assertEqual(status, 1)
            self.assertIn('known include no longer there: a/port.cpp:b/gone.h', out)


if __name__ == '__main__':
    unittest.main()
