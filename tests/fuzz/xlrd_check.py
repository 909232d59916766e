#!/usr/bin/python3
"""Opens each workbook that a fuzz target left in a folder (FUZZ_DUMP_DIR)
with python3-xlrd and compares its cells with the <n>.json next to it.

Usage: xlrd_check.py FOLDER
Texts holding a lone surrogate are left out: the file stores them as they
are, but Python's UTF-16 decoder, and so xlrd, refuses them."""
import glob
import json
import os
import sys

import xlrd


def has_lone_surrogate(text):
    return any(0xD800 <= ord(c) <= 0xDFFF for c in text)


def check(xls_path):
    with open(xls_path[:-4] + ".json", encoding="ascii") as f:
        expected = json.load(f)
    if has_lone_surrogate(expected["sheet"]) or any(
            kind == "text" and has_lone_surrogate(value) for _, _, kind, value, _, _ in expected["cells"]):
        return "skipped"
    # Ragged rows: a cell at IV65536 would otherwise make 16 million to look at.
    book = xlrd.open_workbook(xls_path, formatting_info=True, ragged_rows=True)
    if book.nsheets != 1 or book.sheet_names() != [expected["sheet"]]:
        return f"sheets {book.sheet_names()!r}"
    sheet = book.sheet_by_index(0)
    found = []
    for row in range(sheet.nrows):
        for col in range(sheet.row_len(row)):
            cell = sheet.cell(row, col)
            if cell.ctype == xlrd.XL_CELL_EMPTY:
                continue
            xf = book.xf_list[cell.xf_index]
            kind = {xlrd.XL_CELL_TEXT: "text", xlrd.XL_CELL_NUMBER: "number"}.get(cell.ctype, str(cell.ctype))
            found.append([row, col, kind, cell.value, xf.alignment.hor_align, xf.alignment.vert_align])
    want = [[r, c, k, v, h, va] for r, c, k, v, h, va in expected["cells"]]
    if found != want:
        for got, exp in zip(found + [None] * len(want), want + [None] * len(found)):
            if got != exp:
                return f"cell {got!r} instead of {exp!r}"
    return "ok"


def main():
    paths = sorted(glob.glob(os.path.join(sys.argv[1], "*.xls")))
    tally = {}
    failed = False
    for path in paths:
        try:
            outcome = check(path)
        except Exception as e:  # xlrd refusing the file is a failure like any other
            outcome = f"{type(e).__name__}: {e}"
        if outcome not in ("ok", "skipped"):
            print(f"{path}: {outcome}")
            failed = True
            outcome = "failed"
        tally[outcome] = tally.get(outcome, 0) + 1
    print(f"xlrd: {len(paths)} workbooks: " + ", ".join(f"{n} {k}" for k, n in sorted(tally.items())))
    return 1 if failed or not paths else 0


if __name__ == "__main__":
    sys.exit(main())
