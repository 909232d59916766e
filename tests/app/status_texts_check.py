#!/usr/bin/python3
"""The one list of the window's texts (docs/status-texts.md) against the
program and the two documents that quote it: every text the sources mark for
translation is listed under its context and every listed text is still in the
sources; the texts that stay English are the ones the window is given as
plain literals; and every text that the manual's status-line table or the
manual page's status-line section quotes is an instance of a listed text, so
neither describes a message the program no longer shows.
Usage: status_texts_check.py LUPDATE SOURCE-FOLDER LIST MANUAL MANPAGE"""
import os
import re
import sys

from lupdate_messages import updated_messages

ENGLISH = 'English in every locale'


def code_texts(lupdate, sources, ts):
    """(context, text) of every text the sources mark for translation, as
    lupdate finds them; the .ts is only the starting point, so that a text
    the sources lost shows as vanished rather than present."""
    found = set()
    for name, message in updated_messages(lupdate, sources, ts):
        if message.find('translation').get('type') not in ('vanished', 'obsolete'):
            found.add((name, message.findtext('source')))
    return found


def english_literals(sources):
    """The window's untranslated texts: the caption, the popup menu's entries
    and the text area's own text, each given as a QStringLiteral."""
    found = set()
    call = re.compile(r'\b(?:setWindowTitle|addAction|text_append)\(\s*QStringLiteral\("((?:[^"\\]|\\.)*)"\)')
    for folder, _, names in os.walk(sources):
        for name in names:
            if name.endswith(('.cpp', '.h')):
                with open(os.path.join(folder, name), encoding='utf-8') as f:
                    found.update((ENGLISH, text) for text in call.findall(f.read()))
    return found


def listed_texts(path):
    """(context, text) of every entry of the list: the code spans that open a
    bullet, before its explanation."""
    listed = set()
    context = None
    entry = re.compile(r'^- (`[^`]*`(?:, `[^`]*`)*)')
    with open(path, encoding='utf-8') as f:
        for line in f:
            heading = re.match(r'^## (?:`(\w+)`|(.+?))\s*(?:—.*)?$', line.rstrip('\n'))
            if heading:
                context = heading.group(1) or heading.group(2).strip()
                continue
            match = entry.match(line)
            if match and context:
                listed.update((context, text) for text in re.findall(r'`([^`]*)`', match.group(1)))
    return listed


def pattern(text):
    """A listed text as a pattern that its instances match: each placeholder
    stands for whatever the program puts in."""
    parts = re.split(r'%\d', text)
    return re.compile('.*'.join(re.escape(part) for part in parts) + r'\Z', re.S)


def is_glue(text):
    # "%1 — %2" and the like would pass any quote with a dash in it.
    return not re.search(r'[A-Za-z]', re.sub(r'%\d', '', text))


def manual_quotes(path):
    """The code spans in the last column of the status-line table."""
    quotes = []
    inside = False
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            if line.startswith('## '):
                inside = line.strip() == '## The status line'
                continue
            if inside and line.startswith('|') and not re.match(r'^\|[-| ]+\|$', line.strip()):
                cells = line.strip().strip('|').split(' | ')
                if cells[0].strip() == 'When':
                    continue
                quotes.extend(('%s:%d' % (path, number), q) for q in re.findall(r'`([^`]*)`', cells[-1]))
    return quotes


def roff_plain(text):
    for escape, plain in (('\\(em', '—'), ('\\(en', '–'), ('\\-', '-'), ('\\&', ''), ('\\e', '\\')):
        text = text.replace(escape, plain)
    text = re.sub(r'\\f[BIRP]', '', text)
    # The page spells the ellipsis with three full stops.
    return text.replace('...', '…')


def manpage_quotes(path):
    """In the status-line section: the bold tag of each .TP, the first
    argument of a .B or .BR line, and every text in \\(lq...\\(rq."""
    quotes = []
    inside = False
    after_tp = False
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if line.startswith('.SS ') or line.startswith('.SH '):
                inside = line == '.SS The status line'
                continue
            if not inside:
                continue
            where = '%s:%d' % (path, number)
            bold = re.match(r'^\.BR? (?:"([^"]*)"|(.*))$', line)
            if bold and (after_tp or bold.group(1) is not None):
                quotes.append((where, roff_plain(bold.group(1) if bold.group(1) is not None else bold.group(2))))
            after_tp = line == '.TP'
            for quoted in re.findall(r'\\\(lq(.*?)\\\(rq', line):
                quotes.append((where, roff_plain(quoted)))
    return quotes


def main():
    lupdate, sources, listing, manual, manpage = sys.argv[1:6]
    ts = os.path.join(sources, 'app', 'translations', 'datamanage_zh_CN.ts')
    problems = []
    in_code = code_texts(lupdate, sources, ts) | english_literals(sources)
    listed = listed_texts(listing)
    for context, text in sorted(in_code - listed):
        problems.append('%s: %s "%s" is not in the list' % (listing, context, text))
    for context, text in sorted(listed - in_code):
        problems.append('%s: %s "%s" is no longer in the sources' % (listing, context, text))
    patterns = [pattern(text) for _, text in listed if not is_glue(text)]
    quotes = manual_quotes(manual) + manpage_quotes(manpage)
    if not any(where.startswith(manual) for where, _ in quotes):
        problems.append('%s: no status-line table found' % manual)
    if not any(where.startswith(manpage) for where, _ in quotes):
        problems.append('%s: no status-line section found' % manpage)
    for where, quote in quotes:
        if not any(p.match(quote) for p in patterns):
            problems.append('%s: "%s" is no listed text' % (where, quote))
    for problem in problems:
        print(problem)
    print('%d texts listed, %d quotes checked, %d problems' % (len(listed), len(quotes), len(problems)))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
