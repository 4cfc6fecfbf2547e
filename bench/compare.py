#!/usr/bin/env python3
"""Times kestrel_feed against a bare pugixml load (the floor; a bare simdjson parse for JSON Feed)
and the feed libraries users pick instead, on the same generated documents in one run, and
prints a Markdown table.

    python3 bench/compare.py [--counts 50000] [--formats rss atom rdf itunes json]
                             [--readers "pugixml load (floor)" "kestrel_feed (in-process)" ...]

Installs the peers (tools/bootstrap.sh --bench, npm ci in bench/peers), builds a Release (-O2)
tree in build-bench and the peer drivers there, writes the documents with bench/make_feeds.py,
then runs every reader in a process of its own. Each driver reads its file before the clock
starts and prints {"items", "best", "median", "best_cpu", "baseline_kb"}; peak memory is the
process's maximum resident set from wait4. `kestrel-feed read` is timed as a whole process
(start-up, reading the file and printing the JSON included).

The machine may be shared: CPU time is the figure the ratios use, since it does not grow when
other processes take the cores; wall time is shown beside it, with the load average.
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build-bench")
FEEDS = os.path.join(BUILD, "bench", "feeds")
PEERS = os.path.join(ROOT, "bench", "peers")
PEER_BUILD = os.path.join(BUILD, "bench", "peers")
SYSTEM_PYTHON = "/usr/bin/python3"  # the interpreter python3-feedparser installs into
FLOOR = "pugixml load (floor)"
JSON_FLOOR = "simdjson parse (floor)"
OURS = "kestrel_feed (in-process)"
# The readers that take a JSON Feed through the same entry point as the XML formats (KDE
# Syndication reads no JSON Feed).
JSON_READERS = {JSON_FLOOR, OURS, "kestrel-feed read", "gofeed", "feedsmith", "feedparser"}


def run(command, **options):
    """Runs a preparation step; its output goes to standard error, which keeps standard output
    for the table alone."""
    print("compare: " + " ".join(command), file=sys.stderr)
    options.setdefault("stdout", sys.stderr)
    subprocess.run(command, check=True, **options)


def prepare():
    run(["bash", os.path.join(ROOT, "tools", "bootstrap.sh"), "--bench"])
    run(["cmake", "-S", ROOT, "-B", BUILD, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
         "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG", "-DKESTREL_SANITIZE=OFF",
         "-DKESTREL_BUILD_APP=OFF", "-DKESTREL_BUILD_TESTS=OFF", "-DKESTREL_BUILD_BENCH=ON"],
        stdout=subprocess.DEVNULL)
    run(["cmake", "--build", BUILD, "-j2", "--target", "kestrel-parse-loop", "kestrel-feed"])
    os.makedirs(PEER_BUILD, exist_ok=True)
    environment = dict(os.environ, GO111MODULE="off", GOPATH="/usr/share/gocode",
                       GOFLAGS="", GOCACHE=os.path.join(PEER_BUILD, "gocache"))
    run(["go", "build", "-o", os.path.join(PEER_BUILD, "gofeed-driver"), "."],
        cwd=os.path.join(PEERS, "gofeed"), env=environment)
    qt = subprocess.run(["pkg-config", "--cflags", "--libs", "Qt5Core"], check=True,
                        capture_output=True, text=True).stdout.split()
    run(["g++", "-O2", "-std=c++17", "-fPIC", os.path.join(PEERS, "syndication_driver.cpp"),
         "-o", os.path.join(PEER_BUILD, "syndication-driver"), "-I/usr/include/KF5/Syndication",
         "-I/usr/include/KF5/Syndication/syndication", *qt, "-lKF5Syndication"])
    run(["npm", "ci", "--no-audit", "--no-fund", "--silent"], cwd=PEERS)
    run([sys.executable, os.path.join(ROOT, "bench", "make_feeds.py"), FEEDS])


def tools():
    """(name, command prefix taking FILE REPEATS, whether it speaks the driver protocol)."""
    loop = os.path.join(BUILD, "bench", "kestrel-parse-loop")
    return [
        (FLOOR, [loop, "pugixml"], True),
        (JSON_FLOOR, [loop, "simdjson"], True),
        (OURS, [loop, "kestrel"], True),
        ("kestrel-feed read", [os.path.join(BUILD, "cli", "kestrel-feed"), "read"], False),
        ("KDE Syndication", [os.path.join(PEER_BUILD, "syndication-driver")], True),
        ("gofeed", [os.path.join(PEER_BUILD, "gofeed-driver")], True),
        ("feedsmith", ["node", os.path.join(PEERS, "feedsmith_driver.mjs")], True),
        ("feedparser", [SYSTEM_PYTHON, os.path.join(PEERS, "feedparser_driver.py")], True),
    ]


def document(kind, count):
    return os.path.join(FEEDS, f"{kind}-{count}." + ("json" if kind == "json" else "xml"))


def floor_of(kind):
    return JSON_FLOOR if kind == "json" else FLOOR


def tools_for(kind):
    """The readers of a document of kind, its floor first."""
    return [tool for tool in tools()
            if (tool[0] in JSON_READERS if kind == "json" else tool[0] != JSON_FLOOR)]


def repeats_for(name, size):
    """Enough runs for a stable best time, without spending minutes on the slow readers."""
    if size > 20e6:
        return 1 if name in ("feedparser", "feedsmith") else 3
    return 3 if name == "feedparser" else 10


def measure(name, prefix, protocol, path):
    size = os.path.getsize(path)
    command = prefix + [path, str(repeats_for(name, size))] if protocol else prefix + [path]
    with tempfile.TemporaryFile("w+") as out, tempfile.TemporaryFile("w+") as err:
        start = time.perf_counter()
        process = subprocess.Popen(command, stdout=out, stderr=err)
        # wait4 rather than Popen.wait: it also returns the child's peak resident set.
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.perf_counter() - start
        process.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        err.seek(0)
        if process.returncode != 0:
            raise RuntimeError(f"{name} failed on {path}: {err.read().strip()}")
        result = {"peak_kb": usage.ru_maxrss}
        if protocol:
            result.update(json.loads(out.read().strip().splitlines()[-1]))
        else:
            result.update({"items": None, "best": wall,
                           "best_cpu": usage.ru_utime + usage.ru_stime})
    return result


def table(results, counts, formats):
    lines = ["| document | size MB | reader | items | wall ms | CPU ms | MB/s (CPU) | peak RSS MB "
             "| peak / file | parse peak / file | CPU x floor | kestrel_feed faster by |",
             "|---|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|"]
    for kind in formats:
        for count in counts:
            path = document(kind, count)
            size = os.path.getsize(path)
            rows = results[(kind, count)]
            floor = rows[floor_of(kind)]["best_cpu"]
            ours = rows[OURS]["best_cpu"]
            for name, row in rows.items():
                cpu = row["best_cpu"]
                is_floor = name == floor_of(kind)
                speedup = "" if name.startswith("kestrel") or is_floor else f"{cpu / ours:.1f}x"
                items = "" if row["items"] is None or is_floor else row["items"]
                # What the parse itself added: peak minus the resident set before it started
                # (interpreter, libraries and the document's bytes already in memory).
                added = ("" if "baseline_kb" not in row else
                         f"{(row['peak_kb'] - row['baseline_kb']) * 1024 / size:.1f}")
                lines.append(
                    f"| {kind}-{count} | {size / 1e6:.1f} | {name} | {items} | "
                    f"{row['best'] * 1e3:.0f} | {cpu * 1e3:.0f} | {size / 1e6 / cpu:.0f} | "
                    f"{row['peak_kb'] / 1024:.0f} | {row['peak_kb'] * 1024 / size:.1f} | {added} | "
                    f"{cpu / floor:.1f} | {speedup} |")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--counts", type=int, nargs="+", default=[50000])
    parser.add_argument("--formats", nargs="+", default=["rss", "atom", "rdf", "itunes", "json"])
    names = [name for name, _, _ in tools()]
    parser.add_argument("--readers", nargs="+", choices=names, default=names,
                        help="time only these readers (the floors and kestrel_feed (in-process) "
                        "are always timed: the ratios need them), e.g. to leave out the slow "
                        "ones on large documents")
    parser.add_argument("--no-prepare", action="store_true",
                        help="use the builds and documents already in build-bench")
    arguments = parser.parse_args()
    if not arguments.no_prepare:
        prepare()
    load_before = os.getloadavg()
    results = {}
    for kind in arguments.formats:
        for count in arguments.counts:
            path = document(kind, count)
            results[(kind, count)] = {}
            for name, prefix, protocol in tools_for(kind):
                if name not in arguments.readers and name not in (floor_of(kind), OURS):
                    continue
                print(f"compare: {name} on {kind}-{count}", file=sys.stderr)
                row = measure(name, prefix, protocol, path)
                # The floor builds no model, so it has no items to count.
                if row["items"] is not None and row["items"] != count and name != floor_of(kind):
                    print(f"compare: {name} read {row['items']} of {count} items",
                          file=sys.stderr)
                results[(kind, count)][name] = row
                print(f"compare: {json.dumps(row)}", file=sys.stderr)
    load_after = os.getloadavg()
    with open(os.path.join(BUILD, "bench", "compare.json"), "w") as raw:
        json.dump({f"{kind}-{count}": rows for (kind, count), rows in results.items()}, raw,
                  indent=1)
    print(table(results, arguments.counts, arguments.formats))
    print(f"\nLoad average (1 min) {load_before[0]:.1f} before, {load_after[0]:.1f} after, "
          f"on {os.cpu_count()} cores; best of the runs per reader; CPU time = user + system.")


if __name__ == "__main__":
    main()
