"""Cell lists for xls_from_cells and writeexcel_cells.pl (see their headers)."""

GENERAL, LEFT, CENTRE, RIGHT = 0, 1, 2, 3
TOP, MIDDLE, BOTTOM = 0, 1, 2


def escape(text):
    return (text.replace('\\', '\\\\').replace('\t', '\\t').replace('\n', '\\n').replace('\r', '\\r'))


def write_cell_list(path, sheet_name, cells):
    """cells: [(row, column, h, v, value)], value a str (text cell) or float."""
    with open(path, 'w', encoding='utf-8', newline='') as f:
        f.write(escape(sheet_name) + '\n')
        for row, col, h, v, value in cells:
            kind, shown = ('t', escape(value)) if isinstance(value, str) else ('n', repr(float(value)))
            f.write('%d\t%d\t%d\t%d\t%s\t%s\n' % (row, col, h, v, kind, shown))


def final_cells(cells):
    """{(row, column): (h, v, value)}: the last write to each cell."""
    return {(r, c): (h, v, value) for r, c, h, v, value in cells}
