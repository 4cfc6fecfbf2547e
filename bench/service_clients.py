#!/usr/bin/env python3
"""How kestrel-service answers a normal client while hostile ones hold connections to it.

Starts the service on a free loopback port and times feed requests (each on a fresh
connection, as the tray program makes them) in three settings: alone; while 50 clients send
their requests a byte a second and 1,000 hold connections without sending anything (each one
reconnecting as soon as the service lets it go, so all 1,050 stay connected throughout); and
while a client sends a 256 MiB request body, with the service's peak memory before and after.

    python3 bench/service_clients.py build-bench/service/kestrel-service

Prints one table row per setting. Loopback only.
"""

import argparse
import concurrent.futures
import os
import re
import resource
import selectors
import socket
import statistics
import subprocess
import sys
import threading
import time
from pathlib import Path

FEED = "/export_feeds.php?document_type=rss&limit=10&form_keyword=camera"
REQUEST = f"GET {FEED} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n".encode()


def start_service(exe, catalogue):
    process = subprocess.Popen(
        [exe, "--port", "0", "--catalogue", catalogue], stderr=subprocess.PIPE, text=True
    )
    for line in process.stderr:
        found = re.search(r" on http://127\.0\.0\.1:(\d+)", line)
        if found:
            break
    else:
        sys.exit("kestrel-service did not start")
    # The service logs every request; keep its pipe drained.
    threading.Thread(target=lambda: [None for _ in process.stderr], daemon=True).start()
    return process, int(found.group(1))


def memory_kib(pid, field):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith(field + ":"):
            return int(line.split()[1])
    return 0


def timed_request(port, timeout=60):
    """Seconds from connect to the whole answer, and its status (0: none within timeout)."""
    start = time.perf_counter()
    answer = b""
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
            s.sendall(REQUEST)
            while chunk := s.recv(65536):
                answer += chunk
    except OSError:
        answer = b""
    return time.perf_counter() - start, int(answer[9:12] or 0)


def time_requests(port, count, spacing):
    times, statuses = [], set()
    for _ in range(count):
        seconds, status = timed_request(port)
        times.append(seconds)
        statuses.add(status)
        time.sleep(spacing)
    return times, statuses


class Crowd:
    """Slow and idle clients on one selector thread, reconnecting whenever they are let go."""

    def __init__(self, port, slow, idle):
        self.port = port
        self.selector = selectors.DefaultSelector()
        self.stop = threading.Event()
        self.cut_off = 0
        self.unconnected = 0
        self.request = REQUEST
        kinds = ["slow"] * slow + ["idle"] * idle
        # In parallel: a service that does not accept leaves each connect waiting for its
        # time-out.
        with concurrent.futures.ThreadPoolExecutor(64) as pool:
            for kind, s in zip(kinds, pool.map(self.open, kinds)):
                self.add(kind, s)
        self.thread = threading.Thread(target=self.run, daemon=True)

    def open(self, kind):
        try:
            return socket.create_connection(("127.0.0.1", self.port), timeout=3)
        except OSError:
            return None

    def add(self, kind, s):
        if s is None:
            self.unconnected += 1
            return
        s.setblocking(False)
        self.selector.register(s, selectors.EVENT_READ, [kind, 0])

    def connect(self, kind):
        self.add(kind, self.open(kind))

    def run(self):
        next_byte = time.monotonic()
        while not self.stop.is_set():
            for key, _ in self.selector.select(timeout=0.05):
                try:
                    data = key.fileobj.recv(65536)
                except OSError:
                    data = b""
                if not data:  # let go: come back at once
                    self.cut_off += 1
                    kind = key.data[0]
                    self.selector.unregister(key.fileobj)
                    key.fileobj.close()
                    self.connect(kind)
            if time.monotonic() >= next_byte:
                next_byte += 1.0
                for key in list(self.selector.get_map().values()):
                    kind, sent = key.data
                    if kind == "slow" and sent < len(self.request) - 1:
                        try:
                            key.fileobj.send(self.request[sent : sent + 1])
                            key.data[1] = sent + 1
                        except OSError:
                            pass
        for key in list(self.selector.get_map().values()):
            key.fileobj.close()

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *_):
        self.stop.set()
        self.thread.join()


def big_body(port, size, seconds):
    """Sends a request head announcing size bytes, then body bytes for up to seconds; the
    status answered and the bytes the service took before closing."""
    head = (
        f"POST /export_feeds.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: {size}\r\n\r\n"
    ).encode()
    sent = 0
    with socket.create_connection(("127.0.0.1", port), timeout=5) as s:
        s.sendall(head)
        block = b"x" * 65536
        end = time.monotonic() + seconds
        try:
            while sent < size and time.monotonic() < end:
                sent += s.send(block)
        except OSError:
            pass
        try:
            answer = s.recv(4096)
        except OSError:
            answer = b""
    return int(answer[9:12] or 0), sent


def row(name, times, statuses):
    ms = sorted(t * 1000 for t in times)
    print(
        f"| {name} | {len(ms)} | {statistics.median(ms):.1f} | {ms[int(len(ms) * 0.95) - 1]:.1f} "
        f"| {ms[-1]:.1f} | {', '.join(map(str, sorted(statuses)))} |"
    )


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("service", help="the kestrel-service executable")
    parser.add_argument(
        "--catalogue", default=str(Path(__file__).resolve().parent.parent / "service/catalogue.tsv")
    )
    parser.add_argument("--slow", type=int, default=50)
    parser.add_argument("--idle", type=int, default=1000)
    parser.add_argument("--requests", type=int, default=60)
    args = parser.parse_args()

    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))

    process, port = start_service(args.service, args.catalogue)
    try:
        print("| setting | requests | median ms | p95 ms | max ms | statuses |")
        print("|---|---|---|---|---|---|")
        row("alone", *time_requests(port, args.requests, 0.0))
        with Crowd(port, args.slow, args.idle) as crowd:
            time.sleep(0.5)
            # Spread over more than the service's time-outs, so clients are cut off and
            # reconnect while the requests are made.
            results = time_requests(port, args.requests, 12.0 / args.requests)
            cut_off, unconnected = crowd.cut_off, crowd.unconnected
        row(f"{args.slow} slow + {args.idle} idle", *results)
        print(f"\nslow and idle clients let go (and reconnected) meanwhile: {cut_off}; "
              f"connects that failed in 3 s: {unconnected}")

        before = memory_kib(process.pid, "VmHWM")
        status, sent = big_body(port, 256 << 20, 3.0)
        after = memory_kib(process.pid, "VmHWM")
        print(
            f"256 MiB body: answered {status}, {sent / 1e6:.1f} MB sent before the service "
            f"closed; peak memory {before / 1024:.1f} MiB before, {after / 1024:.1f} MiB after"
        )
    finally:
        process.terminate()
        process.wait()


if __name__ == "__main__":
    main()
