#!/usr/bin/python3
"""A refused certificate and a failed TLS handshake are told in words through the real
binary: an https server on 127.0.0.1 with a self-signed certificate made here, and a port
that answers TLS with plain HTTP. Nothing of libcurl's or OpenSSL's own text is shown, and
nothing is set up."""

import os
import socket
import ssl
import subprocess
import tempfile
import threading

from sync_helpers import TOLVANE, check, sync_env


def self_signed(folder):
    key, cert = os.path.join(folder, "key.pem"), os.path.join(folder, "cert.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                    "-nodes", "-subj", "/CN=127.0.0.1", "-days", "2", "-keyout", key, "-out", cert],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return cert, key


def serve(listener, answer):
    """Takes connections until the listener is closed, each given to `answer`."""
    def loop():
        while True:
            try:
                connection, _ = listener.accept()
            except OSError:
                return
            try:
                answer(connection)
            except (OSError, ssl.SSLError):
                pass
            connection.close()
    threading.Thread(target=loop, daemon=True).start()


def listening():
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(4)
    return listener, "https://127.0.0.1:%d" % listener.getsockname()[1]


def setup(folder, url):
    p = subprocess.run([TOLVANE, "-C", folder, "sync", "setup", url + "/"], env=sync_env(None),
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    check(p.returncode != 0, "a setup went through: %r" % p.stdout)
    check(not os.path.exists(os.path.join(folder, "info.syn")), "set up without a server")
    return p.stderr.decode()


def main():
    with tempfile.TemporaryDirectory() as folder:
        cert, key = self_signed(folder)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)

        def tls(connection):
            with context.wrap_socket(connection, server_side=True) as wrapped:
                wrapped.recv(4096)

        listener, url = listening()
        serve(listener, tls)
        err = setup(folder, url)
        check(err == "tolvane: no answer from %s: its certificate was refused: it is self-signed, and this "
                     "computer does not trust it\n" % url, err)
        listener.close()

        def plain(connection):
            connection.recv(4096)
            connection.sendall(b"HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n")

        listener, url = listening()
        serve(listener, plain)
        err = setup(folder, url)
        check(err == "tolvane: no answer from %s: the secure connection (TLS) failed\n" % url, err)
        listener.close()
    print("certificate test passed")


main()
