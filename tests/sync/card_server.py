"""What the suite asks of every real CardDAV server it runs against, over plain HTTP as alice:
its address books by name, their cards, a new book, the phone's import. A server class says
where its books are, how it starts and stops, how many requests it has answered, and when it
is idle."""

import http.client
import os
import re
import tempfile

from sync_helpers import BASIC, check, free_port


class CardServer:
    name = ""
    # The folder of the user's address books (what discovery from the root finds), and the
    # book a fresh server holds, the one the main scenario syncs.
    home = ""
    main_book = ""
    # A card of another program's that the phone puts on the server in the main scenario.
    interop_card = "vcard3.vcf"
    # How many contacts the killed syncs work on.
    many = 2000

    def __init__(self, root):
        self.port = free_port()
        self.root = root
        self.log = os.path.join(root, self.name + ".log")
        # Both servers write each card with an fsync: on a file system in memory when there is
        # one, 2,000 cards take seconds, not minutes.
        memory = "/dev/shm" if os.access("/dev/shm", os.W_OK) else root
        self.storage = tempfile.TemporaryDirectory(prefix="tolvane-%s-" % self.name, dir=memory)

    def book(self, name):
        return self.home + name + "/"

    def request(self, method, path, body=b"", headers=None, timeout=60):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        h = {"Authorization": BASIC}
        h.update(headers or {})
        conn.request(method, path, body, h)
        r = conn.getresponse()
        data = r.read()
        conn.close()
        return r.status, dict((k.lower(), v) for k, v in r.getheaders()), data

    def cards(self, book=None):
        status, _, body = self.request("PROPFIND", book or self.main_book,
                                       b"<propfind xmlns='DAV:'><prop><getetag/></prop></propfind>",
                                       {"Depth": "1", "Content-Type": "application/xml"})
        check(status == 207, "PROPFIND %d" % status)
        hrefs = re.findall(rb"<[^>]*href>([^<]*\.vcf)</", body)
        return [h.decode() for h in hrefs]

    def get(self, href):
        status, headers, body = self.request("GET", href)
        check(status == 200, "GET %s %d" % (href, status))
        return headers.get("etag"), body.decode("utf-8")

    def make_book(self, path):
        mkcol = (b"<?xml version='1.0'?><D:mkcol xmlns:D='DAV:' xmlns:C='urn:ietf:params:xml:ns:carddav'>"
                 b"<D:set><D:prop><D:resourcetype><D:collection/><C:addressbook/></D:resourcetype>"
                 b"<D:displayname>Contacts</D:displayname></D:prop></D:set></D:mkcol>")
        status = self.request("MKCOL", path, mkcol, {"Content-Type": "application/xml"})[0]
        check(status == 201, "MKCOL %s: %d" % (path, status))

    def import_cards(self, book, vcf):
        """The phone's import of a file of many cards into a new book: each card PUT under the
        last part of its UID (urn:uuid:…), a name that needs no escape in a URL."""
        self.make_book(book)
        for card in re.findall(rb"BEGIN:VCARD\r?\n.*?END:VCARD\r?\n", vcf, re.S):
            uid = re.search(rb"^UID:(?:.*:)?(.*?)\r?$", card, re.M).group(1).decode()
            status = self.request("PUT", "%s%s.vcf" % (book, uid), card,
                                  {"Content-Type": "text/vcard", "If-None-Match": "*"})[0]
            check(status == 201, "the phone's import of %s: %d" % (uid, status))

    def cleanup(self):
        self.stop()
        self.storage.cleanup()
