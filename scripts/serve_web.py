#!/usr/bin/env python3
"""Serves the built web page (build-web/site) on 127.0.0.1 only.

    scripts/serve_web.py [--port N] [--dir build-web/site]

A file with NAME.br or NAME.gz beside it goes out compressed (Content-Encoding: br or gzip) to a
browser that accepts it; .wasm goes out as application/wasm so the browser compiles it while it
downloads. Files whose names carry their content's hash (the code, the packs, the icons, the manifest) may
be kept a year (Cache-Control: immutable); the page and the worker are checked each time.
Every answer carries validators (ETag, Last-Modified) and a matching conditional request gets 304.
Prints the address once it listens. Port 0 picks a free port.
"""
import argparse
import email.utils
import functools
import http.server
import os
import pathlib
import re
import sys
import threading

TYPES = {
    ".wasm": "application/wasm",
    ".js": "text/javascript",
    ".pack": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".html": "text/html; charset=utf-8",
    ".json": "application/json",
    ".png": "image/png",
}
HASHED = re.compile(r"\.[0-9a-f]{12}\.(js|wasm|pack|png|webmanifest)$")


def etag(path):
    st = os.stat(path)
    return '"%x-%x"' % (st.st_size, int(st.st_mtime_ns))


class Handler(http.server.SimpleHTTPRequestHandler):
    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            self.send_error(404, "File not found")
            return None
        accept = self.headers.get("Accept-Encoding", "")
        sent, encoding = path, None
        for enc, suffix in (("br", ".br"), ("gzip", ".gz")):
            if re.search(r"\b%s\b" % enc, accept) and os.path.isfile(path + suffix):
                sent, encoding = path + suffix, enc
                break
        tag = etag(sent)
        modified = email.utils.formatdate(os.stat(path).st_mtime, usegmt=True)
        ctype = TYPES.get(pathlib.Path(path).suffix, "application/octet-stream")
        if self.headers.get("If-None-Match") == tag:
            self.send_response(304)
            self.send_validators(path, tag, modified, encoding)
            self.end_headers()
            return None
        f = open(sent, "rb")
        self.send_response(200)
        self.send_header("Content-Type", ctype)
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
        self.send_validators(path, tag, modified, encoding)
        self.end_headers()
        return f

    def send_validators(self, path, tag, modified, encoding):
        self.send_header("ETag", tag)
        self.send_header("Last-Modified", modified)
        self.send_header("Vary", "Accept-Encoding")
        if HASHED.search(path):
            self.send_header("Cache-Control", "public, max-age=31536000, immutable")
        else:
            self.send_header("Cache-Control", "no-cache")

    def log_message(self, fmt, *args):
        if os.environ.get("FIZZ_SERVE_LOG"):
            super().log_message(fmt, *args)


def serve_in_background(site, handler=Handler):
    """Serves `site` on a free port of 127.0.0.1 from a thread: (server, its address)."""
    httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(handler, directory=str(site)))
    httpd.daemon_threads = True
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    return httpd, f"http://127.0.0.1:{httpd.server_address[1]}/"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--port", type=int, default=8080)
    ap.add_argument("--dir", default=str(pathlib.Path(__file__).resolve().parent.parent / "build-web/site"))
    a = ap.parse_args()
    site = pathlib.Path(a.dir)
    if not (site / "index.html").is_file():
        sys.exit(f"serve_web: no page in {site} (build it with scripts/build_web.sh)")
    handler = lambda *args, **kw: Handler(*args, directory=str(site), **kw)
    with http.server.ThreadingHTTPServer(("127.0.0.1", a.port), handler) as httpd:
        print(f"Fizzlebrook is served at http://127.0.0.1:{httpd.server_address[1]}/", flush=True)
        try:
            httpd.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
