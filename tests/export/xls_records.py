#!/usr/bin/python3
"""Test tool: the BIFF records of an .xls file, read through xlrd's own
compound-file reader so that nothing of the writer under test is involved.

    xls_records.py FILE.xls     prints one line a record: substream, id, size
"""
import os
import struct
import sys

from xlrd import compdoc

NAMES = {
    0x000A: 'EOF', 0x0014: 'HEADER', 0x0015: 'FOOTER', 0x001D: 'SELECTION', 0x0022: 'DATEMODE',
    0x0026: 'LEFTMARGIN', 0x0027: 'RIGHTMARGIN', 0x0028: 'TOPMARGIN', 0x0029: 'BOTTOMMARGIN',
    0x002A: 'PRINTHEADERS', 0x002B: 'PRINTGRIDLINES', 0x0031: 'FONT', 0x003C: 'CONTINUE',
    0x003D: 'WINDOW1', 0x0042: 'CODEPAGE', 0x0055: 'DEFCOLWIDTH', 0x0080: 'GUTS', 0x0081: 'WSBOOL',
    0x0082: 'GRIDSET', 0x0083: 'HCENTER', 0x0084: 'VCENTER', 0x0085: 'BOUNDSHEET', 0x008C: 'COUNTRY',
    0x008D: 'HIDEOBJ', 0x0092: 'PALETTE', 0x00A1: 'SETUP', 0x00E0: 'XF', 0x00FC: 'SST',
    0x00FD: 'LABELSST', 0x00FF: 'EXTSST', 0x0200: 'DIMENSIONS', 0x0203: 'NUMBER',
    0x0225: 'DEFAULTROWHEIGHT', 0x023E: 'WINDOW2', 0x0293: 'STYLE', 0x0809: 'BOF',
}

MAX_BODY = 8224


def workbook_stream(path):
    with open(path, 'rb') as f, open(os.devnull, 'w') as quiet:
        return bytes(compdoc.CompDoc(f.read(), logfile=quiet).get_named_stream('Workbook'))


def records(stream):
    """[(substream, id, position, body)] up to the EOF that closes the last
    substream; substreams are counted from 0 (the globals) by their BOF."""
    out, pos, substream, depth = [], 0, -1, 0
    while pos + 4 <= len(stream):
        rid, size = struct.unpack_from('<HH', stream, pos)
        if rid == 0x0809:
            substream += 1
            depth += 1
        out.append((substream, rid, pos, stream[pos + 4:pos + 4 + size]))
        pos += 4 + size
        if rid == 0x000A:
            depth -= 1
            if depth == 0 and not any(stream[pos:]):
                break
    return out


def name(rid):
    return NAMES.get(rid, '0x%04X' % rid)


if __name__ == '__main__':
    for substream, rid, pos, body in records(workbook_stream(sys.argv[1])):
        print(substream, name(rid), len(body))
