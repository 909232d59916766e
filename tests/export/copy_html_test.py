#!/usr/bin/python3
"""Copy's HTML table read by LibreOffice as a spreadsheet reads a paste: each
text's table, converted headless to .xlsx, holds the same cells as the .xls
that Save writes of the same text, at the same rows and columns, numbers as
numbers and titles as text.

    copy_html_test.py PATH/TO/html_from_text PATH/TO/save_from_text
"""
import os
import subprocess
import sys
import tempfile

import openpyxl
import xlrd

TEXTS = {
    'worked_example': 'No.,H(m), D(m)\n1,12.345,20.5\n\n2, -0.5 ,1.25e2\n3,4.0\n4,1.5,2.5\r\n',
    'chinese_title_crlf': ' 编号,高度（米）,距离（米）\r\n１,\u3000２.５,３\r\n5,+6.250,-0.5\r\n',
    'odd_lines': 'h,e,d\n1,2\n\n3,4,5,6\nxyz\n7,8,9\n',
    'no_title_line': 'Device not connected\n1,2,3\n',
    'numeric_titles_stay_text': '001,2.50,3e1\n4,5,6\n',
    'markup_in_titles': '<b>a</b>,&amp;,"q"\n1,0.1,1e-300\n',
    'large_numbers': 'n,h,d\n12345678901234567890,-0,123456.789012345\n',
}


def comparable(cells):
    """Calc's HTML import drops the white space at the ends of a cell's text
    (the .xls keeps it), and Calc writes 15 significant digits into an .xlsx:
    texts compare trimmed, numbers to 14 digits."""
    return {at: (kind, value.strip() if kind == 'text' else float('%.14g' % value))
            for at, (kind, value) in cells.items()}


def xls_cells(path):
    sheet = xlrd.open_workbook(path).sheet_by_index(0)
    cells = {}
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_TEXT:
                cells[(r, c)] = ('text', cell.value)
            elif cell.ctype == xlrd.XL_CELL_NUMBER:
                cells[(r, c)] = ('number', cell.value)
    return cells


def xlsx_cells(path):
    sheet = openpyxl.load_workbook(path).worksheets[0]
    cells = {}
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is None:
                continue
            kind = 'number' if isinstance(cell.value, (int, float)) else 'text'
            cells[(cell.row - 1, cell.column - 1)] = (kind, float(cell.value) if kind == 'number' else cell.value)
    return cells


def main(html_from_text, save_from_text):
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        htmls = []
        for name, text in TEXTS.items():
            source = os.path.join(tmp, name + '.txt')
            with open(source, 'w', encoding='utf-8', newline='') as f:
                f.write(text)
            subprocess.run([save_from_text, source, os.path.join(tmp, name + '.xls')], check=True,
                           stdout=subprocess.DEVNULL)
            html = os.path.join(tmp, name + '.html')
            subprocess.run([html_from_text, source, html], check=True)
            htmls.append(html)
        out = os.path.join(tmp, 'pasted')
        profile = 'file://' + os.path.join(tmp, 'lo-profile')
        # Calc's HTML import, the one a paste into Calc goes through.
        subprocess.run(['soffice', '-env:UserInstallation=' + profile, '--headless', '--norestore',
                        '--infilter=calc_HTML_WebQuery', '--convert-to', 'xlsx:Calc MS Excel 2007 XML',
                        '--outdir', out] + htmls,
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=500)
        for name in TEXTS:
            pasted_path = os.path.join(out, name + '.xlsx')
            if not os.path.exists(pasted_path):
                failures.append('%s: LibreOffice made no .xlsx' % name)
                continue
            saved = comparable(xls_cells(os.path.join(tmp, name + '.xls')))
            pasted = comparable(xlsx_cells(pasted_path))
            if saved != pasted:
                failures.append('%s:\n  .xls   %s\n  pasted %s' % (name, sorted(saved.items()), sorted(pasted.items())))
    for failure in failures:
        print(failure)
    print('%d of %d texts pasted as saved' % (len(TEXTS) - len(failures), len(TEXTS)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(*sys.argv[1:3]))
