#!/usr/bin/env python3
"""Serves the browser build's site (default build-web/site) on 127.0.0.1.

    python3 tools/web/serve.py [FOLDER] [--port N]

Port 0 (the default) takes a free one; the address is printed on the first line.

It serves the site as a static host should (README, "Serving the browser build"): a file with
a precompressed copy beside it (NAME.br, NAME.gz) goes out as that copy with its
Content-Encoding when the browser accepts it; a file whose name carries its content's hash
(index.0123456789abcdef.wasm) is kept by the browser for a year, unasked; everything else
(the page, the service worker, the manifest) is asked for again each time.
"""
import argparse
import functools
import http.server
import os
import re
import sys

HASHED = re.compile(r"\.[0-9a-f]{16}\.[a-z0-9]+$")
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def accepted_encodings(header):
    """The codings an Accept-Encoding header allows ("br;q=0" refuses br)."""
    out = set()
    for part in header.split(","):
        name, _, params = part.strip().partition(";")
        q = 1.0
        for p in params.split(";"):
            k, _, v = p.strip().partition("=")
            if k == "q":
                try:
                    q = float(v)
                except ValueError:
                    q = 0.0
        if name and q > 0:
            out.add(name.strip().lower())
    return out


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".webmanifest": "application/manifest+json",
        ".ico": "image/x-icon",
    }
    # Bytes sent since last set to 0, headers included (the measuring script reads it).
    bytes_sent = 0
    # Off: answers nothing, as a host that has gone away (the offline test).
    refusing = False

    def send_head(self):
        if Handler.refusing:
            self.close_connection = True
            self.send_error(503)
            return None
        path = self.translate_path(self.path)
        self._encoding = None
        if os.path.isfile(path):
            accepted = accepted_encodings(self.headers.get("Accept-Encoding", ""))
            for name, suffix in ENCODINGS:
                if name in accepted and os.path.isfile(path + suffix):
                    self._encoding = (name, path + suffix, self.guess_type(path))
                    break
        if not self._encoding:
            return super().send_head()
        name, file, ctype = self._encoding
        f = open(file, "rb")
        self.send_response(200)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Encoding", name)
        self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
        self.end_headers()
        return f

    def end_headers(self):
        path = self.path.split("?", 1)[0]
        if HASHED.search(path):
            self.send_header("Cache-Control", "public, max-age=31536000, immutable")
        else:
            # The page and the service worker are asked for each time, so a new build is seen.
            self.send_header("Cache-Control", "no-cache")
        self.send_header("Vary", "Accept-Encoding")
        super().end_headers()

    def send_header(self, keyword, value):
        Handler.bytes_sent += len(keyword) + len(str(value)) + 4
        super().send_header(keyword, value)

    def copyfile(self, source, outputfile):
        start = source.tell()
        super().copyfile(source, outputfile)
        Handler.bytes_sent += source.tell() - start

    def log_message(self, *args):
        pass


def make_server(folder, port=0):
    handler = functools.partial(Handler, directory=folder)
    return http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("folder", nargs="?", default="build-web/site")
    ap.add_argument("--port", type=int, default=0)
    a = ap.parse_args()
    server = make_server(a.folder, a.port)
    print(f"serving {a.folder} at http://127.0.0.1:{server.server_port}/index.html", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
