#!/usr/bin/python3
"""Agreement of `kestrel-feed read` with feedparser on the item fields beyond the skeleton.

usage: feed_fields.py KESTREL_FEED [--corpus DIR] [--list] [--jobs N]

DIR (default: $REALWORLD_CORPUS, else shared/realworld beside the work tree) holds
MANIFEST.tsv and feeds/, as the real-world corpus does; its measure.py is imported for the
manifest and text normalisation. For every feed both readers accept with the same item
count, four fields are compared item by item, a feed agreeing on a field when at least 90% of
its items agree:
  content     the item's full content (JSON "Content": {"Value","Type"} or null) against
              feedparser's entry.content[0]: both absent, or the same text once markup is
              stripped and blanks collapsed (the first 200 characters are compared);
  authors     the names (else e-mail addresses) of JSON "Authors" against entry.authors;
  enclosures  the number of JSON "Enclosures" against len(entry.enclosures);
  categories  the terms of JSON "Categories" ("Category") against entry.tags' terms.
Last line:
  fields: content C/B (P%); authors A/B (P%); enclosures E/B (P%); categories K/B (P%)
"""
import argparse
import concurrent.futures
import html
import importlib.util
import json
import os
import re
import subprocess
import sys

try:
    import feedparser
except ImportError:  # a non-system python3: fall back to Debian's dist-packages
    sys.path.append('/usr/lib/python3/dist-packages')
    import feedparser

HERE = os.path.dirname(os.path.abspath(__file__))
TIMEOUT = 20
CONTENT_CHARS = 200


def default_corpus():
    if os.environ.get('REALWORLD_CORPUS'):
        return os.environ['REALWORLD_CORPUS']
    for up in ('..', os.path.join('..', '..'), os.path.join('..', '..', '..')):
        candidate = os.path.normpath(os.path.join(HERE, up, 'shared', 'realworld'))
        if os.path.isfile(os.path.join(candidate, 'MANIFEST.tsv')):
            return candidate
    return '/work/shared/realworld'


def load_measure(corpus):
    """The corpus's own measure.py, for its manifest reader and text normalisation."""
    found = importlib.util.spec_from_file_location('measure', os.path.join(corpus, 'measure.py'))
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def norm(s):
    if s is None:
        return ''
    return re.sub(r'\s+', ' ', html.unescape(str(s))).strip()


def plain_text(s):
    """Text of a content value: tags stripped, entities resolved, blanks collapsed, cut."""
    s = re.sub(r'<[^>]*>', ' ', s or '')
    return norm(s)[:CONTENT_CHARS]


# --- the two readers' fields, per item -------------------------------------------------------

def reader_fields(item):
    """The compared fields of one item of the reader's JSON."""
    content = item.get('Content')
    value = content.get('Value') if isinstance(content, dict) else None
    authors = []
    for a in item.get('Authors') or []:
        if isinstance(a, dict):
            authors.append(norm(a.get('Name')) or norm(a.get('Email')))
    categories = []
    for c in item.get('Categories') or []:
        if isinstance(c, dict):
            categories.append(norm(c.get('Category', c.get('Title'))))
    return dict(content=plain_text(value) if value else None,
                authors=[a for a in authors if a],
                enclosures=len(item.get('Enclosures') or []),
                categories=[c for c in categories if c])


def feedparser_fields(entry):
    """The same fields of one feedparser entry."""
    contents = entry.get('content') or []
    value = contents[0].get('value') if contents else None
    authors = []
    for a in entry.get('authors') or []:
        authors.append(norm(a.get('name')) or norm(a.get('email')))
    return dict(content=plain_text(value) if value else None,
                authors=[a for a in authors if a],
                enclosures=len(entry.get('enclosures') or []),
                categories=[norm(t.get('term')) for t in entry.get('tags') or []
                            if norm(t.get('term'))])


FIELDS = ('content', 'authors', 'enclosures', 'categories')


def field_agrees(reader_items, feedparser_items, field):
    """Same item count and at least 90% of the items agree on the field (no items: agree)."""
    if len(reader_items) != len(feedparser_items):
        return False
    if not reader_items:
        return True
    same = sum(1 for r, f in zip(reader_items, feedparser_items) if r[field] == f[field])
    return same >= 0.9 * len(reader_items)


def first_difference(reader_items, feedparser_items, field):
    for i, (r, f) in enumerate(zip(reader_items, feedparser_items)):
        if r[field] != f[field]:
            return 'item %d reader=%r feedparser=%r' % (i + 1, str(r[field])[:60],
                                                        str(f[field])[:60])
    return ''


# --- running them ----------------------------------------------------------------------------

def run_reader(exe, path):
    """The reader's item fields, or None when it refuses the file."""
    try:
        p = subprocess.run([exe, 'read', path], stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        return None
    if p.returncode != 0:
        return None
    try:
        model = json.loads(p.stdout.decode('utf-8', 'replace'))
    except ValueError:
        return None
    return [reader_fields(i) for i in model.get('Items') or [] if isinstance(i, dict)]


def run_feedparser(source):
    """feedparser's entry fields, or None when it finds no feed (no title and no entry)."""
    d = feedparser.parse(source)
    entries = d.entries or []
    if not (d.feed.get('title') if d.feed else None) and not entries:
        return None
    return [feedparser_fields(e) for e in entries]


def measure_one(args):
    exe, path = args
    return path, run_reader(exe, path), run_feedparser(path)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('kestrel_feed')
    ap.add_argument('--corpus', default=default_corpus())
    ap.add_argument('--list', action='store_true', help='one line per disagreeing feed')
    ap.add_argument('--jobs', type=int, default=2)
    args = ap.parse_args()
    measure = load_measure(args.corpus)
    measure.CORPUS = args.corpus
    rows = measure.load_manifest()
    paths = [os.path.join(args.corpus, 'feeds', row['file']) for row in rows]
    agree = dict.fromkeys(FIELDS, 0)
    both = 0
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for path, r, f in pool.map(measure_one, [(args.kestrel_feed, p) for p in paths]):
            if r is None or f is None or len(r) != len(f):
                continue
            both += 1
            for field in FIELDS:
                if field_agrees(r, f, field):
                    agree[field] += 1
                elif args.list:
                    print('%s %s: %s' % (os.path.basename(path), field,
                                         first_difference(r, f, field)))
    pct = lambda n: 100.0 * n / both if both else 0.0
    print('fields: ' + '; '.join('%s %d/%d (%.1f%%)' % (field, agree[field], both,
                                                          pct(agree[field]))
                                 for field in FIELDS))


if __name__ == '__main__':
    main()
