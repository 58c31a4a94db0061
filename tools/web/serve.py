#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Serves the page folder on 127.0.0.1 and prints its address.

    serve.py PAGE [PORT] [--compress]     (port 0 picks a free one; the first line printed is the
                                           URL; --compress sends gzip as a web host would)"""

import functools
import gzip
import http.server
import os
import sys

# What a host compresses: text and the program; pictures and music are compressed already.
COMPRESSED = (".wasm", ".js", ".data", ".json", ".html", ".webmanifest", ".txt")


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".webmanifest": "application/manifest+json",
                      ".js": "text/javascript", ".data": "application/octet-stream",
                      ".ogg": "audio/ogg"}
    compress = False
    packed = {}  # path -> (mtime, gzip bytes)

    def end_headers(self):
        # A rebuilt page is picked up by a reload.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def do_GET(self):
        path = self.translate_path(self.path)
        if (not self.compress or "gzip" not in self.headers.get("Accept-Encoding", "")
                or not path.endswith(COMPRESSED) or not os.path.isfile(path)):
            return super().do_GET()
        mtime = os.path.getmtime(path)
        cached = self.packed.get(path)
        if not cached or cached[0] != mtime:
            with open(path, "rb") as f:
                cached = (mtime, gzip.compress(f.read(), 6))
            self.packed[path] = cached
        body = cached[1]
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    page = args[0]
    port = int(args[1]) if len(args) > 1 else 8080
    Handler.compress = "--compress" in sys.argv
    handler = functools.partial(Handler, directory=page)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    except OSError:
        # Taken: any free port will do.
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    print("http://127.0.0.1:%d/" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
