#!/usr/bin/env python3
"""CPU time and peak memory of `kestrel-feed check` on each hostile document of
tests/hostile/make_hostile.py, each in a fresh process: the best CPU time (user + system) of
RUNS runs, the peak resident size, and how far beyond the peak of a small feed it goes, as a
multiple of the document's size. Prints a Markdown table, with the exit status and the line
that check printed. Build Release for figures worth quoting:

    python3 bench/hostile_check.py BUILD_DIR [--runs 5]
"""
import argparse
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "hostile"))
import make_hostile  # noqa: E402

SMALL_FEED = ('<rss version="2.0"><channel><title>t</title><link>l</link>'
              "<description>d</description></channel></rss>")


def run(command, runs, folder):
    """Best CPU seconds, peak resident KiB, exit status and output of command. GNU time starts
    it: a child of this script would count the script's own size in its peak."""
    best_cpu, peak = None, 0
    measures = os.path.join(folder, "time.txt")
    for _ in range(runs):
        done = subprocess.run(["/usr/bin/time", "-f", "%U %S %M", "-o", measures] + command,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, check=False)
        with open(measures, encoding="ascii") as file:
            user, system, resident = file.read().split()[-3:]
        cpu = float(user) + float(system)
        best_cpu = cpu if best_cpu is None else min(best_cpu, cpu)
        peak = max(peak, int(resident))
    return best_cpu, peak, done.returncode, done.stdout.decode("utf-8", "replace").strip()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=5)
    arguments = parser.parse_args()
    program = os.path.join(arguments.build, "cli", "kestrel-feed")
    with tempfile.TemporaryDirectory() as folder:
        small = os.path.join(folder, "small.xml")
        with open(small, "w", encoding="ascii") as file:
            file.write(SMALL_FEED)
        _, floor, _, _ = run([program, "check", small], arguments.runs, folder)
        print(f"Peak of a small feed: {floor / 1024:.1f} MiB\n")
        print("| document | size | CPU | peak | beyond the small feed's | exit | check says |")
        print("|---|---:|---:|---:|---:|---:|---|")
        for name, text in make_hostile.CASES.items():
            path = os.path.join(folder, name + ".xml")
            with open(path, "w", encoding="ascii") as file:
                file.write(text)
            cpu, peak, status, output = run([program, "check", path], arguments.runs, folder)
            said = output.split(": ", 1)[-1]
            if len(said) > 48:
                said = said[:48] + "..."
            # GNU time counts in hundredths of a second.
            shown_cpu = f"{cpu:.2f} s" if cpu > 0 else "< 0.01 s"
            # The peak of a document under 100 KB is within the noise of the small feed's.
            beyond = max(0, peak - floor) * 1024 / len(text)
            shown_beyond = f"{beyond:.1f}x" if len(text) >= 100_000 else "-"
            print(f"| {name} | {len(text) / 1e6:.3f} MB | {shown_cpu} | {peak / 1024:.1f} MiB "
                  f"| {shown_beyond} | {status} | {said} |")


if __name__ == "__main__":
    main()
