#!/usr/bin/python3
"""Our workbooks carry at least every kind of record that Spreadsheet::WriteExcel
writes for the same cells (its files have long opened in Excel), in the same
substream, and no record body beyond BIFF8's limit.

    xls_record_set_test.py PATH/TO/xls_from_cells
"""
import os
import subprocess
import sys
import tempfile

from cell_lists import CENTRE, MIDDLE, RIGHT, write_cell_list
from xls_records import MAX_BODY, name, records, workbook_stream

HERE = os.path.dirname(os.path.abspath(__file__))

SAMPLES = {
    'records': [(0, 0, CENTRE, MIDDLE, 'No.'), (0, 1, CENTRE, MIDDLE, 'H(m)'), (0, 2, CENTRE, MIDDLE, ' D(m)'),
                (1, 0, CENTRE, MIDDLE, 1.0), (1, 1, RIGHT, MIDDLE, 12.345), (1, 2, RIGHT, MIDDLE, 20.5),
                (3, 0, CENTRE, MIDDLE, 2.0), (3, 1, RIGHT, MIDDLE, -0.5), (3, 2, RIGHT, MIDDLE, 125.0)],
    # Enough text for the shared strings to go on in CONTINUE records.
    'long_strings': [(r, 0, CENTRE, MIDDLE, '高度%d' % r * 900) for r in range(6)],
}


def kinds(path):
    by_substream = {}
    for substream, rid, _, body in records(workbook_stream(path)):
        if len(body) > MAX_BODY:
            raise AssertionError('%s: %s body of %d bytes' % (path, name(rid), len(body)))
        by_substream.setdefault(substream, set()).add(rid)
    return by_substream


def main(xls_from_cells):
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        for sample, cells in SAMPLES.items():
            cell_list, ours, theirs = (os.path.join(tmp, sample + ext) for ext in ('.tsv', '.ours.xls', '.perl.xls'))
            write_cell_list(cell_list, 'sheet1', cells)
            subprocess.run([xls_from_cells, cell_list, ours], check=True)
            subprocess.run(['perl', os.path.join(HERE, 'writeexcel_cells.pl'), cell_list, theirs], check=True)
            mine, reference = kinds(ours), kinds(theirs)
            for substream in sorted(reference):
                missing = reference[substream] - mine.get(substream, set())
                status = 'ok' if not missing else 'MISSING ' + ' '.join(sorted(map(name, missing)))
                print('%s substream %d: %s' % (sample, substream, status))
                failures += bool(missing)
    print('%d passed, %d failed' % (2 * len(SAMPLES) - failures, failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
