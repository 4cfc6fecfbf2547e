#!/usr/bin/env python3
"""Writes the hostile documents that the hostile document test reads and
bench/hostile_check.py measures, one NAME.xml per case, into FOLDER: entity work and depth,
passes that once turned quadratic, replacement texts and encodings that smuggle markup, and
texts too long to echo whole. Generated, so no large file is kept in the tree.

    python3 tests/hostile/make_hostile.py FOLDER
"""
import os
import sys


def feed(head, title, description="d"):
    return (f'{head}<rss version="2.0"><channel><title>{title}</title><link>l</link>'
            f"<description>{description}</description></channel></rss>")


def doctype(entities):
    """An internal subset declaring each (name, value) pair, then a line break."""
    declarations = "".join(f'<!ENTITY {name} "{value}">' for name, value in entities)
    return f"<!DOCTYPE rss [{declarations}]>\n"


def fan_out(levels):
    """e0 is empty and each further level refers ten times to the one below: no byte, and
    10^levels references."""
    entities = [("e0", "")] + [(f"e{i}", f"&e{i - 1};" * 10) for i in range(1, levels + 1)]
    return feed(doctype(entities), f"&e{levels};")


def chain(length):
    """c0 refers to c1, ... and the last one is "x"."""
    return [(f"c{i}", f"&c{i + 1};") for i in range(length - 1)] + [(f"c{length - 1}", "x")]


def innermost_first(length, step=1):
    return "".join(f"&c{i};" for i in range(length - 1, -1, -step))


def measured_through_bombs(length):
    """Every 16th link of a long chain referred to by an entity that is over the byte bound
    (it holds a billion laughs), each such entity referred to from the innermost one out, then
    the chain's head."""
    laughs = [("l0", "lol")] + [(f"l{i}", f"&l{i - 1};" * 10) for i in range(1, 10)]
    over = [(f"o{i}", f"&c{i};&l9;") for i in range(length - 1, -1, -16)]
    references = "".join(f"&{name};" for name, _ in over)
    return feed(doctype(chain(length) + laughs + over), "&c0;", references)


CASES = {
    "empty_fan_out_9_levels": fan_out(9),
    "empty_fan_out_15_levels": fan_out(15),
    "empty_fan_out_16_levels": fan_out(16),
    "chain_70000_measured_through_bombs": measured_through_bombs(70000),
    "chain_40_innermost_first": feed(doctype(chain(40)), innermost_first(40)),
    "chain_25000_every_link_referred_to": feed(doctype(chain(25000)), "t", innermost_first(25000)),
    "ampersands_in_a_value_4_mib": feed(doctype([("a", "&" * (4 << 20))]), "&a;"),
    "ampersands_in_the_body_4_mib": feed("", "&" * (4 << 20)),
    "doctypes_in_the_body_3_mb": feed("", "t", "<!DOCTYPE a>" * 250000),
    "unbalanced_replacement_text": feed(doctype([("x", "</title><title>injected")]), "&x;"),
    "entity_name_of_50_characters": feed(doctype([("n" * 50, "long")]), "&" + "n" * 50 + ";"),
    "utf7_declared": '<?xml version="1.0" encoding="UTF-7"?>\n'
    + feed("", "+ADw-script+AD4-alert(1)+ADw-/script+AD4-"),
    "encoding_name_of_100_kb": f'<?xml version="1.0" encoding="{"x" * 100000}"?>\n'
    + feed("", "t"),
}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, text in CASES.items():
        with open(os.path.join(folder, name + ".xml"), "w", encoding="ascii") as file:
            file.write(text)


if __name__ == "__main__":
    main()
