#!/usr/bin/env python3
"""A web host for the news viewer's end-to-end tests: serves the news page at /client_data/news.

Usage: news_server.py SCENARIO. Prints "port <port>", then one line per event, flushed at once:
"GET <path>" when a request arrives, "dropped <path>" when the client closed a connection whose answer
was being held. Runs until killed.

Scenarios (what /client_data/news answers):
  items    two items, each with a web link and a thumbnail (/thumbs/1.png, /thumbs/2.png, solid colours)
  eleven   two items' fields plus a NUL at the very end: eleven fields, which the viewer refuses
  failing  500 Internal Server Error the first time, the two items of "items" afterwards
  slow     nothing: the answer is held until the client closes the connection
"""

import http.server
import struct
import sys
import threading
import zlib

# Width, height and colour of each thumbnail.
THUMBNAILS = {"/thumbs/1.png": (556, 278, (255, 0, 0)), "/thumbs/2.png": (278, 100, (0, 0, 255))}

print_lock = threading.Lock()


def report(line):
    with print_lock:
        print(line, flush=True)


def png(width, height, colour):
    """A PNG of one colour (8-bit RGB, no filter)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    row = b"\x00" + bytes(colour) * width
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(row * height))
            + chunk(b"IEND", b""))


def items_page(base):
    fields = ["Update", base + "/story/1", "New ships", "Two hulls join the yards.", base + "/thumbs/1.png",
              "Event", base + "/story/2", "Festival", "Lights over the station.", base + "/thumbs/2.png"]
    return "\0".join(fields).encode()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def answer(self, status, body, kind="application/octet-stream"):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        report("GET " + self.path)
        scenario = self.server.scenario
        base = "http://127.0.0.1:%d" % self.server.server_address[1]
        if self.path in THUMBNAILS:
            self.answer(200, png(*THUMBNAILS[self.path]), "image/png")
        elif self.path != "/client_data/news":
            self.answer(404, b"not here")
        elif scenario == "items":
            self.answer(200, items_page(base))
        elif scenario == "eleven":
            self.answer(200, items_page(base) + b"\0")
        elif scenario == "failing" and not self.server.failed_once:
            self.server.failed_once = True
            self.answer(500, b"broken")
        elif scenario == "failing":
            self.answer(200, items_page(base))
        elif scenario == "slow":
            # Hold the answer: wait for the client to close its end.
            try:
                while self.connection.recv(4096):
                    pass
            except OSError:
                pass
            report("dropped " + self.path)


def main():
    if len(sys.argv) != 2 or sys.argv[1] not in ("items", "eleven", "failing", "slow"):
        sys.exit(__doc__)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.scenario = sys.argv[1]
    server.failed_once = False
    report("port %d" % server.server_address[1])
    server.serve_forever()


if __name__ == "__main__":
    main()
