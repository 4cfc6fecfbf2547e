#!/usr/bin/env python3
"""A feed host in front of kestrel-service, for the end-to-end run of background watching: the
watch "lens" has moved for good (301 to the service itself), every other watch is fetched from
the service and sent on gzip-compressed (validators and a 304 passed through). Listens on a
free 127.0.0.1 port, prints "front http://127.0.0.1:PORT" once ready, and logs one line per
request: "<status> <watch> <how>".

    feed_front.py SERVICE_URL
"""
import gzip
import http.server
import sys
import urllib.error
import urllib.parse
import urllib.request

SERVICE = sys.argv[1].rstrip("/")


class Front(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def note(self, status, watch, how):
        print(f"{status} {watch} {how}", flush=True)

    def do_GET(self):
        query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query)
        watch = query.get("form_keyword", [""])[0]
        if watch == "lens":
            self.send_response(301)
            self.send_header("Location", SERVICE + self.path)
            self.send_header("Content-Length", "0")
            self.end_headers()
            self.note(301, watch, "moved")
            return
        request = urllib.request.Request(SERVICE + self.path)
        for name in ("If-None-Match", "If-Modified-Since"):
            if self.headers.get(name):
                request.add_header(name, self.headers[name])
        try:
            with urllib.request.urlopen(request, timeout=20) as answer:
                status, headers, body = answer.status, answer.headers, answer.read()
        except urllib.error.HTTPError as error:
            status, headers, body = error.code, error.headers, error.read()
        compress = status == 200 and "gzip" in self.headers.get("Accept-Encoding", "")
        if compress:
            body = gzip.compress(body)
        self.send_response(status)
        for name in ("Content-Type", "ETag", "Last-Modified"):
            if headers.get(name):
                self.send_header(name, headers[name])
        if compress:
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if status != 304:
            self.wfile.write(body)
        self.note(status, watch, "gzip" if compress else "plain")


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Front)
print(f"front http://127.0.0.1:{server.server_address[1]}", flush=True)
server.serve_forever()
