#!/usr/bin/python3
"""Serves one folder on 127.0.0.1, as a static web server would: a file's precompressed copy
(name.br, name.gz) to a client that accepts its encoding, the file itself to one that does not.
Usage: serve.py FOLDER [PORT]; port 0, the default, takes a free one."""

import http.server
import os
import sys
import urllib.parse

TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm",
         ".webmanifest": "application/manifest+json", ".png": "image/png", ".md": "text/plain; charset=utf-8"}
# The page's own policy (its meta element), sent with every response so that it covers the service
# worker too; and frame-ancestors, which a meta element cannot carry: the page is framed nowhere.
POLICY = ("default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; img-src 'self'; "
          "connect-src 'self'; manifest-src 'self'; worker-src 'self'; base-uri 'none'; form-action 'none'; "
          "frame-ancestors 'none'")
# Best first.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def accepted(header):
    """The content codings that an Accept-Encoding header allows (q above 0)."""
    codings = set()
    for item in header.split(","):
        name, _, params = item.strip().partition(";")
        q = params.strip()
        if q.startswith("q="):
            try:
                if float(q[2:]) <= 0:
                    continue
            except ValueError:
                continue
        codings.add(name.strip().lower())
    return codings


class Handler(http.server.BaseHTTPRequestHandler):
    root = None
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        self.respond(body=True)

    def do_HEAD(self):
        self.respond(body=False)

    def resolve(self):
        """The file that the request names, or None: never one outside the folder, symbolic links
        followed included."""
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        if not path.startswith("/") or "\0" in path:
            return None
        if path.endswith("/"):
            path += "index.html"
        file = os.path.realpath(os.path.join(self.root, path.lstrip("/")))
        if os.path.commonpath([file, self.root]) != self.root or not os.path.isfile(file):
            return None
        return file

    def end_headers(self):
        # Every answer, errors and 304 included; a file is never taken for a type other than its own.
        self.send_header("Content-Security-Policy", POLICY)
        self.send_header("X-Content-Type-Options", "nosniff")
        super().end_headers()

    def respond(self, body):
        file = self.resolve()
        if file is None:
            self.send_error(404)
            return
        encoding = None
        sent = file
        codings = accepted(self.headers.get("Accept-Encoding", ""))
        for name, suffix in ENCODINGS:
            if name in codings and os.path.isfile(file + suffix):
                encoding, sent = name, file + suffix
                break
        with open(sent, "rb") as f:
            stat = os.fstat(f.fileno())
            # The service worker revalidates what the page has just downloaded. Nanoseconds: a build
            # may well change a file within the second.
            tag = '"%x-%x"' % (stat.st_mtime_ns, stat.st_size)
            if tag in self.headers.get("If-None-Match", "").replace(" ", "").split(","):
                self.send_response(304)
                self.send_header("ETag", tag)
                self.end_headers()
                return
            self.send_response(200)
            self.send_header("ETag", tag)
            self.send_header("Content-Type", TYPES.get(os.path.splitext(file)[1], "application/octet-stream"))
            self.send_header("Content-Length", str(stat.st_size))
            if encoding:
                self.send_header("Content-Encoding", encoding)
            if any(os.path.isfile(file + suffix) for _, suffix in ENCODINGS):
                self.send_header("Vary", "Accept-Encoding")
            self.end_headers()
            if body:
                self.wfile.write(f.read())


def main():
    Handler.root = os.path.realpath(sys.argv[1])
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
    print("Serving %s on http://127.0.0.1:%d/" % (Handler.root, server.server_address[1]), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
