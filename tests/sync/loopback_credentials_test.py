#!/usr/bin/python3
"""The login stays with the address book's server, through the real binary: a CardDAV server
on 127.0.0.1 that names a home set on 127.0.0.2, gives card addresses there and outside its
book ("..", "%2e%2e"), and redirects there; a second server on 127.0.0.2 records what reaches
it. Nothing reaches it, no DELETE leaves the book, and the password given in the address is
neither kept in info.syn nor printed."""

import base64
import os
import re
import shutil
import subprocess
import tempfile
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from sync_helpers import TOLVANE, check, sync_env

PASSWORD = "s3cret-pw"
BASIC = "Basic " + base64.b64encode(("alice:" + PASSWORD).encode()).decode()


def card(uid, last):
    return ("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%s\r\nN:%s;;;;\r\nFN:%s\r\nEND:VCARD\r\n" % (uid, last, last))


def multistatus(responses):
    return ("<?xml version='1.0'?><d:multistatus xmlns:d='DAV:' xmlns:c='urn:ietf:params:xml:ns:carddav'>%s"
            "</d:multistatus>" % "".join(
                "<d:response><d:href>%s</d:href><d:propstat><d:prop>%s</d:prop>"
                "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>" % r for r in responses)).encode()


class Recorder(BaseHTTPRequestHandler):
    """What every server here does: keep each request with its Authorization header."""
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def body(self):
        return self.rfile.read(int(self.headers.get("Content-Length") or 0))

    def answer(self, status, data=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def handle_one(self):
        data = self.body()
        self.server.log.append((self.command, self.path, self.headers.get("Authorization")))
        self.reply(data)

    do_PROPFIND = do_REPORT = do_PUT = do_DELETE = do_GET = handle_one

    def reply(self, data):
        self.answer(404)


class Elsewhere(Recorder):
    """127.0.0.2: answers as a server would, so that a client that came would come again."""

    def reply(self, data):
        self.answer(401, headers=[("WWW-Authenticate", 'Basic realm="elsewhere"')])


class Book(Recorder):
    """127.0.0.1: a book at /book/ behind Basic authentication."""

    def reply(self, data):
        if self.headers.get("Authorization") != BASIC:
            return self.answer(401, headers=[("WWW-Authenticate", 'Basic realm="book"')])
        s = self.server
        other = "http://127.0.0.2:%d" % s.other_port
        if self.command == "PROPFIND" and self.path == "/me/":
            return self.answer(207, multistatus([("/me/", "<c:addressbook-home-set><d:href>%s/home/</d:href>"
                                                           "</c:addressbook-home-set>" % other)]))
        if self.command == "PROPFIND" and self.path == "/book/":
            if s.redirect:
                return self.answer(301, headers=[("Location", other + "/book/")])
            responses = [("/book/", "<d:resourcetype><d:collection/><c:addressbook/></d:resourcetype>")]
            if self.headers.get("Depth") == "1":
                responses += [(href, "<d:getetag>\"%d\"</d:getetag>" % len(text)) for href, text in s.cards.items()]
            return self.answer(207, multistatus(responses))
        if self.command == "REPORT" and b"addressbook-multiget" in data:
            asked = [h.decode() for h in re.findall(rb"<[^>]*href>([^<]*)</", data)]
            return self.answer(207, multistatus(
                [(h, "<d:getetag>\"%d\"</d:getetag><c:address-data>%s</c:address-data>" % (len(s.cards[h]), s.cards[h]))
                 for h in asked if h in s.cards]))
        if self.command == "REPORT":
            return self.answer(403)  # no sync-collection: a listing every time
        if self.command == "PUT" and self.path.startswith("/book/"):
            s.cards[self.path] = data.decode()
            return self.answer(201, headers=[("ETag", "\"%d\"" % len(data))])
        if self.command == "DELETE" and self.path in s.cards:
            del s.cards[self.path]
            return self.answer(204)
        self.answer(404)


def serve(host, handler):
    server = ThreadingHTTPServer((host, 0), handler)
    server.log = []
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def run(folder, *args, password=PASSWORD, expect=0):
    p = subprocess.run([TOLVANE, "-C", folder, "sync"] + list(args), env=sync_env(password), stdin=subprocess.DEVNULL,
                       capture_output=True, timeout=60, start_new_session=True)
    out = p.stdout.decode("utf-8", "replace") + p.stderr.decode("utf-8", "replace")
    check(p.returncode == expect, "sync %s: exit %d, not %d:\n%s" % (args, p.returncode, expect, out))
    check(PASSWORD not in out, "the password printed:\n" + out)
    return out


def main():
    elsewhere = serve("127.0.0.2", Elsewhere)  # all of 127.0.0.0/8 is this computer's
    book = serve("127.0.0.1", Book)
    book.other_port = elsewhere.server_address[1]
    book.redirect = False
    other = "http://127.0.0.2:%d" % book.other_port
    outside = ["/book/../outside/x.vcf", "/book/%2e%2e/outside/y.vcf", other + "/book/z.vcf",
               "//127.0.0.2:%d/book/w.vcf" % book.other_port]
    book.cards = {"/book/a.vcf": card("a", "Adams"), "/book/b.vcf": card("b", "Baker")}
    for n, href in enumerate(outside):
        book.cards[href] = card("out%d" % n, "Outside%d" % n)
    base = "http://alice:%s@127.0.0.1:%d" % (PASSWORD, book.server_address[1])
    root = tempfile.mkdtemp(prefix="tolvane-loopback-")
    try:
        folder = os.path.join(root, "f")
        os.mkdir(folder)

        # A home set on another server over http: refused, nothing kept, nothing sent there.
        out = run(folder, "setup", base + "/me/", password=None, expect=1)
        check("127.0.0.2" in out and "not https" in out, out)
        check(not os.path.exists(os.path.join(folder, "info.syn")), "a state kept after a refused setup")

        # The book itself, the password in its address: used, and neither kept nor printed.
        out = run(folder, "setup", base + "/book/", password=None)
        check("Address book: http://127.0.0.1:%d/book/" % book.server_address[1] in out, out)
        state = open(os.path.join(folder, "info.syn")).read()
        check(PASSWORD not in state and "alice@" not in state, "the login kept:\n" + state)
        check("\nuser\talice\n" in state, "the user not kept:\n" + state)

        # Cards outside the book are named and left alone; the book's are received.
        out = run(folder)
        check("2 received" in out, out)
        for href in outside:
            check("refused: %s (" % href in out, "%s not named:\n%s" % (href, out))

        # A deletion here reaches the book's card alone.
        data = open(os.path.join(folder, "info.dat"), "rb").read()
        records = data.split(b"!\xff")[1:]
        kept = [r for r in records if b"Adams" not in r]
        check(len(kept) == 1, "records: %r" % records)
        open(os.path.join(folder, "info.dat"), "wb").write(b"".join(b"!\xff" + r for r in kept))
        out = run(folder)
        check("1 deleted on the server" in out, out)
        deletes = [path for method, path, _ in book.log if method == "DELETE"]
        check(deletes == ["/book/a.vcf"], "DELETEs: %r" % deletes)
        check(all(h in book.cards for h in outside), "a card outside the book was removed")

        # A redirect to another server stops the sync: named, and not followed.
        book.redirect = True
        out = run(folder, expect=1)
        check(other in out, out)
        book.redirect = False

        check(elsewhere.log == [], "127.0.0.2 was sent %r" % elsewhere.log)
        check(all(path.startswith(("/book/", "/me/")) for _, path, _ in book.log),
              "requests outside the book: %r" % [p for _, p, _ in book.log])
    finally:
        book.shutdown()
        elsewhere.shutdown()
        shutil.rmtree(root)
    print("ok")


if __name__ == "__main__":
    main()
