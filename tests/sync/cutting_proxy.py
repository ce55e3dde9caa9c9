"""A proxy on loopback between the binary and the server that cuts the connection in the
middle of an answer: the chosen request reaches the server, which does what it asks, and only
the first bytes of its answer come back. Each connection here carries one request: the
request is passed on asking the server to close after its answer (Radicale does so anyway)."""

import socket
import threading


def read_request(conn):
    """One whole request (head and body by its Content-Length), or None at the end."""
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(65536)
        if not chunk:
            return None
        data += chunk
    head, _, body = data.partition(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value)
    while len(body) < length:
        chunk = conn.recv(65536)
        if not chunk:
            return None
        body += chunk
    return head + b"\r\n\r\n" + body


def closing(request):
    """`request` with Connection: close in place of what it said of its connection."""
    head, _, body = request.partition(b"\r\n\r\n")
    lines = [l for l in head.split(b"\r\n") if not l.lower().startswith(b"connection:")]
    return b"\r\n".join(lines + [b"Connection: close"]) + b"\r\n\r\n" + body


class CuttingProxy:
    def __init__(self, upstream_port):
        self.upstream = upstream_port
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.cut = None
        self.lock = threading.Lock()
        threading.Thread(target=self.accept, daemon=True).start()

    def cut_answer(self, method, body_has, nth, keep):
        """Cut the answer to the nth request of `method` whose body holds `body_has` after
        `keep` bytes; returns a function telling whether that cut was made."""
        with self.lock:
            self.cut = {"method": method, "has": body_has, "left": nth, "keep": keep, "done": False}
        cut = self.cut
        return lambda: cut["done"]

    def accept(self):
        while True:
            conn, _ = self.listener.accept()
            threading.Thread(target=self.relay, args=(conn,), daemon=True).start()

    def keep_of(self, request):
        """The bytes of the answer to let through for `request`, or None for all of them."""
        with self.lock:
            c = self.cut
            if not c or c["done"] or not request.startswith(c["method"] + b" "):
                return None
            if c["has"] not in request.partition(b"\r\n\r\n")[2]:
                return None
            c["left"] -= 1
            if c["left"]:
                return None
            c["done"] = True
            return c["keep"]

    def relay(self, conn):
        with conn:
            request = read_request(conn)
            if request is None:
                return
            keep = self.keep_of(request)
            with socket.create_connection(("127.0.0.1", self.upstream)) as up:
                up.sendall(closing(request))
                answer = b""
                while chunk := up.recv(65536):
                    answer += chunk
            conn.sendall(answer if keep is None else answer[:keep])
