#!/usr/bin/env python3
"""A patch server for the updater's tests, written from docs/protocol.md.

Publishes the files of one folder: a file "x" is installed as "x", "x.gz" as "x" (unpacked), "x.tar.gz" as
the regular files of the archive. Serves the TCP exchange (handshake, md5list), the same tasks as scrambled
HTTP form requests posted to /patch, the files over HTTP (with "Range: bytes=N-" and an optional cut of the
first transfers) and, when asked, over FTP.

Prints "port <tcp>", "http <port>" and, with --ftp, "ftp <port>" on standard output, then one JSON line per
md5list exchange: {"paths": [...], "staged": bool, "queued": [...]}. Runs until killed.

Fault switches (--fault): number0, wrong-validate, wrong-accept, no-end-mark, close, error-text,
bad-protocol, traversal, wrong-key (HTTP replies scrambled with a key the updater cannot know). With
--stall N, an HTTP transfer sends its first N bytes and then nothing until the updater gives up.
"""

import argparse
import gzip
import hashlib
import http.server
import io
import json
import os
import socket
import socketserver
import struct
import sys
import tarfile
import threading

END_MARK = b"\x00\xff\x00\xff\x00\xff\x00"
VALIDATION_WORD = b"REFITTER-READY"
ACCEPTANCE_WORD = b"REFITTER-ACCEPTED"
NOT_HASHED = "0123456789IMNOTHASHEDH9876543210"
SERVER_NUMBER = 123457


def handshake_answer(number):
    return (number & 0xFFFFFFFF) * 2654435761 + 40503 & 0xFFFFFFFF


def md5(data):
    return hashlib.md5(data).hexdigest()


def published_items(folder):
    """URL path -> {installed path: digest} for every file of the folder."""
    items = {}
    for root, _, names in os.walk(folder):
        for name in names:
            full = os.path.join(root, name)
            rel = os.path.relpath(full, folder).replace(os.sep, "/")
            with open(full, "rb") as handle:
                data = handle.read()
            if rel.endswith(".tar.gz"):
                files = {}
                with tarfile.open(fileobj=io.BytesIO(gzip.decompress(data))) as archive:
                    for member in archive.getmembers():
                        if member.isfile():
                            path = member.name[2:] if member.name.startswith("./") else member.name
                            files[path] = md5(archive.extractfile(member).read())
                items[rel] = files
            elif rel.endswith(".gz"):
                items[rel] = {rel[:-3]: md5(gzip.decompress(data))}
            else:
                items[rel] = {rel: md5(data)}
    return items


def parse_md5list(text):
    """The list's entries as {path without "./": digest}."""
    entries = {}
    for entry in text.split("`")[:-1]:
        digest, path = entry[:32], entry[32:]
        entries[path[2:] if path.startswith("./") else path] = digest
    return entries


def answer_md5list(entries, items, base):
    staged = NOT_HASHED in entries.values()
    # The placeholder's path stands for the paths left out; it is not listed itself.
    entries = {path: digest for path, digest in entries.items() if digest != NOT_HASHED}
    queued = []
    for url_path in sorted(items):
        for path, digest in items[url_path].items():
            if path not in entries:
                if staged:
                    continue
                queued.append(url_path)
                break
            if entries[path] != digest:
                queued.append(url_path)
                break
    return staged, [base + q for q in queued]


def encode_plus(text):
    return text.replace("+", ">*<")


ALPHABET = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
DELIMITER = "~"


def scramble_key(number):
    return (((number & 0xFFFFFFFF) * 2654435761 + 7) & 0xFFFFFFFF) % 61 + 1


def substitute(text, number, direction):
    key = scramble_key(number)
    counter = 3
    out = []
    for c in text:
        at = ALPHABET.find(c)
        if at < 0:
            out.append(c)
            continue
        out.append(ALPHABET[(at + direction * ((key + counter * 7) % 62)) % 62])
        counter = 3 if counter == 33 else counter + 1
    return "".join(out)


def scramble(text, number):
    return substitute("%d%s%s%s" % (len(text), DELIMITER, text, DELIMITER), number, 1)


def unscramble(text, number):
    """The body, or None when the text is not a frame scrambled with this number."""
    plain = substitute(text, number, -1)
    prefix, sep, rest = plain.partition(DELIMITER)
    if not sep or not prefix.isdigit() or len(prefix) > 10:
        return None
    length = int(prefix)
    if len(rest) < length + 1 or rest[length] != DELIMITER:
        return None
    return rest[:length]


class PatchTcpHandler(socketserver.BaseRequestHandler):
    def read_request(self):
        data = b""
        while END_MARK not in data:
            chunk = self.request.recv(65536)
            if not chunk:
                return None
            data += chunk
        body = data[: data.index(END_MARK)]
        code = body[0]
        param = body[1:]
        if param.endswith(b"\x00"):
            param = param[:-1]
        return code, param

    def reply(self, payload, end=True):
        self.request.sendall(payload + b"\x00" + (END_MARK if end else b""))

    def handle(self):
        server = self.server
        fault = server.fault
        while True:
            request = self.read_request()
            if request is None:
                return
            code, param = request
            if code == 1 and not param:
                number = 0 if fault == "number0" else SERVER_NUMBER
                self.reply(struct.pack("<i", number))
            elif code == 3 and fault == "close":
                self.server.answer_task("md5list", param.decode("latin-1"))
                self.request.shutdown(socket.SHUT_RDWR)
                return
            elif code == 3 and fault == "no-end-mark":
                self.request.sendall(self.server.answer_task("md5list", param.decode("latin-1")))
                threading.Event().wait(30)
                return
            else:
                task = {1: "authenticate", 2: "validate", 3: "md5list"}.get(code, "")
                self.reply(self.server.answer_task(task, param.decode("latin-1")))


class PatchTcpServer(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, folder, base, fault, output):
        super().__init__(("127.0.0.1", 0), PatchTcpHandler)
        self.folder = folder
        self.base = base
        self.fault = fault
        self.output = output
        self.lock = threading.Lock()

    def answer_task(self, task, param):
        """The reply text (bytes) to a task, as both links carry it (the TCP link's number aside)."""
        fault = self.fault
        if task == "validate":
            return b"NOPE" if fault == "wrong-validate" else VALIDATION_WORD
        if task == "authenticate" and not param:
            return str(0 if fault == "number0" else SERVER_NUMBER).encode()
        if task == "authenticate":
            accepted = param == str(handshake_answer(SERVER_NUMBER)) and fault != "wrong-accept"
            return ACCEPTANCE_WORD if accepted else b"REFITTER-REFUSED"
        if task != "md5list":
            return b""
        entries = parse_md5list(param)
        staged, urls = answer_md5list(entries, published_items(self.folder), self.base)
        listed = sorted(path for path, digest in entries.items() if digest != NOT_HASHED)
        self.record({"paths": listed, "staged": staged, "queued": urls})
        if fault == "error-text":
            payload = "Server is busy"
        elif fault == "bad-protocol":
            payload = self.base + "`gopher://example/x`"
        elif fault == "traversal":
            payload = self.base + "`" + self.base + "../evil.txt`"
        else:
            payload = "".join(u + "`" for u in [self.base] + urls)
        return encode_plus(payload).encode("latin-1")

    def record(self, exchange):
        with self.lock:
            self.output.write(json.dumps(exchange) + "\n")
            self.output.flush()


def make_http_handler(folder, cut_bytes, cut_times, output, lock, patch_server, stall_bytes=None):
    served = {}

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def do_POST(self):
            """A task as a scrambled form: fields and reply use the key of the server's number, or of 1."""
            from urllib.parse import unquote_to_bytes

            if self.path != "/patch":
                self.send_error(404)
                return
            body = self.rfile.read(int(self.headers.get("Content-Length", "0"))).decode("latin-1")
            pairs = [p.partition("=") for p in body.split("&")]
            fields = [(unquote_to_bytes(k).decode("latin-1"), unquote_to_bytes(v).decode("latin-1")) for k, _, v in pairs]
            for number in (SERVER_NUMBER, 1):
                plain = {unscramble(k, number): unscramble(v, number) for k, v in fields}
                if None not in plain and "task" in plain:
                    break
            else:
                self.send_error(400)
                return
            param = plain.get("param", "").replace(">*<", "+")
            with lock:
                output.write(json.dumps({"post": plain["task"], "key": number}) + "\n")
                output.flush()
            reply = patch_server.answer_task(plain["task"], param).decode("latin-1")
            if patch_server.fault == "wrong-key":
                number = 98765
            data = scramble(reply, number).encode("latin-1")
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def do_GET(self):
            from urllib.parse import unquote

            rel = unquote(self.path.lstrip("/"))
            full = os.path.realpath(os.path.join(folder, rel))
            if not full.startswith(os.path.realpath(folder) + os.sep) or not os.path.isfile(full):
                self.send_error(404)
                return
            with open(full, "rb") as handle:
                data = handle.read()
            start = 0
            requested = self.headers.get("Range")
            if requested and requested.startswith("bytes=") and requested.endswith("-"):
                start = int(requested[6:-1])
            with lock:
                count = served.get(rel, 0)
                served[rel] = count + 1
                output.write(json.dumps({"http": rel, "range": start}) + "\n")
                output.flush()
            body = data[start:]
            self.send_response(206 if start else 200)
            if start:
                self.send_header("Content-Range", "bytes %d-%d/%d" % (start, len(data) - 1, len(data)))
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if cut_bytes is not None and count < cut_times:
                self.wfile.write(body[:cut_bytes])
                self.wfile.flush()
                self.close_connection = True
                self.connection.shutdown(socket.SHUT_RDWR)
                return
            if stall_bytes is not None and len(body) > stall_bytes:
                self.wfile.write(body[:stall_bytes])
                self.wfile.flush()
                # Until the updater closes the connection.
                self.connection.settimeout(None)
                while self.connection.recv(4096):
                    pass
                self.close_connection = True
                return
            self.wfile.write(body)

    return Handler


def start_ftp(folder, cut_bytes, cut_times, output, lock):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import ThreadedFTPServer
    import logging

    # A handler of its own keeps the library from logging every command to standard error.
    logging.getLogger("pyftpdlib").addHandler(logging.NullHandler())
    logging.getLogger("pyftpdlib").propagate = False
    served = {}

    class CuttingFile:
        """Gives the first cut_bytes of a file, then fails the transfer."""

        def __init__(self, handle, limit):
            self.handle = handle
            self.limit = limit
            self.name = handle.name
            self.closed = False

        def read(self, size=-1):
            if self.limit <= 0:
                raise IOError("transfer cut")
            data = self.handle.read(min(size, self.limit) if size >= 0 else self.limit)
            self.limit -= len(data)
            return data

        def __getattr__(self, name):
            return getattr(self.handle, name)

        def close(self):
            self.closed = True
            self.handle.close()

    class Handler(FTPHandler):
        def ftp_RETR(self, file):
            rel = os.path.relpath(file, folder).replace(os.sep, "/")
            with lock:
                count = served.get(rel, 0)
                served[rel] = count + 1
                output.write(json.dumps({"ftp": rel, "range": self._restart_position}) + "\n")
                output.flush()
            return FTPHandler.ftp_RETR(self, file)

        def push_dtp_data(self, data, isproducer=False, file=None, cmd=None):
            if cmd == "RETR" and file is not None and cut_bytes is not None:
                rel = os.path.relpath(file.name, folder).replace(os.sep, "/")
                if served.get(rel, 0) <= cut_times:
                    data.file = CuttingFile(data.file, cut_bytes)
            return FTPHandler.push_dtp_data(self, data, isproducer, file, cmd)

    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(folder)
    Handler.authorizer = authorizer
    Handler.use_sendfile = False  # the cut needs every byte to pass through read()
    server = ThreadedFTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.address[1]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder", help="the published files")
    parser.add_argument("--fault", default="")
    parser.add_argument("--ftp", action="store_true", help="name FTP URLs instead of HTTP ones")
    parser.add_argument("--cut", type=int, default=None, help="cut transfers after this many bytes")
    parser.add_argument("--cut-times", type=int, default=1, help="how many transfers of a file are cut")
    parser.add_argument("--stall", type=int, default=None, help="stop sending files after this many bytes")
    args = parser.parse_args()

    folder = os.path.abspath(args.folder)
    out = sys.stdout
    lock = threading.Lock()

    tcp = PatchTcpServer(folder, "", args.fault, out)
    tcp.lock = lock
    http_server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), make_http_handler(folder, args.cut, args.cut_times, out, lock, tcp, args.stall)
    )
    http_server.daemon_threads = True
    threading.Thread(target=http_server.serve_forever, daemon=True).start()
    http_port = http_server.server_address[1]

    if args.ftp:
        ftp_port = start_ftp(folder, args.cut, args.cut_times, out, lock)
        tcp.base = "ftp://127.0.0.1:%d/" % ftp_port
    else:
        ftp_port = None
        tcp.base = "http://127.0.0.1:%d/" % http_port

    out.write("port %d\n" % tcp.server_address[1])
    out.write("http %d\n" % http_port)
    if ftp_port is not None:
        out.write("ftp %d\n" % ftp_port)
    out.flush()
    tcp.serve_forever()


if __name__ == "__main__":
    main()
