#!/usr/bin/env python3
"""Serves the built web page (build-web/site) on 127.0.0.1 only.

    scripts/serve_web.py [--port N] [--dir build-web/site]

Files with a NAME.gz beside them are sent compressed (Content-Encoding: gzip) to browsers that
accept it; .wasm goes out as application/wasm so the browser compiles it while it downloads.
Prints the address once it listens. Port 0 picks a free port.
"""
import argparse
import http.server
import os
import pathlib
import sys

TYPES = {
    ".wasm": "application/wasm",
    ".js": "text/javascript",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".html": "text/html; charset=utf-8",
    ".json": "application/json",
    ".png": "image/png",
}


class Handler(http.server.SimpleHTTPRequestHandler):
    def end_headers(self):
        # The service worker keeps the offline copy; the server always answers with the current build.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        packed = path + ".gz"
        ctype = TYPES.get(pathlib.Path(path).suffix, "application/octet-stream")
        gzip_ok = "gzip" in self.headers.get("Accept-Encoding", "")
        if gzip_ok and os.path.isfile(packed):
            f = open(packed, "rb")
            self.send_response(200)
            self.send_header("Content-Type", ctype)
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
            self.send_header("Vary", "Accept-Encoding")
            self.end_headers()
            return f
        if os.path.isfile(path):
            f = open(path, "rb")
            self.send_response(200)
            self.send_header("Content-Type", ctype)
            self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
            self.end_headers()
            return f
        return super().send_head()

    def log_message(self, fmt, *args):
        if os.environ.get("FIZZ_SERVE_LOG"):
            super().log_message(fmt, *args)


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
