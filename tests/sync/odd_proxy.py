"""A proxy on loopback between the binary and a real server that makes the server's answers
odd, or runs something while the binary waits for an answer."""

import socket
import threading

from cutting_proxy import closing, read_request

REFUSED_412 = b"HTTP/1.1 412 Precondition Failed\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"


class OddProxy:
    """Passes each request on, one a connection; `no_put_etag` takes the ETag out of PUT
    answers, `refuse_changes` answers every PUT with If-Match 412 without passing it on, and
    `before_put`, when set, is called with each PUT before it is passed on (the client then
    waits for its answer)."""

    def __init__(self, upstream_port):
        self.upstream = upstream_port
        self.no_put_etag = False
        self.refuse_changes = False
        self.before_put = None
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        while True:
            conn, _ = self.listener.accept()
            threading.Thread(target=self.relay, args=(conn,), daemon=True).start()

    def relay(self, conn):
        with conn:
            request = read_request(conn)
            if request is None:
                return
            head = request.partition(b"\r\n\r\n")[0].lower()
            is_put = request.startswith(b"PUT ")
            if is_put and self.refuse_changes and b"\r\nif-match:" in head:
                conn.sendall(REFUSED_412)
                return
            if is_put and self.before_put:
                self.before_put(request)
            with socket.create_connection(("127.0.0.1", self.upstream)) as up:
                up.sendall(closing(request))
                answer = b""
                while chunk := up.recv(65536):
                    answer += chunk
            if is_put and self.no_put_etag:
                top, _, body = answer.partition(b"\r\n\r\n")
                top = b"\r\n".join(l for l in top.split(b"\r\n") if not l.lower().startswith(b"etag:"))
                answer = top + b"\r\n\r\n" + body
            conn.sendall(answer)
