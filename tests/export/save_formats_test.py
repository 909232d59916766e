#!/usr/bin/python3
"""Save's three formats read back by readers that share nothing with the
writers, for one table of texts:

- .xls: the same bytes as before .xlsx and CSV were added (SHA-256 of what
  that writer made of each text);
- .xlsx: its structure (a zip whose every part is well-formed XML, each part
  named by [Content_Types].xml, each relationship's target present), then
  openpyxl cell by cell (value, type, alignment, General format) and
  LibreOffice headless (converted to CSV, by value);
- .csv: its bytes (byte-order mark, CR LF after every row), Python's csv
  module (the same rows, numbers as typed in ASCII) and LibreOffice.

    save_formats_test.py PATH/TO/save_from_text
"""
import csv
import hashlib
import io
import math
import os
import posixpath
import re
import subprocess
import sys
import tempfile
import unicodedata
import zipfile
from xml.etree import ElementTree

import openpyxl

from xls_readers_test import libreoffice_csv, libreoffice_problems

DEFAULT_TITLES = ['Number', 'Height(m)', 'Distance(m)']


def texts():
    """{name: (text, SHA-256 of the .xls that Save wrote before other formats)}"""
    samples = {}
    samples['worked_example'] = ('No.,H(m), D(m)\n1,12.345,20.5\n\n2, -0.5 ,1.25e2\n3,4.0\n4,1.5,2.5\r\n',
                                '5cab1ae8116ebec8e3b55ff7f8c68295f1acf3cb6b09ef0530435e4e19f3d6bd')
    samples['chinese_title'] = (' 编号,高度（米）,距离（米）\r\n１,\u3000２.５,３\r\n5,+6.250,-0.5\r\n',
                                '8d6ca9a7559aa9676aec8fda877c2d92d09692af1a56ab427d843bf6b3677195')
    samples['crs_in_titles'] = ('a\r,"q\r"b,c\r\r\n1,2,3\n',
                                'ff06e134181ce18d5e1ea01d6f2e6745a814a3dd674befa60ef78d4caf35aced')
    samples['empty_title_line'] = ('\n1,2,3\n4,5,6\n',
                                'c5bb28f6cbf281a12d276fbccdb75f7685b973d9acd7f469bbcad625bb555812')
    samples['odd_lines'] = ('h,e,d\n1,2\n\n3,4,5,6\nxyz\n7,8,9\n',
                                '8b5b050eb0a810b6b4dffc1476fe5c7d8d6fd0b656dd3200af12d09be7a4745c')
    lines = ['编号,高度,距离']
    for row in range(1, 65536):
        lines.append('%d,%d.%03d,%de-2' % (row, row % 97, row % 1000, row * 7))
    samples['65535_records'] = ('\n'.join(lines) + '\n',
                                '2762b6240b7d031cb1aede1c869a2a00f892c16c47cbc86f5a27d50cc1427bc7')
    samples['title_32767'] = ('a,%s,c\n7,8,9' % ('测' * 32767),
                                'aeb442f51afcace2ae27e5c676f0837faaf631b586deddc0089b4763f2038e82')
    return samples


def ascii_number(field):
    """A field as the rules read it: trimmed, digits of every script as ASCII."""
    return ''.join(str(unicodedata.digit(c)) if unicodedata.category(c) == 'Nd' else c for c in field.strip())


def three_fields(line):
    fields = line.split(',')
    return fields if len(fields) == 3 else None


def expected_rows(text):
    """[(row, [title or (number as typed, value)])]: the rows the rules make,
    for texts whose every three-field record line reads."""
    lines = text.split('\n')
    first = lines[0][:-1] if lines[0].endswith('\r') else lines[0]
    rows = [(0, three_fields(first) or DEFAULT_TITLES)]
    for row, line in enumerate(lines[1:], start=1):
        fields = three_fields(line)
        if fields:
            rows.append((row, [(ascii_number(f), float(ascii_number(f))) for f in fields]))
    return rows


def same_number(a, b):
    return a == b and math.copysign(1, a) == math.copysign(1, b)


def zip_problems(path):
    """Every part well-formed XML, named in [Content_Types].xml, every
    relationship's target present."""
    problems = []
    with zipfile.ZipFile(path) as z:
        names = z.namelist()
        if z.testzip() is not None:
            problems.append('bad CRC')
        parsed = {}
        for name in names:
            try:
                parsed[name] = ElementTree.fromstring(z.read(name))
            except ElementTree.ParseError as e:
                problems.append('%s: not well-formed: %s' % (name, e))
        types = parsed.get('[Content_Types].xml')
        if types is None:
            return problems + ['no [Content_Types].xml']
        ns = '{http://schemas.openxmlformats.org/package/2006/content-types}'
        defaults = {d.get('Extension').lower() for d in types.iter(ns + 'Default')}
        overrides = {o.get('PartName') for o in types.iter(ns + 'Override')}
        for name in names:
            if name == '[Content_Types].xml' or name.endswith('/'):
                continue
            if '/' + name not in overrides and name.rsplit('.', 1)[-1].lower() not in defaults:
                problems.append('%s: no content type' % name)
        problems += ['%s: listed but missing' % o for o in sorted(overrides) if o[1:] not in names]
        rel_ns = '{http://schemas.openxmlformats.org/package/2006/relationships}'
        for name in names:
            if not name.endswith('.rels') or name not in parsed:
                continue
            base = posixpath.dirname(posixpath.dirname(name))
            for rel in parsed[name].iter(rel_ns + 'Relationship'):
                if rel.get('TargetMode') == 'External':
                    continue
                target = rel.get('Target')
                full = target[1:] if target.startswith('/') else posixpath.normpath(posixpath.join(base, target))
                if full not in names:
                    problems.append('%s: target %s missing' % (name, target))
    return problems


def openpyxl_problems(path, rows):
    problems = []
    book = openpyxl.load_workbook(path)
    if book.sheetnames != ['sheet1']:
        problems.append('sheets %r' % book.sheetnames)
    sheet = book.worksheets[0]
    expected = {}
    for row, cells in rows:
        for column, cell in enumerate(cells):
            is_title = row == 0
            expected[(row, column)] = (cell if is_title else cell[1], 'center' if is_title or column == 0 else 'right')
    seen = set()
    for line in sheet.iter_rows():
        for cell in line:
            if cell.value is None:
                continue
            at = (cell.row - 1, cell.column - 1)
            seen.add(at)
            if at not in expected:
                problems.append('unexpected cell %d,%d' % at)
                continue
            value, horizontal = expected[at]
            if isinstance(value, str):
                # openpyxl leaves the format's _xHHHH_ escape of a control
                # character (a CR is _x000D_) as it stands; Excel reads the CR.
                shown = re.sub(r'_x([0-9A-Fa-f]{4})_', lambda m: chr(int(m.group(1), 16)), str(cell.value))
                if cell.data_type != 's' or shown != value:
                    problems.append('cell %d,%d: %r, not text %r' % (*at, str(cell.value)[:50], value[:50]))
            elif cell.data_type != 'n' or not same_number(float(cell.value), value):
                problems.append('cell %d,%d: %r, not number %r' % (*at, cell.value, value))
            if (cell.alignment.horizontal, cell.alignment.vertical) != (horizontal, 'center'):
                problems.append('cell %d,%d aligned %s,%s' % (*at, cell.alignment.horizontal, cell.alignment.vertical))
            if cell.number_format != 'General':
                problems.append('cell %d,%d format %r' % (*at, cell.number_format))
    problems += ['missing cell %d,%d' % at for at in sorted(set(expected) - seen)]
    return problems


def csv_problems(path, rows):
    with open(path, 'rb') as f:
        data = f.read()
    problems = []
    if not data.startswith(b'\xef\xbb\xbf'):
        problems.append('no byte-order mark')
    if not data.endswith(b'\r\n') or data.replace(b'\r\n', b'').count(b'\n'):
        problems.append('not CR LF line ends')
    read = list(csv.reader(io.StringIO(data.decode('utf-8-sig'), newline='')))
    want = [cells if row == 0 else [typed for typed, _ in cells] for row, cells in rows]
    if read != want:
        problems.append('rows differ, first at %d' % next((i for i, (a, b) in enumerate(zip(read, want)) if a != b),
                                                            min(len(read), len(want))))
    # Quoted exactly where RFC 4180 needs it, as Python's minimal quoting does.
    minimal = io.StringIO(newline='')
    csv.writer(minimal, lineterminator='\r\n').writerows(want)
    if data != b'\xef\xbb\xbf' + minimal.getvalue().encode('utf-8'):
        problems.append('quoted other than RFC 4180 needs')
    return problems


def positional(rows, compact):
    """{(row, column): (h, v, value)} as libreoffice_problems takes them; a
    CSV has no empty rows."""
    cells = {}
    for index, (row, values) in enumerate(rows):
        for column, cell in enumerate(values):
            cells[(index if compact else row, column)] = (0, 0, cell if row == 0 else cell[1])
    return cells


def libreoffice_runs(paths, tmp, infilter):
    """libreoffice_csv with an import filter for CSV input."""
    if not infilter:
        return libreoffice_csv(paths, tmp)
    out = os.path.join(tmp, 'csv-from-csv')
    profile = 'file://' + os.path.join(tmp, 'lo-profile')
    subprocess.run(['soffice', '-env:UserInstallation=' + profile, '--headless', '--norestore',
                    # Values, not as shown: an imported 1001e-2 shows as 1.00E+01.
                    '--infilter=' + infilter,
                    '--convert-to', 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false',
                    '--outdir', out] + paths,
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=500)
    result = {}
    for path in paths:
        name = os.path.join(out, os.path.basename(path))
        if os.path.exists(name):
            with open(name, encoding='utf-8', newline='') as f:
                result[path] = list(csv.reader(f))
    return result


def main(save_from_text, golden=None):
    failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        saved = {}
        for name, (text, xls_sha256) in texts().items():
            source = os.path.join(tmp, name + '.txt')
            with open(source, 'w', encoding='utf-8', newline='') as f:
                f.write(text)
            for suffix in ('xls', 'xlsx', 'csv'):
                path = os.path.join(tmp, '%s.%s' % (name, suffix))
                subprocess.run([save_from_text, source, path], check=True, stdout=subprocess.DEVNULL)
                saved[(name, suffix)] = path
        lo_xlsx = libreoffice_runs([p for (_, s), p in saved.items() if s == 'xlsx'], tmp, None)
        lo_csv = libreoffice_runs([p for (_, s), p in saved.items() if s == 'csv'], tmp, 'CSV:44,34,76,1')

        for name, (text, xls_sha256) in texts().items():
            rows = expected_rows(text)
            with open(saved[(name, 'xls')], 'rb') as f:
                digest = hashlib.sha256(f.read()).hexdigest()
            checks = [('xls bytes', [] if digest == xls_sha256 else ['SHA-256 %s' % digest])]
            xlsx, csv_path = saved[(name, 'xlsx')], saved[(name, 'csv')]
            checks.append(('xlsx zip', zip_problems(xlsx)))
            checks.append(('xlsx openpyxl', openpyxl_problems(xlsx, rows)))
            # LibreOffice keeps a CR of a title in an .xlsx, but makes it LF in an .xls.
            lo_xlsx_rows = [[c.replace('\r', '\n') for c in row] for row in lo_xlsx.get(xlsx, [])]
            checks.append(('xlsx LibreOffice', libreoffice_problems(lo_xlsx_rows, positional(rows, False))
                           if xlsx in lo_xlsx else ['no CSV written']))
            checks.append(('csv bytes+csv', csv_problems(csv_path, rows)))
            checks.append(('csv LibreOffice', libreoffice_problems(lo_csv[csv_path], positional(rows, True))
                           if csv_path in lo_csv else ['no CSV written']))
            for check, problems in checks:
                print('%-17s %-17s %s' % (name, check, 'ok' if not problems else 'FAILED'))
                for p in problems[:10]:
                    print('    ' + p)
                failed += bool(problems)
    print('%d failed' % failed)
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
