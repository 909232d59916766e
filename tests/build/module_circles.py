#!/usr/bin/env python3
"""Finds circles of includes that run across modules.

    module_circles.py SRC-FOLDER [--known FILE:INCLUDED]...

Each folder under SRC-FOLDER is a module, and the build lets a module
include only its own headers and those of the modules below it. That alone
does not stop two modules from each reaching the other through a header
that one of them is allowed to see (a temporary extra include, a unit left
in the wrong folder): this check looks at what the files include, whatever
the build allows.

A unit is a header and the sources that implement it:
- every header `m/foo.h` is a unit of its own (`m/foo`);
- a source belongs to the header of its own folder whose base name is the
  longest one that starts its name followed by `.` or `_`: `foo.cpp`,
  `foo_posix.cpp`, `foo_win.cpp`, `foo_linux.cpp`,
  `foo_libserialport.cpp`, `gb2312_cells.cpp` (of `gb2312.h`); with both
  `save.h` and `save_workbook.h`, `save_workbook.cpp` is the latter's;
- a source that no header's name starts (one file per system, or one
  writer, implementing a header of another name: `default_locale_posix.cpp`
  of `locale_labels.h`, `format_csv.cpp` of `sheet_format.h`) belongs to
  each header of its folder that it includes and that shares a word
  (between `_`) with its own name (`xls_cells.cpp` of `xls_writer.h`);
  failing that, to the first header of its folder that it includes, as a
  source includes the header it implements first (`receive_loop.cpp` of
  `reception.h`); failing that, it is a unit of its own, which nothing
  includes and so closes no circle.

Unit A depends on unit B when a file of A includes B's header as
`"module/name.h"`; includes of files that are not under SRC-FOLDER (system
headers, generated ones) are no units.

Every strongly connected component of that graph that holds units of more
than one module is printed with its units and, for each edge inside it, the
include that makes it; the check fails when there is one. A circle within
one module is the module's own affair and is not reported.

`--known reception/receive_loop.cpp:app/download.h` names an include that
is known to close a circle and is on its way out: the circles it closes are
printed, but only the others fail the check, and so does a known include
that is no longer there (its entry is then to go too).
"""
import argparse
import os
import re
import sys
from collections import defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
HEADER_SUFFIXES = ('.h',)
SOURCE_SUFFIXES = ('.cpp', '.c')


def files_by_module(src):
    """{module: [file names]} for the folders directly under src."""
    modules = {}
    for module in sorted(os.listdir(src)):
        folder = os.path.join(src, module)
        if os.path.isdir(folder):
            modules[module] = sorted(f for f in os.listdir(folder)
                                     if f.endswith(HEADER_SUFFIXES + SOURCE_SUFFIXES))
    return modules


def includes_of(path):
    """[(line number, included path)] of the quoted includes in a file."""
    found = []
    with open(path, encoding='utf-8', errors='replace') as text:
        for number, line in enumerate(text, 1):
            match = INCLUDE.match(line)
            if match:
                found.append((number, match.group(1)))
    return found


def base_name(name):
    return name.rsplit('.', 1)[0]


def units_of_source(module, name, headers, includes):
    """The units a source file of `module` belongs to (see the docstring)."""
    stem = base_name(name)
    starting = [h for h in headers if stem == h or stem.startswith(h + '_')]
    if starting:
        return [module + '/' + max(starting, key=len)]
    words = set(stem.split('_'))
    included = [base_name(os.path.basename(path)) for _, path in includes
                if path.startswith(module + '/') and path.endswith(HEADER_SUFFIXES)]
    sharing = [h for h in included if h in headers and words & set(h.split('_'))]
    if sharing:
        return [module + '/' + h for h in sorted(set(sharing))]
    if included and included[0] in headers:
        return [module + '/' + included[0]]
    return [module + '/' + name]


def unit_graph(src, leaving_out=frozenset()):
    """({unit: {unit: [(file, line, included path)]}}, set of units, the
    (file, included path) of `leaving_out` that were seen)."""
    edges = defaultdict(lambda: defaultdict(list))
    units = set()
    left_out = set()
    for module, names in files_by_module(src).items():
        headers = {base_name(n) for n in names if n.endswith(HEADER_SUFFIXES)}
        for name in names:
            relative = module + '/' + name
            includes = includes_of(os.path.join(src, relative))
            if name.endswith(HEADER_SUFFIXES):
                owners = [module + '/' + base_name(name)]
            else:
                owners = units_of_source(module, name, headers, includes)
            units.update(owners)
            for number, path in includes:
                if not path.endswith(HEADER_SUFFIXES) or not os.path.isfile(os.path.join(src, path)):
                    continue
                if (relative, path) in leaving_out:
                    left_out.add((relative, path))
                    continue
                target = base_name(path)
                for owner in owners:
                    if target != owner:
                        edges[owner][target].append((relative, number, path))
    for targets in list(edges.values()):
        units.update(targets)
    return edges, units, left_out


def strong_components(edges, units):
    """Tarjan's algorithm without recursion: the components, each sorted."""
    index, low, on_stack, stack, components = {}, {}, set(), [], []
    counter = 0
    for start in sorted(units):
        if start in index:
            continue
        work = [(start, iter(sorted(edges.get(start, {}))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            unit, successors = work[-1]
            advanced = False
            for successor in successors:
                if successor not in index:
                    index[successor] = low[successor] = counter
                    counter += 1
                    stack.append(successor)
                    on_stack.add(successor)
                    work.append((successor, iter(sorted(edges.get(successor, {})))))
                    advanced = True
                    break
                if successor in on_stack:
                    low[unit] = min(low[unit], index[successor])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[unit])
            if low[unit] == index[unit]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == unit:
                        break
                components.append(sorted(component))
    return components


def module_of(unit):
    return unit.split('/', 1)[0]


def circles_across_modules(src, leaving_out=frozenset()):
    """[(units, [(from, to, file, line, included path)])], one per component,
    and the includes of `leaving_out` that are there."""
    edges, units, left_out = unit_graph(src, leaving_out)
    found = []
    for component in strong_components(edges, units):
        if len({module_of(u) for u in component}) < 2:
            continue
        members = set(component)
        inside = [(a, b, *where) for a in component for b in sorted(edges.get(a, {}))
                  if b in members for where in edges[a][b]]
        found.append((component, inside))
    return found, left_out


def way_back(edges, members, start, goal):
    """The shortest chain of units from start to goal inside the component."""
    before = {start: None}
    queue = [start]
    for unit in queue:
        if unit == goal:
            break
        for successor in sorted(edges.get(unit, {})):
            if successor in members and successor not in before:
                before[successor] = unit
                queue.append(successor)
    chain = [goal]
    while chain[-1] != start:
        chain.append(before[chain[-1]])
    return chain[::-1]


def report(circles, out, known=frozenset()):
    """Each component's units, and each include in it that crosses modules
    with the way back from the unit it reaches (every step an include)."""
    for number, (component, inside) in enumerate(circles, 1):
        modules = sorted({module_of(u) for u in component})
        print(f'circle {number}: {len(component)} units across {", ".join(modules)}', file=out)
        for unit in component:
            print(f'  {unit}', file=out)
        edges = defaultdict(dict)
        for a, b, where, line, path in inside:
            edges[a].setdefault(b, (where, line, path))
        members = set(component)
        print('  includes across modules, each with the way back:', file=out)
        for a, b, where, line, path in inside:
            if module_of(a) == module_of(b):
                continue
            mark = '  (known)' if (where, path) in known else ''
            print(f'    {a} -> {b}: {where}:{line} #include "{path}"{mark}', file=out)
            chain = way_back(edges, members, b, a)
            steps = ', '.join(f'{edges[x][y][0]}:{edges[x][y][1]}' for x, y in zip(chain, chain[1:]))
            print(f'      back: {" -> ".join(chain)} ({steps})', file=out)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('src')
    parser.add_argument('--known', action='append', default=[], metavar='FILE:INCLUDED')
    options = parser.parse_args(argv[1:])
    known = {tuple(entry.split(':', 1)) for entry in options.known}
    everything, _ = circles_across_modules(options.src)
    remaining, present = circles_across_modules(options.src, known)
    status = 0
    if remaining:
        report(remaining, sys.stdout)
        status = 1
    elif everything:
        print('known circles, closed only by the known includes:')
        report(everything, sys.stdout, known)
    else:
        print('no circle across modules')
    for where, path in sorted(known - present):
        print(f'known include no longer there: {where}:{path}')
        status = 1
    return status


if __name__ == '__main__':
    sys.exit(main(sys.argv))
