#!/usr/bin/python3
"""Agreement of `kestrel-feed read` with feedparser on the item fields beyond the skeleton.

usage: feed_fields.py KESTREL_FEED [--corpus DIR] [--list] [--jobs N] [--plain]

DIR (default: $REALWORLD_CORPUS, else shared/realworld beside the work tree) holds
MANIFEST.tsv and feeds/, as the real-world corpus does; its measure.py is imported for the
manifest and text normalisation. For every feed both readers accept with the same item
count, four fields are compared item by item, a feed agreeing on a field when at least 90% of
its items agree:
  content     the visible text of the item's full content (JSON "Content": {"Value","Type"}
              or null; markup, style and script stripped, blanks collapsed, the first 200
              characters) against feedparser's entry.content: both without any, or the
              reader's the same as one of feedparser's;
  authors     the distinct names (else e-mail addresses) of JSON "Authors" against those of
              entry.authors, in any order;
  enclosures  the number of JSON "Enclosures" against len(entry.enclosures);
  categories  the distinct terms of JSON "Categories" ("Category") against entry.tags' terms,
              in order.
feedparser files three iTunes fields under these, where the model keeps them in the item's
iTunes part: itunes:author among the authors, itunes:keywords among the tags, and a second
summary-like element (itunes:summary or media:description beside the description) as the
content. By default they are compared where each side keeps them: the reader's iTunes author
counts among its authors and its keywords among its categories, and a feedparser content that
is one of the item's summary texts (description, iTunes summary, media description) agrees
with a reader that has no content. --plain compares the item parts alone. Distinct means
compared without letter case and kept once, as feedparser keeps a tag.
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
    """Visible text of a content value: style and script elements dropped, tags and CDATA
    marks stripped, entities resolved, blanks collapsed, cut."""
    s = re.sub(r'(?is)<(style|script)\b.*?</\1\s*>', ' ', s or '')
    s = re.sub(r'<!\[CDATA\[|\]\]>', '', s)
    s = re.sub(r'<[^>]*>', ' ', s)
    return norm(s)[:CONTENT_CHARS]


def distinct(texts):
    """The texts without empty ones, each kept once (compared without letter case), in order."""
    seen, kept = set(), []
    for t in texts:
        key = t.casefold()
        if t and key not in seen:
            seen.add(key)
            kept.append(key)
    return kept


# --- the two readers' fields, per item -------------------------------------------------------

def reader_fields(item, plain=False):
    """The compared fields of one item of the reader's JSON; plain leaves the iTunes part out."""
    content = item.get('Content')
    value = content.get('Value') if isinstance(content, dict) else None
    itunes = item.get('iTunes') if isinstance(item.get('iTunes'), dict) else {}
    media = item.get('Media') if isinstance(item.get('Media'), dict) else {}
    authors = []
    for a in item.get('Authors') or []:
        if isinstance(a, dict):
            authors.append(norm(a.get('Name')) or norm(a.get('Email')))
    categories = []
    for c in item.get('Categories') or []:
        if isinstance(c, dict):
            categories.append(norm(c.get('Category', c.get('Title'))))
    summaries = []
    if not plain:
        authors.append(norm(itunes.get('Author')))
        categories.extend(norm(k) for k in itunes.get('KeyWords') or [])
        summaries = [plain_text(t) for t in (item.get('Description'), itunes.get('Summary'),
                                              media.get('Description')) if t]
    return dict(content=plain_text(value) or None,
                summaries=summaries,
                authors=sorted(distinct(authors)),
                enclosures=len(item.get('Enclosures') or []),
                categories=distinct(categories))


def feedparser_fields(entry):
    """The same fields of one feedparser entry."""
    return dict(content=[text for text in (plain_text(c.get('value'))
                                           for c in entry.get('content') or []) if text],
                authors=sorted(distinct(norm(a.get('name')) or norm(a.get('email'))
                                        for a in entry.get('authors') or [])),
                enclosures=len(entry.get('enclosures') or []),
                categories=distinct(norm(t.get('term')) for t in entry.get('tags') or []))


def item_agrees(field, reader, feedparser):
    """Whether one item agrees on the field."""
    if field != 'content':
        return reader[field] == feedparser[field]
    if reader['content'] is not None:
        return reader['content'] in feedparser['content']
    # No content in the reader: feedparser has none either, or took a summary for one.
    return all(text in reader['summaries'] for text in feedparser['content'])


FIELDS = ('content', 'authors', 'enclosures', 'categories')


def field_agrees(reader_items, feedparser_items, field):
    """Same item count and at least 90% of the items agree on the field (no items: agree)."""
    if len(reader_items) != len(feedparser_items):
        return False
    if not reader_items:
        return True
    same = sum(1 for r, f in zip(reader_items, feedparser_items) if item_agrees(field, r, f))
    return same >= 0.9 * len(reader_items)


def first_difference(reader_items, feedparser_items, field):
    for i, (r, f) in enumerate(zip(reader_items, feedparser_items)):
        if not item_agrees(field, r, f):
            return 'item %d reader=%r feedparser=%r' % (i + 1, str(r[field])[:60],
                                                        str(f[field])[:60])
    return ''


# --- running them ----------------------------------------------------------------------------

def run_reader(exe, path, plain=False):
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
    return [reader_fields(i, plain) for i in model.get('Items') or [] if isinstance(i, dict)]


def run_feedparser(source):
    """feedparser's entry fields, or None when it finds no feed (no title and no entry)."""
    d = feedparser.parse(source)
    entries = d.entries or []
    if not (d.feed.get('title') if d.feed else None) and not entries:
        return None
    return [feedparser_fields(e) for e in entries]


def measure_one(args):
    exe, path, plain = args
    return path, run_reader(exe, path, plain), run_feedparser(path)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('kestrel_feed')
    ap.add_argument('--corpus', default=default_corpus())
    ap.add_argument('--list', action='store_true', help='one line per disagreeing feed')
    ap.add_argument('--jobs', type=int, default=2)
    ap.add_argument('--plain', action='store_true',
                    help="compare the item parts alone, without the item's iTunes fields")
    args = ap.parse_args()
    measure = load_measure(args.corpus)
    measure.CORPUS = args.corpus
    rows = measure.load_manifest()
    paths = [os.path.join(args.corpus, 'feeds', row['file']) for row in rows]
    agree = dict.fromkeys(FIELDS, 0)
    both = 0
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for path, r, f in pool.map(measure_one, [(args.kestrel_feed, p, args.plain) for p in paths]):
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
