#!/usr/bin/env python3
"""Start-up of a program that reads one small feed file, as a fresh process each time:
kestrel-startup-feed (links kestrel_feed) against kestrel-startup-pugixml (links pugixml only,
the floor). Prints the median and best wall and CPU time of each over RUNS runs, their
ratio, and the shared libraries the feed program loads.

    python3 bench/startup.py BUILD_DIR FEED_FILE [--runs 300]
"""
import argparse
import os
import statistics
import subprocess
import time


def measure(command, runs):
    walls, cpus = [], []
    for _ in range(runs):
        start = time.perf_counter()
        process = subprocess.Popen(command, stdout=subprocess.DEVNULL)
        _, status, usage = os.wait4(process.pid, 0)
        walls.append(time.perf_counter() - start)
        cpus.append(usage.ru_utime + usage.ru_stime)
        if os.waitstatus_to_exitcode(status) != 0:
            raise RuntimeError(f"{command} failed")
    return walls, cpus


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("feed")
    parser.add_argument("--runs", type=int, default=300)
    arguments = parser.parse_args()
    bench = os.path.join(arguments.build, "bench")
    programs = {
        "pugixml load (floor)": [os.path.join(bench, "kestrel-startup-pugixml"), arguments.feed],
        "kestrel_feed": [os.path.join(bench, "kestrel-startup-feed"), arguments.feed],
    }
    results = {}
    # Interleaved rounds, so a change of machine load falls on both alike.
    for _ in range(3):
        for name, command in programs.items():
            walls, cpus = measure(command, arguments.runs // 3)
            old = results.setdefault(name, ([], []))
            old[0].extend(walls)
            old[1].extend(cpus)
    print("| program | median wall ms | best wall ms | median CPU ms |")
    print("|---|---|---|---|")
    for name, (walls, cpus) in results.items():
        print(f"| {name} | {statistics.median(walls) * 1e3:.2f} | {min(walls) * 1e3:.2f} "
              f"| {statistics.median(cpus) * 1e3:.2f} |")
    floor, ours = results["pugixml load (floor)"], results["kestrel_feed"]
    print(f"\nkestrel_feed / floor: median wall {statistics.median(ours[0]) / statistics.median(floor[0]):.2f}x, "
          f"best wall {min(ours[0]) / min(floor[0]):.2f}x, "
          f"median CPU {statistics.median(ours[1]) / statistics.median(floor[1]):.2f}x")
    libraries = subprocess.run(["ldd", programs["kestrel_feed"][0]], capture_output=True,
                               text=True, check=True).stdout
    print(f"kestrel_feed program loads {len(libraries.strip().splitlines())} shared objects; "
          f"libcurl among them: {'libcurl' in libraries}")


if __name__ == "__main__":
    main()
