#!/usr/bin/env python3
"""Writes the benchmark documents: RSS 2.0, Atom, RDF, iTunes and JSON Feed documents of 10, 1,000
and 50,000 items, as FORMAT-COUNT.xml (json-COUNT.json) in the given folder. Deterministic: the
same bytes on every run.

The items look like what feeds carry in the wild: escaped markup and character references,
CDATA sections, several categories, enclosures, RFC 822 dates with numeric zones and W3C dates,
non-ASCII text, and the forms publishers really use: atom:link and media:content beside the RSS
elements, itunes:image and itunes:category in their attributes with a nested subcategory,
durations in seconds or minutes, Atom 1.0 with category term, summary and XHTML content, RSS 1.0
in its default namespace with dc:date in the items, JSON Feed 1.1 with HTML content beside a
summary, authors, tags, attachments and RFC 3339 dates with zones. RSS items are deal offers whose
description puts the price text at characters 14 to 43, as the price-comparison service writes
them. Every document reads without a warning in kestrel_feed.
"""

import argparse
import json
import os
import random
import sys
from datetime import datetime, timedelta, timezone
from xml.sax.saxutils import escape

FORMATS = ("rss", "atom", "rdf", "itunes", "json")
COUNTS = (10, 1000, 50000)

PRODUCTS = [
    "Canon EOS R6 Mark II Body", "Sony WH-1000XM5 Headphones", "Dell UltraSharp U2723QE 27\"",
    "Lenovo ThinkPad X1 Carbon Gen 11", "Apple iPad Air 11\" (M2) 128 GB", "Bosch Serie 6 Washer",
    "Nikon Z fc + 16-50 mm Kit", "Fairphone 5 256 GB", "Samsung Galaxy Tab S9 FE",
    "Garmin Forerunner 265", "LG OLED55C34LA 55\" TV", "Kindle Paperwhite Signature Edition",
    "DeLonghi Magnifica Evo ECAM290", "Dyson V15 Detect Absolute", "Brother HL-L2350DW Printer",
    "Logitech MX Master 3S", "Raspberry Pi 5 8 GB Starter Kit", "Philips Hue White & Color E27",
]
ADJECTIVES = ["refurbished", "new", "open box", "bundle", "limited", "export", "grade A"]
CURRENCIES = [("$", "{:,.2f}", "at {} stores"), ("\u20ac", "{:,.2f}", "bei {} H\u00e4ndlern"),
              ("\u00a3", "{:,.2f}", "at {} shops"), ("\u00a5", "{:,.0f}", "\u5e97\u8217 {}")]
WORDS = ("reliable fast compact quiet bright sharp durable light sturdy elegant efficient "
         "responsive ergonomic powerful portable").split()
CATEGORIES = ["Cameras", "Audio", "Monitors", "Laptops", "Tablets", "Appliances", "Phones",
              "Wearables", "TV & Video", "E-Readers", "Coffee", "Cleaning", "Printers",
              "Accessories", "Maker", "Smart Home"]
AUTHORS = [("Ann L\u00f6vgren", "ann@deals.example.com"), ("Bruno Costa", "bruno@deals.example.com"),
           ("Chen Wei", "chen@deals.example.com"), ("Dana O'Neill", "dana@deals.example.com")]
START = datetime(2024, 5, 17, 9, 30, 0, tzinfo=timezone.utc)
SITE = "https://deals.example.com"


def rfc822(moment):
    return moment.strftime("%a, %d %b %Y %H:%M:%S GMT")


def rfc822_zoned(moment):
    """As publishers in Central Europe write it: the local clock time and its offset."""
    return (moment + timedelta(hours=1)).strftime("%a, %d %b %Y %H:%M:%S +0100")


def w3c(moment):
    return moment.strftime("%Y-%m-%dT%H:%M:%SZ")


def text(value):
    """value escaped for element content; quotes as character references, as many writers do."""
    return escape(value, {'"': "&quot;", "'": "&#39;"})


def attr(value):
    return escape(value, {'"': "&quot;"})


class Offer:
    """One made-up offer; every field derives from the random generator, so runs repeat."""

    def __init__(self, rng, index):
        self.index = index
        self.name = f"{rng.choice(PRODUCTS)} ({rng.choice(ADJECTIVES)})"
        symbol, number, stores = rng.choice(CURRENCIES)
        self.price = symbol + number.format(rng.uniform(9, 2500))
        self.stores = stores.format(rng.randint(2, 40))
        self.words = " ".join(rng.choice(WORDS) for _ in range(rng.randint(8, 24)))
        self.categories = rng.sample(CATEGORIES, rng.randint(1, 3))
        self.author = rng.choice(AUTHORS)
        self.moment = START - timedelta(minutes=17 * index + rng.randint(0, 16))
        self.link = f"{SITE}/offer/{index:06d}?src=rss&amp;ref=feed"
        self.slug = f"offer-{index:06d}"
        self.enclosure = rng.random() < 0.4
        self.cdata = rng.random() < 0.5
        self.length = rng.randint(20_000, 900_000)
        self.rating = rng.randint(1, 5)

    @property
    def summary(self):
        # "Prices from: " is 13 characters, so the price text starts at character 14.
        return f"Prices from: {self.price} {self.stores}. {self.words.capitalize()}."

    @property
    def html(self):
        # The plain summary comes first, so the price text stays at characters 14 to 43.
        return (f"{self.summary}<br/><p>Rated <b>{self.rating}/5</b> &amp; "
                f"<a href=\"{SITE}/offer/{self.index:06d}\">compare offers</a></p>")

    @property
    def xhtml(self):
        """The html as XHTML content carries it: markup as elements, text escaped."""
        return (f"{text(self.summary)}<br/><p>Rated <b>{self.rating}/5</b> &amp; "
                f"<a href=\"{SITE}/offer/{self.index:06d}\">compare offers</a></p>")

    def description(self):
        """The summary with markup, as CDATA or as escaped text."""
        if self.cdata:
            return f"<![CDATA[{self.html}]]>"
        return text(self.html)


def rss_channel_head(title, with_itunes):
    extra = ""
    if with_itunes:
        extra = (
            "    <itunes:author>Deal Watch Radio</itunes:author>\n"
            "    <itunes:subtitle>Bargains, reviewed aloud</itunes:subtitle>\n"
            "    <itunes:summary>Every weekday: the best price drops, what they are worth and "
            "what to skip &amp; why.</itunes:summary>\n"
            "    <itunes:owner>\n      <itunes:name>Deal Watch Radio</itunes:name>\n"
            "      <itunes:email>radio@deals.example.com</itunes:email>\n    </itunes:owner>\n"
            f"    <itunes:image href=\"{SITE}/radio/cover.jpg\"/>\n"
            "    <itunes:category text=\"Technology\">\n"
            "      <itunes:category text=\"Tech News\"/>\n    </itunes:category>\n"
            "    <itunes:explicit>no</itunes:explicit>\n"
            "    <itunes:keywords>deals bargains gadgets reviews</itunes:keywords>\n")
    return (
        f"    <atom:link href=\"{SITE}/feed.xml\" rel=\"self\" type=\"application/rss+xml\"/>\n"
        f"    <title>{title}</title>\n"
        f"    <link>{SITE}/</link>\n"
        "    <description>Price drops and offers from 1,200 shops &#8211; updated every "
        "hour</description>\n"
        "    <language>en-us</language>\n"
        "    <copyright>&#169; 2024 Deals Example Ltd.</copyright>\n"
        "    <managingEditor>editor@deals.example.com (Deals Desk)</managingEditor>\n"
        "    <webMaster>web@deals.example.com (Web Team)</webMaster>\n"
        f"    <pubDate>{rfc822(START)}</pubDate>\n"
        f"    <lastBuildDate>{rfc822(START)}</lastBuildDate>\n"
        "    <category domain=\"https://deals.example.com/cat\">Shopping</category>\n"
        "    <generator>dealfeed 4.2</generator>\n"
        "    <docs>https://cyber.harvard.edu/rss/rss.html</docs>\n"
        "    <ttl>30</ttl>\n"
        "    <image>\n"
        f"      <url>{SITE}/logo.png</url>\n      <title>{title}</title>\n"
        f"      <link>{SITE}/</link>\n      <width>120</width>\n      <height>40</height>\n"
        "    </image>\n"
        "    <skipHours>\n      <hour>1</hour>\n      <hour>2</hour>\n      <hour>3</hour>\n"
        "    </skipHours>\n"
        "    <skipDays>\n      <day>Sunday</day>\n    </skipDays>\n" + extra)


def rss_item(offer, with_itunes):
    parts = [
        "    <item>\n",
        f"      <title>{text(offer.name)}</title>\n",
        f"      <link>{offer.link}</link>\n",
    ]
    if with_itunes:
        # Durations as hosts write them: seconds, minutes and seconds, or the full form.
        seconds = (offer.rating + 10) * 60 + offer.index % 60
        duration = (str(seconds), f"{seconds // 60}:{seconds % 60:02d}",
                    f"0:{seconds // 60:02d}:{seconds % 60:02d}")[offer.index % 3]
        parts += [
            f"      <itunes:author>{text(offer.author[0])}</itunes:author>\n",
            f"      <itunes:subtitle>{text(offer.name)} in {offer.rating} minutes</itunes:subtitle>\n",
            f"      <itunes:summary>{text(offer.summary)}</itunes:summary>\n",
            f"      <itunes:image href=\"{SITE}/radio/{offer.slug}.jpg\"/>\n",
            f"      <itunes:duration>{duration}</itunes:duration>\n",
            "      <itunes:explicit>no</itunes:explicit>\n",
            f"      <itunes:category text=\"{text(offer.categories[0])}\"/>\n",
            f"      <itunes:keywords>{' '.join(c.split()[0].lower() for c in offer.categories)}"
            "</itunes:keywords>\n",
        ]
    parts.append(f"      <description>{offer.description()}</description>\n")
    if offer.enclosure:
        parts.append(f"      <media:content url=\"{SITE}/media/{offer.slug}-large.jpg\" "
                     "medium=\"image\"/>\n")
    if not with_itunes and offer.index % 3 == 0:
        parts.append(f"      <content:encoded><![CDATA[{offer.html}<ul><li>{offer.words}</li>"
                     "</ul>]]></content:encoded>\n")
    parts.append(f"      <author>{offer.author[1]} ({text(offer.author[0])})</author>\n")
    for category in offer.categories:
        parts.append(f"      <category domain=\"{SITE}/cat\">{text(category)}</category>\n")
    parts.append(f"      <comments>{SITE}/offer/{offer.index:06d}#comments</comments>\n")
    if with_itunes or offer.enclosure:
        kind, ext = ("audio/mpeg", "mp3") if with_itunes else ("image/jpeg", "jpg")
        parts.append(f"      <enclosure url=\"{SITE}/media/{offer.slug}.{ext}\" "
                     f"length=\"{offer.length}\" type=\"{kind}\"/>\n")
    parts.append(f"      <guid isPermaLink=\"false\">{SITE}/id/{offer.slug}</guid>\n")
    parts.append(f"      <pubDate>{rfc822_zoned(offer.moment)}</pubDate>\n")
    if not with_itunes:
        parts.append(f"      <source url=\"{SITE}/rss\">Deals Example</source>\n")
    parts.append("    </item>\n")
    return "".join(parts)


def rss(offers, with_itunes):
    namespaces = (' xmlns:atom="http://www.w3.org/2005/Atom"'
                  ' xmlns:media="http://search.yahoo.com/mrss/"')
    if with_itunes:
        namespaces += ' xmlns:itunes="http://www.itunes.com/dtds/podcast-1.0.dtd"'
        title = "Deal Watch Radio"
    else:
        namespaces += ' xmlns:content="http://purl.org/rss/1.0/modules/content/"'
        title = "Deals Example: today&#39;s offers"
    head = (f"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"{namespaces}>\n"
            f"  <channel>\n{rss_channel_head(title, with_itunes)}")
    body = "".join(rss_item(offer, with_itunes) for offer in offers)
    return head + body + "  </channel>\n</rss>\n"


def atom(offers):
    """Atom 1.0 as publishers write it: links by rel, categories with term and scheme, a
    summary beside HTML or XHTML content, updated and published dates."""
    parts = [
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n",
        "<feed xmlns=\"http://www.w3.org/2005/Atom\" xml:lang=\"en\">\n",
        "  <title>Deals Example: today&#39;s offers</title>\n",
        "  <subtitle>Price drops and offers from 1,200 shops &#8211; updated every hour</subtitle>\n",
        f"  <link rel=\"self\" type=\"application/atom+xml\" href=\"{SITE}/atom.xml\"/>\n",
        f"  <link rel=\"alternate\" type=\"text/html\" href=\"{SITE}/\"/>\n",
        "  <id>tag:deals.example.com,2024:feed</id>\n",
        "  <generator uri=\"https://deals.example.com/dealfeed\" version=\"4.2\">dealfeed</generator>\n",
        "  <rights>&#169; 2024 Deals Example Ltd.</rights>\n",
        f"  <updated>{w3c(START)}</updated>\n",
        f"  <category term=\"shopping\" scheme=\"{SITE}/cat\" label=\"Shopping\"/>\n",
    ]
    for offer in offers:
        parts += [
            "  <entry>\n",
            f"    <title>{text(offer.name)}</title>\n",
            f"    <link rel=\"alternate\" type=\"text/html\" href=\"{offer.link}\"/>\n",
            f"    <id>tag:deals.example.com,2024:{offer.slug}</id>\n",
            f"    <published>{w3c(offer.moment)}</published>\n",
            f"    <updated>{w3c(offer.moment + timedelta(minutes=offer.rating))}</updated>\n",
            f"    <author>\n      <name>{text(offer.author[0])}</name>\n"
            f"      <email>{offer.author[1]}</email>\n      <uri>{SITE}/team</uri>\n    </author>\n",
        ]
        parts += [f"    <category term=\"{text(c)}\" scheme=\"{SITE}/cat\"/>\n"
                  for c in offer.categories]
        parts.append(f"    <summary>{text(offer.summary)}</summary>\n")
        if offer.index % 2 == 0:
            parts.append("    <content type=\"xhtml\"><div xmlns=\"http://www.w3.org/1999/xhtml\">"
                         f"{offer.xhtml}</div></content>\n")
        else:
            parts.append(f"    <content type=\"html\">{text(offer.html)}</content>\n")
        if offer.enclosure:
            parts.append(f"    <link rel=\"enclosure\" type=\"image/jpeg\" length=\"{offer.length}\" "
                         f"href=\"{SITE}/media/{offer.slug}.jpg\"/>\n")
        parts.append("  </entry>\n")
    parts.append("</feed>\n")
    return "".join(parts)


def rdf(offers):
    parts = [
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n",
        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
        "xmlns=\"http://purl.org/rss/1.0/\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
        "xmlns:content=\"http://purl.org/rss/1.0/modules/content/\" "
        "xmlns:syn=\"http://purl.org/rss/1.0/modules/syndication/\">\n",
        f"  <channel rdf:about=\"{SITE}/rdf\">\n",
        "    <title>Deals Example: today&#39;s offers</title>\n",
        f"    <link>{SITE}/</link>\n",
        "    <description>Price drops and offers from 1,200 shops &#8211; updated every "
        "hour</description>\n",
        f"    <dc:date>{w3c(START)}</dc:date>\n",
        "    <dc:language>en-us</dc:language>\n",
        "    <syn:updatePeriod>hourly</syn:updatePeriod>\n",
        f"    <image rdf:resource=\"{SITE}/logo.png\"/>\n",
        "    <items>\n      <rdf:Seq>\n",
    ]
    parts += [f"        <rdf:li rdf:resource=\"{SITE}/offer/{o.index:06d}\"/>\n" for o in offers]
    parts += [
        "      </rdf:Seq>\n    </items>\n",
        f"    <textinput rdf:resource=\"{SITE}/search\"/>\n",
        "  </channel>\n",
        f"  <image rdf:about=\"{SITE}/logo.png\">\n    <title>Deals Example</title>\n"
        f"    <url>{SITE}/logo.png</url>\n    <link>{SITE}/</link>\n  </image>\n",
    ]
    for offer in offers:
        parts += [
            f"  <item rdf:about=\"{SITE}/offer/{offer.index:06d}\">\n",
            f"    <title>{text(offer.name)}</title>\n",
            f"    <link>{offer.link}</link>\n",
            f"    <description>{offer.description()}</description>\n",
            f"    <dc:date>{w3c(offer.moment)}</dc:date>\n",
            f"    <dc:creator>{text(offer.author[0])}</dc:creator>\n",
        ]
        parts += [f"    <dc:subject>{text(c)}</dc:subject>\n" for c in offer.categories]
        if offer.index % 3 == 0:
            parts.append(f"    <content:encoded><![CDATA[{offer.html}]]></content:encoded>\n")
        parts.append("  </item>\n")
    parts.append(f"  <textinput rdf:about=\"{SITE}/search\">\n    <title>Search deals</title>\n"
                 "    <description>Search all offers</description>\n    <name>q</name>\n"
                 f"    <link>{SITE}/search</link>\n  </textinput>\n</rdf:RDF>\n")
    return "".join(parts)


def json_feed(offers):
    """JSON Feed 1.1 as publishers write it: HTML content with a plain summary, an image,
    authors with a URL, tags, attachments with size and type, dates with zones, non-ASCII text
    as UTF-8 and the quotes of the markup escaped."""
    items = []
    for offer in offers:
        item = {
            "id": f"tag:deals.example.com,2024:{offer.slug}",
            "url": offer.link.replace("&amp;", "&"),
            "title": offer.name,
            "content_html": offer.html,
            "summary": offer.summary,
            "date_published": offer.moment.isoformat(),
            "date_modified": (offer.moment + timedelta(minutes=offer.rating)).astimezone(
                timezone(timedelta(hours=1))).isoformat(),
            "authors": [{"name": offer.author[0], "url": f"{SITE}/team"}],
            "tags": offer.categories,
        }
        if offer.enclosure:
            item["image"] = f"{SITE}/media/{offer.slug}.jpg"
            item["attachments"] = [{"url": f"{SITE}/media/{offer.slug}.jpg",
                                    "mime_type": "image/jpeg", "size_in_bytes": offer.length}]
        items.append(item)
    feed = {
        "version": "https://jsonfeed.org/version/1.1",
        "title": "Deals Example: today\u2019s offers",
        "home_page_url": f"{SITE}/",
        "feed_url": f"{SITE}/feed.json",
        "description": "Price drops and offers from 1,200 shops \u2013 updated every hour",
        "icon": f"{SITE}/icon-512.png",
        "favicon": f"{SITE}/favicon-64.png",
        "language": "en-GB",
        "authors": [{"name": "Deals Example Ltd.", "url": f"{SITE}/about"}],
        "items": items,
    }
    return json.dumps(feed, ensure_ascii=False, indent=1) + "\n"


def document(kind, count):
    rng = random.Random(f"{kind}-{count}")
    offers = [Offer(rng, i) for i in range(count)]
    if kind == "atom":
        return atom(offers)
    if kind == "rdf":
        return rdf(offers)
    if kind == "json":
        return json_feed(offers)
    return rss(offers, with_itunes=kind == "itunes")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", help="where FORMAT-COUNT.xml and json-COUNT.json go "
                        "(created when missing)")
    parser.add_argument("--counts", type=int, nargs="+", default=list(COUNTS))
    arguments = parser.parse_args()
    os.makedirs(arguments.folder, exist_ok=True)
    for kind in FORMATS:
        for count in arguments.counts:
            extension = "json" if kind == "json" else "xml"
            path = os.path.join(arguments.folder, f"{kind}-{count}.{extension}")
            data = document(kind, count).encode("utf-8")
            # Unchanged files keep their time stamp, so a second run costs no disk writes.
            if os.path.exists(path) and open(path, "rb").read() == data:
                continue
            with open(path, "wb") as out:
                out.write(data)
            print(f"make_feeds: {path} ({len(data) / 1e6:.1f} MB)", file=sys.stderr)


if __name__ == "__main__":
    main()
