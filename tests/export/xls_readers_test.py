#!/usr/bin/python3
"""The workbooks are read back by readers that share nothing with the writer:
xlrd (with formatting_info: sheet name, every cell's type and value, the
alignments and the General format) and LibreOffice headless (converted to CSV
in one run for all files, compared by value).

    xls_readers_test.py PATH/TO/xls_from_cells PATH/TO/save_from_text

Workbooks come from two places: cell lists written by the writer directly
(xls_from_cells), and texts saved as the Save command saves them
(save_from_text), whose expected cells follow from the text by the rules.
"""
import csv
import glob
import math
import os
import subprocess
import sys
import tempfile

import xlrd

from cell_lists import BOTTOM, CENTRE, GENERAL, LEFT, MIDDLE, RIGHT, TOP, final_cells, write_cell_list
from xls_records import records, workbook_stream

S1, S2 = (CENTRE, MIDDLE), (RIGHT, MIDDLE)


def cells_samples():
    """{name: (sheet name, [(row, column, h, v, value)])}"""
    samples = {}
    alignments = [(0, 0, CENTRE, MIDDLE, 'Number'), (0, 0, CENTRE, MIDDLE, 'No.')]  # rewritten
    alignments += [(0, 1, CENTRE, MIDDLE, 9.0), (0, 1, RIGHT, BOTTOM, 'text over a number')]
    alignments += [(0, 2, LEFT, TOP, 'number over a text'), (0, 2, LEFT, TOP, 2.5)]
    alignments += [(1 + h, v, h, v, 'h%d v%d' % (h, v)) for h in (GENERAL, LEFT, CENTRE, RIGHT)
                   for v in (TOP, MIDDLE, BOTTOM)]
    samples['alignments'] = ('sheet1', alignments)

    numbers = [0.0, -0.0, 1.0, -1.0, 12.345, 0.1, 1e20, 123456789.125, 9007199254740992.0,
               1.7976931348623157e308, 5e-324, -2.5e-300]
    samples['numbers'] = ('数据', [(r, 0, *S2, x) for r, x in enumerate(numbers)])

    # Shared strings long and many enough for CONTINUE records at every kind
    # of boundary, surrogate pairs included, and more buckets than EXTSST's minimum.
    pieces = ['a', '距', '😀', 'Ab ', '高度米']
    strings = []
    for i in range(2400):
        piece = pieces[i % len(pieces)]
        strings.append('%d:' % i + piece * ((i * 37) % 997 // len(piece) + 1))
    samples['sst_continue'] = ('sheet1', [(i // 3, i % 3, *S1, s) for i, s in enumerate(strings)])

    longest = [('距' * 32767), ('x' * 32767), ('é' * 16383 + '😀' * 8192)]
    samples['longest_texts'] = ('sheet1', [(0, c, *S1, t) for c, t in enumerate(longest)] + [(1, 0, *S1, 1.0)])

    samples['small_stream'] = ('sheet1', [(0, 0, *S1, 'only')])
    samples['no_cells'] = ('sheet1', [])

    # Past the 109 FAT sectors that the compound file header lists itself.
    samples['over_7_mb'] = ('sheet1', [(r, 0, *S1, '%03d' % r + '量' * 32764) for r in range(120)])
    return samples


def save_samples():
    """{name: (text, {(row, column): (h, v, value)})}"""
    samples = {}
    text = 'No.,H(m), D(m)\n1,12.345,20.5\n\n2, -0.5 ,1.25e2\n3,4.0\n4,1.5,2.5\r\n'
    samples['worked_example'] = (text, {
        (0, 0): (*S1, 'No.'), (0, 1): (*S1, 'H(m)'), (0, 2): (*S1, ' D(m)'),
        (1, 0): (*S1, 1.0), (1, 1): (*S2, 12.345), (1, 2): (*S2, 20.5),
        (3, 0): (*S1, 2.0), (3, 1): (*S2, -0.5), (3, 2): (*S2, 125.0),
        (5, 0): (*S1, 4.0), (5, 1): (*S2, 1.5), (5, 2): (*S2, 2.5)})

    text = ' 编号,高度（米）,距离（米）\r\n１,\u3000２.５,３\r\n'
    samples['chinese_title'] = (text, {
        (0, 0): (*S1, ' 编号'), (0, 1): (*S1, '高度（米）'), (0, 2): (*S1, '距离（米）'),
        (1, 0): (*S1, 1.0), (1, 1): (*S2, 2.5), (1, 2): (*S2, 3.0)})

    lines, expected = ['编号,高度,距离'], {(0, 0): (*S1, '编号'), (0, 1): (*S1, '高度'), (0, 2): (*S1, '距离')}
    for row in range(1, 65536):
        fields = ['%d' % row, '%d.%03d' % (row % 97, row % 1000), '%de-2' % (row * 7)]
        lines.append(','.join(fields))
        expected[(row, 0)] = (*S1, float(int(fields[0])))
        expected[(row, 1)] = (*S2, float(fields[1]))
        expected[(row, 2)] = (*S2, float(fields[2]))
    samples['65535_records'] = ('\n'.join(lines) + '\n', expected)

    title = '测' * 32767
    samples['title_32767'] = ('a,%s,c\n7,8,9' % title, {
        (0, 0): (*S1, 'a'), (0, 1): (*S1, title), (0, 2): (*S1, 'c'),
        (1, 0): (*S1, 7.0), (1, 1): (*S2, 8.0), (1, 2): (*S2, 9.0)})
    return samples


def same_number(a, b):
    return a == b and math.copysign(1, a) == math.copysign(1, b)


def xlrd_problems(path, sheet_name, expected):
    try:
        with open(os.devnull, 'w') as quiet:
            book = xlrd.open_workbook(path, formatting_info=True, logfile=quiet)
        return xlrd_cell_problems(book, sheet_name, expected)
    except Exception as e:  # a damaged file is one failed check, not the end of the run
        return ['unreadable: %s: %s' % (type(e).__name__, e)]


def xlrd_cell_problems(book, sheet_name, expected):
    problems = []
    if book.sheet_names() != [sheet_name]:
        problems.append('sheets %r' % book.sheet_names())
    sheet = book.sheet_by_index(0)
    seen = set()
    for row in range(sheet.nrows):
        for col in range(sheet.ncols):
            cell = sheet.cell(row, col)
            if cell.ctype == xlrd.XL_CELL_EMPTY:
                continue
            seen.add((row, col))
            if (row, col) not in expected:
                problems.append('unexpected cell %d,%d' % (row, col))
                continue
            h, v, value = expected[(row, col)]
            if isinstance(value, str):
                if cell.ctype != xlrd.XL_CELL_TEXT or cell.value != value:
                    problems.append('cell %d,%d: %r, not text %r' % (row, col, cell.value[:50], value[:50]))
            elif cell.ctype != xlrd.XL_CELL_NUMBER or not same_number(cell.value, value):
                problems.append('cell %d,%d: %r, not number %r' % (row, col, cell.value, value))
            xf = book.xf_list[cell.xf_index]
            if (xf.alignment.hor_align, xf.alignment.vert_align) != (h, v):
                problems.append('cell %d,%d aligned %d,%d' % (row, col, xf.alignment.hor_align,
                                                              xf.alignment.vert_align))
            if book.format_map[xf.format_key].format_str != 'General':
                problems.append('cell %d,%d format %r' % (row, col, book.format_map[xf.format_key].format_str))
    problems += ['missing cell %d,%d' % rc for rc in sorted(set(expected) - seen)]
    return problems


def libreoffice_csv(paths, tmp):
    """Converts every file in one LibreOffice run; returns {path: rows}."""
    out = os.path.join(tmp, 'csv')
    profile = 'file://' + os.path.join(tmp, 'lo-profile')
    subprocess.run(['soffice', '-env:UserInstallation=' + profile, '--headless', '--norestore',
                    '--convert-to', 'csv:Text - txt - csv (StarCalc):44,34,76', '--outdir', out] + paths,
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=500)
    result = {}
    for path in paths:
        name = os.path.join(out, os.path.splitext(os.path.basename(path))[0] + '.csv')
        if os.path.exists(name):
            with open(name, encoding='utf-8', newline='') as f:
                result[path] = list(csv.reader(f))
    return result


def libreoffice_problems(rows, expected):
    problems = []
    for r, row in enumerate(rows):
        for c, shown in enumerate(row):
            if (r, c) not in expected:
                if shown:
                    problems.append('unexpected %d,%d: %r' % (r, c, shown[:50]))
                continue
            value = expected[(r, c)][2]
            if isinstance(value, str):
                # LibreOffice turns a CR inside a cell into LF when it loads the file.
                if shown != value.replace('\r', '\n'):
                    problems.append('%d,%d: %r, not %r' % (r, c, shown[:50], value[:50]))
            else:
                try:
                    ok = math.isclose(float(shown), value, rel_tol=1e-13, abs_tol=1e-320)
                except ValueError:
                    ok = False
                if not ok:
                    problems.append('%d,%d: %r, not %r' % (r, c, shown, value))
    present = {(r, c) for r, row in enumerate(rows) for c in range(len(row))}
    problems += ['missing %d,%d' % rc for rc in sorted(set(expected) - present)]
    return problems


def main(xls_from_cells, save_from_text):
    checks = []  # (sample name, path, sheet name, expected)
    with tempfile.TemporaryDirectory() as tmp:
        for name, (sheet_name, cells) in cells_samples().items():
            cell_list, path = os.path.join(tmp, name + '.tsv'), os.path.join(tmp, name + '.xls')
            write_cell_list(cell_list, sheet_name, cells)
            subprocess.run([xls_from_cells, cell_list, path], check=True)
            checks.append((name, path, sheet_name, final_cells(cells)))
        for name, (text, expected) in save_samples().items():
            source, path = os.path.join(tmp, name + '.txt'), os.path.join(tmp, name + '.xls')
            with open(source, 'w', encoding='utf-8', newline='') as f:
                f.write(text)
            subprocess.run([save_from_text, source, path], check=True, stdout=subprocess.DEVNULL)
            checks.append((name, path, 'sheet1', expected))

        # The samples are what their names say: a stream whose records end
        # before the mini-stream cutoff, a file past the header's FAT list.
        paths = {name: path for name, path, _, _ in checks}
        small = workbook_stream(paths['small_stream'])
        _, _, last_eof, _ = records(small)[-1]
        assert last_eof + 4 < 4096 <= len(small), (last_eof, len(small))
        assert os.path.getsize(paths['over_7_mb']) > 512 + 109 * 128 * 512

        passed = failed = 0
        csvs = libreoffice_csv([path for _, path, _, _ in checks], tmp)
        for name, path, sheet_name, expected in checks:
            for reader, problems in (('xlrd', xlrd_problems(path, sheet_name, expected)),
                                     ('LibreOffice', libreoffice_problems(csvs[path], expected)
                                      if path in csvs else ['no CSV written'])):
                print('%-14s %-12s %s' % (name, reader, 'ok' if not problems else 'FAILED'))
                for p in problems[:10]:
                    print('    ' + p)
                passed += not problems
                failed += bool(problems)
    print('%d passed, %d failed' % (passed, failed))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main(*sys.argv[1:3]))
