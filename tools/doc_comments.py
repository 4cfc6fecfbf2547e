#!/usr/bin/env python3
"""Turns the contract comments of public headers into Doxygen comments, in place.

Mechanical and idempotent, so it can be run again over headers merged later:
  python3 tools/doc_comments.py $(git ls-files 'feed/*.h' | grep -v '_p\.h$')
- a line holding only a `//` comment, after the header's `#pragma once`, becomes `///`
  (the file's own opening comment stays `//`: it describes the file, not a declaration);
- a `//` comment after a declaration on the same line (one ending in `;` or `,`) becomes
  `///<`, which documents that declaration;
- `///` comments, comments in `#` lines and `// namespace` closers are left alone.
"""
import re
import sys

WHOLE = re.compile(r'^(\s*)//(?!/)(.*)$')
TRAILING = re.compile(r'^(.*[;,])(\s+)//(?!/)(.*)$')


def convert(text):
    out = []
    seen_pragma = False
    for line in text.split('\n'):
        if line.startswith('#pragma once'):
            seen_pragma = True
        elif seen_pragma and not line.lstrip().startswith('#'):
            m = WHOLE.match(line)
            if m:
                line = f'{m.group(1)}///{m.group(2)}'
            else:
                m = TRAILING.match(line)
                if m:
                    line = f'{m.group(1)}{m.group(2)}///<{m.group(3)}'
        out.append(line)
    return '\n'.join(out)


for path in sys.argv[1:]:
    with open(path, encoding='utf-8') as f:
        text = f.read()
    converted = convert(text)
    if converted != text:
        with open(path, 'w', encoding='utf-8') as f:
            f.write(converted)
