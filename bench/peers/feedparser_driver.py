"""feedparser_driver.py FILE REPEATS: parses FILE with feedparser REPEATS times and prints the
JSON line of the bench/compare.py driver protocol. Runs under Debian's /usr/bin/python3, which
python3-feedparser installs into."""

import json
import sys
import time

import feedparser


def resident_kb():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def main():
    path, repeats = sys.argv[1], max(1, int(sys.argv[2]))
    with open(path, "rb") as source:
        data = source.read()
    baseline = resident_kb()
    walls, cpus, items = [], [], 0
    for _ in range(repeats):
        wall, cpu = time.perf_counter(), time.process_time()
        feed = feedparser.parse(data)
        cpus.append(time.process_time() - cpu)
        walls.append(time.perf_counter() - wall)
        items = len(feed.entries)
        del feed
    walls.sort()
    print(json.dumps({"items": items, "best": walls[0], "median": walls[len(walls) // 2],
                      "best_cpu": min(cpus), "baseline_kb": baseline}))


if __name__ == "__main__":
    main()
