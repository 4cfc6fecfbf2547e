#!/usr/bin/env python3
"""Times `kestrel-feed convert --to FORMAT FILE` as a whole process beside the floor, a bare
pugixml load of the same file in a process of its own (`kestrel-parse-loop pugixml FILE 1`),
interleaved in rounds so a change of the machine's load falls on all, and prints a Markdown
table: best CPU time (user + system, from wait4) of each, their ratio, and convert's peak
resident set over the file size. Beside them, `kestrel-feed check FILE` (the same read, the
model freed, nothing written) gives the read's share of convert; the rest is the write's.

    python3 bench/convert_check.py BUILD FEEDS [--counts 50000] [--runs 5]
"""

import argparse
import os
import subprocess


def run(command):
    """CPU seconds and peak resident KiB of one run of command; its output is dropped."""
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit("failed: " + " ".join(command))
    return usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("feeds")
    parser.add_argument("--counts", type=int, nargs="+", default=[50000])
    parser.add_argument("--formats", nargs="+", default=["rss", "rdf", "itunes", "atom"])
    parser.add_argument("--runs", type=int, default=5)
    options = parser.parse_args()
    convert = os.path.join(options.build, "cli", "kestrel-feed")
    loop = os.path.join(options.build, "bench", "kestrel-parse-loop")
    print("| document | size MB | floor CPU ms | convert CPU ms | convert x floor | peak / file "
          "| read alone CPU ms | write CPU ms | write x floor |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|")
    for count in options.counts:
        for fmt in options.formats:
            path = os.path.join(options.feeds, "%s-%d.xml" % (fmt, count))
            size = os.path.getsize(path)
            floor, ours, read, peak = [], [], [], 0
            for _ in range(options.runs):
                floor.append(run([loop, "pugixml", path, "1"])[0])
                cpu, rss = run([convert, "convert", "--to", fmt, path])
                ours.append(cpu)
                peak = max(peak, rss)
                read.append(run([convert, "check", path])[0])
            write = min(ours) - min(read)
            print("| %s-%d | %.1f | %.0f | %.0f | %.2f | %.2f | %.0f | %.0f | %.2f |" % (
                fmt, count, size / 1e6, min(floor) * 1e3, min(ours) * 1e3,
                min(ours) / min(floor), peak * 1024 / size, min(read) * 1e3, write * 1e3,
                write / min(floor)))


if __name__ == "__main__":
    main()
