#!/usr/bin/env python3
"""Writes an RSS 2.0 feed of many tiny items (1,000,000 by default, 33 MB): a title each, about
33 bytes an item. What it shows is the model's fixed cost per item, which
the realistic documents of make_feeds.py hide behind their texts. Deterministic.

Usage: make_tiny_feed.py FILE [--items N]
"""

import argparse


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("file")
    parser.add_argument("--items", type=int, default=1_000_000)
    options = parser.parse_args()
    with open(options.file, "w", encoding="utf-8", newline="\n") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n<rss version="2.0"><channel>'
                  "<title>Tiny</title><link>http://t.example/</link><description>d</description>\n")
        for i in range(options.items):
            out.write(f"<item><title>{i}</title></item>\n")
        out.write("</channel></rss>\n")


if __name__ == "__main__":
    main()
