#!/usr/bin/python3
"""The Chinese translation against the sources: every text that the program
marks for translation has its translation, no translation is left over for a
text that is gone, and each keeps the placeholders (%1, %2, ...) of its text,
so that no count, name or reason drops out of a message.
Usage: translations_check.py LUPDATE SOURCE-FOLDER TS-FILE"""
import re
import sys

from lupdate_messages import updated_messages


def main():
    lupdate, sources, ts = sys.argv[1:4]
    problems = []
    for name, message in updated_messages(lupdate, sources, ts):
        source = message.findtext('source')
        translation = message.find('translation')
        kind = translation.get('type')
        if kind == 'unfinished':
            problems.append('%s: "%s" has no translation' % (name, source))
        elif kind in ('vanished', 'obsolete'):
            problems.append('%s: "%s" is no longer in the sources' % (name, source))
        elif sorted(re.findall(r'%\d', source)) != sorted(re.findall(r'%\d', translation.text or '')):
            problems.append('%s: "%s" and "%s" differ in placeholders' % (name, source, translation.text))
    for problem in problems:
        print(problem)
    print('%d problems' % len(problems))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
