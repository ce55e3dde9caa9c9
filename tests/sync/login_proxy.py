"""Basic authentication in front of a server that has none of its own (Xandikos): alice with
her password is let through to the server on `upstream` (a connection of its own for each
request, so none is ever found closed by the server), anyone else gets 401. It counts the
requests it passes on and knows when each open connection has had its answer, so that a test
can wait for a killed client's work."""

import http.client
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from sync_helpers import BASIC, fail

# Said by each hop for itself alone; the proxy sets its own.
HOP_BY_HOP = {"connection", "keep-alive", "transfer-encoding", "content-length", "te", "trailer",
              "upgrade", "proxy-authorization", "proxy-authenticate"}


class Relay(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def setup(self):
        super().setup()
        with self.server.lock:
            self.server.open_connections += 1

    def finish(self):
        try:
            super().finish()
        finally:
            with self.server.lock:
                self.server.open_connections -= 1

    def body(self):
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            data = b""
            while size := int(self.rfile.readline().split(b";")[0], 16):
                data += self.rfile.read(size)
                self.rfile.readline()
            while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                pass
            return data
        return self.rfile.read(int(self.headers.get("Content-Length") or 0))

    def answer(self, status, reason, headers, data):
        self.send_response(status, reason)
        for name, value in headers:
            if name.lower() not in HOP_BY_HOP:
                self.send_header(name, value)
        if self.command != "HEAD":
            self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)

    def relay(self):
        data = self.body()
        if self.headers.get("Authorization") != BASIC:
            return self.answer(401, None, [("WWW-Authenticate", 'Basic realm="tolvane test"')], b"")
        with self.server.lock:
            self.server.requests += 1
        headers = {k: v for k, v in self.headers.items() if k.lower() not in HOP_BY_HOP}
        upstream = http.client.HTTPConnection("127.0.0.1", self.server.upstream, timeout=600)
        try:
            upstream.request(self.command, self.path, data, headers)
            r = upstream.getresponse()
            status, reason, headers, data = r.status, r.reason, r.getheaders(), r.read()
        finally:
            upstream.close()
        self.answer(status, reason, headers, data)

    do_GET = do_HEAD = do_PUT = do_DELETE = do_PROPFIND = do_PROPPATCH = do_REPORT = relay
    do_MKCOL = do_OPTIONS = do_POST = do_MOVE = do_COPY = relay


class Listener(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        """A client killed in the middle of its answer is what the kill test does: not told."""
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)


class LoginProxy:
    def __init__(self, port, upstream):
        self.port = port
        self.upstream = upstream
        self.http = None
        self.passed = 0  # by the listeners stopped before this one

    def start(self):
        self.http = Listener(("127.0.0.1", self.port), Relay)
        self.http.upstream = self.upstream
        self.http.lock = threading.Lock()
        self.http.requests = 0
        self.http.open_connections = 0
        threading.Thread(target=self.http.serve_forever, daemon=True).start()

    def stop(self):
        self.passed += self.http.requests
        self.http.shutdown()
        self.http.server_close()

    def requests(self):
        return self.passed + self.http.requests

    def wait_idle(self):
        """Until no client connection is open: each request on it has had its answer. It holds
        for two looks in a row, so a connection that a killed client left in the queue is seen."""
        quiet = 0
        for _ in range(1200):
            with self.http.lock:
                busy = self.http.open_connections
            quiet = quiet + 1 if busy == 0 else 0
            if quiet == 2:
                return
            time.sleep(0.05)
        fail("the server is still busy after a minute")
