#!/usr/bin/python3
"""Checks of feed_fields.py on small hand-made feeds and reader JSON written to match them.

usage: python3 bench/feed_fields_test.py
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import feed_fields  # noqa: E402

RSS = """<?xml version="1.0"?>
<rss version="2.0" xmlns:content="http://purl.org/rss/1.0/modules/content/"
     xmlns:dc="http://purl.org/dc/elements/1.1/"><channel>
  <title>t</title><link>http://example.org/</link><description>d</description>
  <item><title>one</title><description>short</description>
    <content:encoded><![CDATA[<p>The <b>full</b>   text</p>]]></content:encoded>
    <dc:creator>Ann Author</dc:creator><category>News</category><category>Tech</category>
    <enclosure url="http://example.org/1.mp3" length="1" type="audio/mpeg"/></item>
  <item><title>two</title><description>only this</description>
    <author>bo@example.org (Bo)</author></item>
</channel></rss>"""


def reader_item(content=None, authors=(), enclosures=0, categories=(), description='',
                itunes=None):
    """One item as `kestrel-feed read` prints it."""
    return {
        'Description': description,
        'Content': {'Value': content, 'Type': 'ctHTML'} if content is not None else None,
        'Authors': [{'Name': a, 'Email': '', 'URI': ''} for a in authors],
        'Enclosures': [{'URL': 'u', 'Length': 0, 'Type': ''}] * enclosures,
        'Categories': [{'Category': c, 'Domain': ''} for c in categories],
        'iTunes': itunes or {'Author': '', 'KeyWords': [], 'Summary': ''},
    }


# An episode as podcast hosts write it: feedparser files its iTunes author among the authors,
# its keywords among the tags and its iTunes summary, after the description, as the content.
PODCAST = """<?xml version="1.0"?>
<rss version="2.0" xmlns:itunes="http://www.itunes.com/dtds/podcast-1.0.dtd"><channel>
  <title>t</title><link>http://example.org/</link><description>d</description>
  <item><title>one</title><description>Show notes</description>
    <itunes:summary>The longer notes</itunes:summary><itunes:author>Cy Host</itunes:author>
    <category>Talk</category><itunes:keywords>birds, owls</itunes:keywords></item>
</channel></rss>"""


class FeedFields(unittest.TestCase):
    def setUp(self):
        self.feedparser = feed_fields.run_feedparser(RSS)

    def test_feedparser_side_reads_the_four_fields(self):
        first, second = self.feedparser
        self.assertEqual(first['content'], ['The full text'])
        self.assertEqual(first['authors'], ['ann author'])
        self.assertEqual(first['enclosures'], 1)
        self.assertEqual(first['categories'], ['news', 'tech'])
        self.assertEqual(second['content'], [])
        self.assertEqual(second['authors'], ['bo'])
        self.assertEqual(second['enclosures'], 0)

    def test_a_reader_that_reads_them_alike_agrees_on_every_field(self):
        reader = [feed_fields.reader_fields(reader_item('<p>The <b>full</b> text</p>', ['Ann Author'],
                                                       1, ['News', 'Tech'])),
                  feed_fields.reader_fields(reader_item(None, ['Bo']))]
        for field in feed_fields.FIELDS:
            self.assertTrue(feed_fields.field_agrees(reader, self.feedparser, field), field)

    def test_each_field_disagrees_on_its_own(self):
        good = [reader_item('The full text', ['Ann Author'], 1, ['News', 'Tech']),
                reader_item(None, ['Bo'])]
        broken = {
            'content': [reader_item('short', ['Ann Author'], 1, ['News', 'Tech']),
                        reader_item(None, ['Bo'])],
            'authors': [reader_item('The full text', [], 1, ['News', 'Tech']),
                        reader_item(None, ['bo@example.org (Bo)'])],
            'enclosures': [reader_item('The full text', ['Ann Author'], 2, ['News', 'Tech']),
                           reader_item(None, ['Bo'])],
            'categories': [reader_item('The full text', ['Ann Author'], 1, ['News']),
                           reader_item(None, ['Bo'])],
        }
        for field, items in broken.items():
            reader = [feed_fields.reader_fields(i) for i in items]
            for other in feed_fields.FIELDS:
                expected = other != field
                self.assertEqual(feed_fields.field_agrees(reader, self.feedparser, other),
                                 expected, '%s broken, %s checked' % (field, other))
        self.assertTrue(all(feed_fields.field_agrees([feed_fields.reader_fields(i) for i in good],
                                                     self.feedparser, f)
                            for f in feed_fields.FIELDS))

    def test_itunes_fields_count_where_feedparser_files_them_unless_plain(self):
        feedparser_items = feed_fields.run_feedparser(PODCAST)
        episode = reader_item(None, [], 0, ['Talk'], 'Show notes',
                              {'Author': 'Cy Host', 'KeyWords': ['birds', 'owls'],
                               'Summary': 'The longer notes'})
        mapped = [feed_fields.reader_fields(episode)]
        plain = [feed_fields.reader_fields(episode, plain=True)]
        for field in ('content', 'authors', 'categories'):
            self.assertTrue(feed_fields.field_agrees(mapped, feedparser_items, field), field)
            self.assertFalse(feed_fields.field_agrees(plain, feedparser_items, field), field)
        # A summary text the reader does not hold is no agreement.
        other = dict(episode, iTunes=dict(episode['iTunes'], Summary='Other notes'))
        self.assertFalse(feed_fields.field_agrees([feed_fields.reader_fields(other)],
                                                  feedparser_items, 'content'))

    def test_content_compares_visible_text_and_authors_ignore_order_and_case(self):
        styled = reader_item('<style>p { color: red }</style><p>The <b>full</b> text</p>',
                             ['ANN AUTHOR'], 1, ['News', 'Tech'])
        second = reader_item(None, ['Bo'])
        reader = [feed_fields.reader_fields(styled), feed_fields.reader_fields(second)]
        for field in ('content', 'authors'):
            self.assertTrue(feed_fields.field_agrees(reader, self.feedparser, field), field)
        swapped = [feed_fields.reader_fields(reader_item(None, ['Cy', 'Bo'])),
                   feed_fields.reader_fields(reader_item(None, ['bo', 'cy']))]
        self.assertEqual(swapped[0]['authors'], swapped[1]['authors'])

    def test_different_item_counts_never_agree(self):
        reader = [feed_fields.reader_fields(reader_item('The full text', ['Ann Author'], 1,
                                                       ['News', 'Tech']))]
        self.assertFalse(feed_fields.field_agrees(reader, self.feedparser, 'enclosures'))


if __name__ == '__main__':
    unittest.main()
