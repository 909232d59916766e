#!/usr/bin/python3
"""Writes the cells Save makes of a text of records as an .xlsx with Python's
XlsxWriter or openpyxl (Debian's python3-xlsxwriter, python3-openpyxl), for
bench/save/run.sh: the same titles, numbers and alignments, synced to disk.

    xlsx_peers.py xlsxwriter|openpyxl TEXT.txt OUT.xlsx
"""
import os
import sys


def rows(path):
    with open(path, encoding='utf-8', newline='') as f:
        lines = f.read().split('\n')
    titles = lines[0].rstrip('\r').split(',')
    yield 0, titles if len(titles) == 3 else ['Number', 'Height(m)', 'Distance(m)']
    for row, line in enumerate(lines[1:], start=1):
        fields = line.split(',')
        if len(fields) == 3:
            yield row, [int(fields[0]), float(fields[1]), float(fields[2])]


def with_xlsxwriter(source, out):
    import xlsxwriter
    book = xlsxwriter.Workbook(out, {'constant_memory': True})
    sheet = book.add_worksheet('sheet1')
    style1 = book.add_format({'align': 'center', 'valign': 'vcenter'})
    style2 = book.add_format({'align': 'right', 'valign': 'vcenter'})
    for row, cells in rows(source):
        for column, value in enumerate(cells):
            sheet.write(row, column, value, style1 if row == 0 or column == 0 else style2)
    book.close()


def with_openpyxl(source, out):
    import openpyxl
    from openpyxl.styles import Alignment
    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet('sheet1')
    style1 = Alignment(horizontal='center', vertical='center')
    style2 = Alignment(horizontal='right', vertical='center')
    last = -1
    for row, cells in rows(source):
        for _ in range(row - last - 1):
            sheet.append([])
        line = []
        for column, value in enumerate(cells):
            cell = openpyxl.cell.WriteOnlyCell(sheet, value=value)
            cell.alignment = style1 if row == 0 or column == 0 else style2
            line.append(cell)
        sheet.append(line)
        last = row
    book.save(out)


if __name__ == '__main__':
    writer, source, out = sys.argv[1:4]
    {'xlsxwriter': with_xlsxwriter, 'openpyxl': with_openpyxl}[writer](source, out)
    fd = os.open(out, os.O_RDONLY)
    os.fsync(fd)
    os.close(fd)
