#!/usr/bin/env python3
"""Round trips over the real-world feed corpus: what a conversion keeps.

usage: round_trip.py KESTREL_FEED [--corpus DIR] [--jobs N] [--only FILE...] [--list]

For every file of the corpus (DIR/feeds, listed in DIR/MANIFEST.tsv; by default
../shared/realworld beside the repository, or $REALWORLD_CORPUS) that
`KESTREL_FEED read` reads, and for each format (rss, itunes, rdf, atom), it runs
`KESTREL_FEED convert --to FORMAT`, checks the document with xmllint (well-formed,
no namespace error, the format's namespaces declared on the root), reads it back
with `KESTREL_FEED read -` and compares each item's fields with the first read:
title, link, description, date (as an instant: clock time less the zone's
offset), GUID, enclosure and categories, and the item parts: the content (its text;
Atom keeps its kind too), the authors (each one's name, else address) and every
enclosure (address and type); for Atom also the title's kind where it is markup, the
its whole source feed (id, title, date, rights, authors, links); for RSS, iTunes and Atom
the item's rights, its comments feed and its place.

Only fields both formats carry are compared, and only where the first read has
them: RDF carries no GUID, enclosure or category (it carries content and authors); Atom carries a GUID only when it
is an absolute IRI (an id must be one), a category's domain only when it is an
IRI (a scheme must be one), no isPermaLink, and no enclosure length of 0. A field
the first read lacks but the second has is counted apart, as invented; the Atom
updated date and id that RFC 4287 requires are counted apart too, as stand-ins, and so
is the "no" the iTunes writer writes for an episode whose explicit state is unknown.

Last line:
  round trips: E/F fields equal (P%) over N conversions of R files; W well-formed with namespaces
Needs Python 3 and xmllint (Debian package libxml2-utils).
"""
import argparse
import calendar
import collections
import concurrent.futures
import json
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_CORPUS = os.environ.get('REALWORLD_CORPUS') or os.path.join(
    HERE, '..', '..', 'shared', 'realworld')
FORMATS = ('rss', 'itunes', 'rdf', 'atom')
FIELDS = ('title', 'link', 'description', 'date', 'guid', 'enclosure', 'categories',
          'content', 'authors', 'enclosures', 'itunes', 'explicit', 'podcast', 'title kind',
          'rights', 'source feed', 'comments feed', 'point')
# The item's iTunes extension and podcast namespace part: only the iTunes writer has a place.
PODCAST_FIELDS = {'itunes', 'explicit', 'podcast'}
# The item's details only Atom has a place for: a title's kind and a whole source feed.
DETAIL_FIELDS = {'title kind', 'source feed'}
CARRIED = {
    'rss': set(FIELDS) - PODCAST_FIELDS - DETAIL_FIELDS,
    'itunes': set(FIELDS) - DETAIL_FIELDS,
    'rdf': {'title', 'link', 'description', 'date', 'content', 'authors'},
    'atom': set(FIELDS) - PODCAST_FIELDS,
}
# The root each format writes, and the namespaces it must declare there.
ROOTS = {
    'rss': ('rss', {}),
    'itunes': ('rss', {'itunes': 'http://www.itunes.com/dtds/podcast-1.0.dtd'}),
    'rdf': ('rdf:RDF', {'rdf': 'http://www.w3.org/1999/02/22-rdf-syntax-ns#',
                        '': 'http://purl.org/rss/1.0/'}),
    'atom': ('feed', {'': 'http://www.w3.org/2005/Atom'}),
}
TIMEOUT = 60

# Zone offsets in minutes, as the writers know them; an unknown zone counts as UTC.
ZONES = {'UT': 0, 'UTC': 0, 'GMT': 0, 'Z': 0, 'EST': -300, 'EDT': -240, 'CST': -360,
         'CDT': -300, 'MST': -420, 'MDT': -360, 'PST': -480, 'PDT': -420, 'AST': -240,
         'ADT': -180, 'NST': -210, 'NDT': -150, 'AKST': -540, 'AKDT': -480, 'HST': -600,
         'WET': 0, 'WEST': 60, 'BST': 60, 'CET': 60, 'CEST': 120, 'MET': 60, 'MEST': 120,
         'EET': 120, 'EEST': 180, 'MSK': 180, 'SGT': 480, 'HKT': 480, 'AWST': 480, 'JST': 540,
         'KST': 540, 'ACST': 570, 'ACDT': 630, 'AEST': 600, 'AEDT': 660, 'NZST': 720,
         'NZDT': 780}
IRI = re.compile(r'[A-Za-z][A-Za-z0-9+.-]*:[^\x00-\x20<>"{}|\\^`\x7f]+')


def offset_minutes(zone):
    zone = (zone or '').strip()
    if zone.upper() in ZONES:
        return ZONES[zone.upper()]
    m = re.fullmatch(r'([+-])(\d\d)(?::?(\d\d))?', zone)
    if m and int(m.group(2)) < 24 and int(m.group(3) or 0) < 60:
        minutes = int(m.group(2)) * 60 + int(m.group(3) or 0)
        return -minutes if m.group(1) == '-' else minutes
    return 0


def instant(date):
    if not isinstance(date, dict) or not date.get('IncludeDate') or not date.get('DateTime'):
        return None
    m = re.match(r'(\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)', date['DateTime'])
    if not m:
        return None
    clock = calendar.timegm(tuple(int(x) for x in m.groups()) + (0, 0, 0))
    return clock - offset_minutes(date.get('TimeZone')) * 60


# Values of an untouched item iTunes extension: such members are not compared.
ITUNES_DEFAULTS = ('', 0, False, '0:00:00', [], {'Category': '', 'SubCategory': ''}, None)


def is_iri(text):
    return bool(IRI.fullmatch(text or ''))


def content_field(content, fmt):
    """The content as fmt keeps it: its text (RSS and RDF write it as HTML), with its kind
    for Atom; bytes of a media type only Atom carries."""
    if not content:
        return None
    if content.get('Base64'):
        return (content.get('Value'), content.get('Type')) if fmt == 'atom' else None
    return (content.get('Value'), content.get('Type') if fmt == 'atom' else None)


def text_kind(text):
    """A text's kind as Atom writes it ("html" and "xhtml" kept, any other plain) with its
    value; None when the feed gave none."""
    if not text:
        return None
    kind = text.get('Type') if text.get('Type') in ('html', 'xhtml') else 'text'
    return (kind, text.get('Value'))


def source_feed(item, fmt):
    """The whole source feed; for Atom, whose source is always a feed, an item's single source
    (a title and an address) as the feed a reader makes of it."""
    feed = (item.get('Details') or {}).get('SourceFeed')
    source = item.get('Source') or {}
    if not feed and fmt == 'atom' and source.get('Include'):
        title = ('text', source['Title']) if source.get('Title') else None
        links = (('self', source['URL']),) if source.get('URL') else ()
        return ('', title, None, None, (), links)
    if not feed:
        return None
    return (feed.get('Id'), text_kind(feed.get('Title')), instant(feed.get('Updated')),
            text_kind(feed.get('Rights')),
            tuple((a.get('Name'), a.get('Email'), a.get('URI')) for a in feed.get('Authors') or []),
            tuple(sorted((l.get('Rel'), l.get('Href')) for l in feed.get('Links') or [])))


def fields(item, fmt):
    """The comparable fields of one item of a read, as the format fmt keeps them; None for
    a field the item does not have."""
    guid = item.get('GUID') or {}
    enclosure = item.get('Enclosure') or {}
    categories = []
    for c in item.get('Categories') or []:
        domain = c.get('Domain') if c.get('IncludeDomain') else ''
        if fmt == 'atom' and not is_iri(domain):
            domain = ''
        categories.append((c.get('Title'), domain))
    length = enclosure.get('Length') or 0
    if fmt == 'atom' and length < 0:
        length = 0
    itunes = item.get('iTunes') or {}
    itunes_values = tuple((key, json.dumps(itunes.get(key), sort_keys=True))
                          for key in sorted(itunes)
                          if key != 'ExplicitState' and itunes.get(key) not in ITUNES_DEFAULTS)
    state = itunes.get('ExplicitState')
    podcast = item.get('Podcast')
    values = {
        'itunes': itunes_values or None,
        # Only a state the feed stated: an unknown one goes out as the "no" the directory
        # asks every episode for, counted as a stand-in.
        'explicit': state if state in ('esExplicit', 'esClean') else None,
        'podcast': json.dumps(podcast, sort_keys=True) if podcast else None,
        'title': item.get('Title') or None,
        'link': item.get('Link') or None,
        # Atom has one body: the content, where the item has one beside its description.
        'description': ((item.get('Content') or {}).get('Value')
                        if fmt == 'atom' and item.get('Content')
                        and not item['Content'].get('Base64')
                        else item.get('Description')) or None,
        'date': instant(item.get('PubDate')),
        'guid': ((guid.get('GUID'), None if fmt == 'atom' else guid.get('IsPermaLink'))
                 if guid.get('Include') else None),
        'enclosure': ((enclosure.get('URL'), length, enclosure.get('EnclosureType'))
                      if enclosure.get('Include') else None),
        'categories': tuple(categories) or None,
        'content': content_field(item.get('Content'), fmt),
        'authors': tuple(a.get('Name') or a.get('Email') or ''
                         for a in item.get('Authors') or []) or None,
        'enclosures': tuple((e.get('URL'), e.get('Type') or '')
                            for e in item.get('Enclosures') or []) or None,
        # A plain title with nothing of its own has no detail: only markup kinds count.
        'title kind': (lambda k: k if k and k[0] != 'text' else None)(
            text_kind((item.get('Details') or {}).get('Title'))),
        # RSS keeps the rights' text (dc:rights), Atom its kind too.
        'rights': (lambda r: r if fmt == 'atom' or not r else r[1])(
            text_kind((item.get('Details') or {}).get('Rights'))),
        'comments feed': (item.get('Details') or {}).get('CommentsFeed') or None,
        'point': json.dumps((item.get('Details') or {}).get('Point'), sort_keys=True)
                 if (item.get('Details') or {}).get('Point') else None,
        'source feed': source_feed(item, fmt),
    }
    return values


def run(args, data=None):
    try:
        p = subprocess.run(args, input=data, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        return 124, b'', b'timeout'
    return p.returncode, p.stdout, p.stderr


def read_json(exe, path=None, data=None):
    rc, out, err = run([exe, 'read', path or '-'], data)
    if rc != 0:
        return None, err.decode('utf-8', 'replace').strip()
    return json.loads(out.decode('utf-8')), ''


def check_document(document, fmt):
    """'' when the document is well-formed, free of namespace errors and declares the
    format's namespaces on its root; else what is wrong."""
    rc, _, err = run(['xmllint', '--noout', '-'], document)
    if rc != 0 or err:
        return 'xmllint: ' + err.decode('utf-8', 'replace').strip().splitlines()[0]
    head = document[:4096].decode('utf-8', 'replace')
    name, namespaces = ROOTS[fmt]
    m = re.search(r'<(?!\?|!)([^\s>/]+)([^>]*)>', head)
    if not m or m.group(1) != name:
        return 'root is not %s' % name
    for prefix, uri in namespaces.items():
        attribute = 'xmlns' + (':' + prefix if prefix else '')
        if not re.search(r'\s%s="%s"' % (re.escape(attribute), re.escape(uri)), m.group(2)):
            return 'root does not declare %s="%s"' % (attribute, uri)
    return ''


def convert_one(args):
    exe, path, first, fmt = args
    rc, document, err = run([exe, 'convert', '--to', fmt, path])
    if rc != 0:
        return dict(error='convert: ' + err.decode('utf-8', 'replace').strip())
    problem = check_document(document, fmt)
    second, error = read_json(exe, data=document)
    if second is None:
        return dict(problem=problem, written=True, error='read back: ' + error)
    counts, differences = compare(first, second, fmt)
    return dict(problem=problem, written=True, counts=counts, differences=differences)


def compare(first, second, fmt):
    """Counts of the compared fields, and the first few that differ."""
    counts = collections.Counter()
    differences = []
    a_items = [i for i in first.get('Items') or [] if i.get('IncludeTitle') or
               i.get('IncludeDescription')]
    b_items = second.get('Items') or []
    counts['items'] += len(a_items)
    counts['items equal'] += len(a_items) == len(b_items)
    for index, a in enumerate(a_items):
        fa = fields(a, fmt)
        fb = fields(b_items[index], fmt) if index < len(b_items) else {}
        for name in FIELDS:
            if name not in CARRIED[fmt]:
                continue
            va, vb = fa.get(name), fb.get(name)
            if fmt == 'atom' and name == 'guid' and (va is None or not is_iri(va[0])):
                counts['stand-ins'] += vb is not None
                continue
            if fmt == 'atom' and name == 'date' and va is None:
                counts['stand-ins'] += vb is not None
                continue
            if name == 'explicit' and va is None:
                counts['stand-ins'] += vb is not None
                continue
            if va is None:
                counts['invented'] += vb is not None
                counts['invented ' + name] += vb is not None
                continue
            counts['fields'] += 1
            counts['fields ' + name] += 1
            if va == vb:
                counts['equal'] += 1
                counts['equal ' + name] += 1
            elif len(differences) < 3:
                differences.append('item %d %s: %r became %r' % (index + 1, name, va, vb))
    return counts, differences


def measure_file(args):
    exe, corpus, row = args
    path = os.path.join(corpus, 'feeds', row['file'])
    first, error = read_json(exe, path)
    if first is None:
        return row, None, {}
    results = {}
    for fmt in FORMATS:
        results[fmt] = convert_one((exe, path, first, fmt))
    return row, first, results


def load_manifest(corpus):
    rows = []
    with open(os.path.join(corpus, 'MANIFEST.tsv'), encoding='utf-8') as f:
        head = f.readline().rstrip('\n').split('\t')
        for line in f:
            if line.strip():
                rows.append(dict(zip(head, line.rstrip('\n').split('\t'))))
    return rows


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('kestrel_feed')
    ap.add_argument('--corpus', default=DEFAULT_CORPUS)
    ap.add_argument('--jobs', type=int, default=os.cpu_count() or 2)
    ap.add_argument('--only', nargs='*', help='limit to these corpus files (e.g. 0001.xml)')
    ap.add_argument('--list', action='store_true', help='one line per file and format')
    a = ap.parse_args()
    exe = os.path.abspath(a.kestrel_feed)
    corpus = os.path.abspath(a.corpus)
    rows = load_manifest(corpus)
    if a.only:
        rows = [r for r in rows if r['file'] in set(a.only)]

    total = collections.defaultdict(collections.Counter)
    lines = []
    read = conversions = wellformed = 0
    with concurrent.futures.ProcessPoolExecutor(max_workers=max(1, a.jobs)) as ex:
        for row, first, results in ex.map(measure_file, [(exe, corpus, r) for r in rows]):
            if first is None:
                continue
            read += 1
            for fmt, result in results.items():
                conversions += 1
                problem = result.get('problem', '')
                wellformed += result.get('written', False) and not problem
                counts = result.get('counts', collections.Counter())
                total[fmt].update(counts)
                total['all'].update(counts)
                if 'error' in result or problem:
                    total[fmt]['failed'] += 1
                    total['all']['failed'] += 1
                status = result.get('error') or problem or 'ok'
                differences = result.get('differences') or []
                lines.append('%s %-6s %s%s' % (row['file'], fmt, status,
                                              ''.join('\n    ' + d[:300] for d in differences)))

    if a.list:
        for line in lines:
            print(line)
        print()
    for fmt in FORMATS + ('all',):
        c = total[fmt]
        per_field = '  '.join('%s %d/%d' % (n, c['equal ' + n], c['fields ' + n])
                              for n in FIELDS if c['fields ' + n])
        print('%-6s fields %6d/%-6d  invented %d  stand-ins %d  failed %d   %s'
              % (fmt, c['equal'], c['fields'], c['invented'], c['stand-ins'], c['failed'],
                 per_field))
    c = total['all']
    share = 100.0 * c['equal'] / c['fields'] if c['fields'] else 0.0
    print('round trips: %d/%d fields equal (%.2f%%) over %d conversions of %d files; '
          '%d well-formed with namespaces' % (c['equal'], c['fields'], share, conversions, read,
                                              wellformed))


if __name__ == '__main__':
    sys.exit(main())
