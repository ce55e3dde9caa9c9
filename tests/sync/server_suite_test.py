#!/usr/bin/python3
"""The sync through the real binary against a real CardDAV server on a free loopback port (the
one named by the third argument: radicale or xandikos): two folders and a simulated phone
(direct PUT and DELETE of cards) on one address book; change on each side, a conflict, a
deletion, a card's photo and X- properties kept through a local edit, a constant number of
requests when nothing changed, a wrong password and a stopped server; then the faults of
server_faults.py."""

import os
import re
import sys

from server_faults import dropped_connections, killed_syncs
from servers import run_against
from sync_helpers import (PASSWORD, PERSON_FIELDS, PHONE1, check, contents, person, read_records,
                          run, summary, write_records)

INTEROP = sys.argv[2] if len(sys.argv) > 2 else "/work/shared/interop/vcard"


def main():
    run_against(sys.argv[3] if len(sys.argv) > 3 else "radicale", scenario)


def scenario(server, root):
    book = server.main_book
    base = "http://127.0.0.1:%d/" % server.port
    one, two = (os.path.join(root, n) for n in ("one", "two"))
    os.mkdir(one)
    os.mkdir(two)
    write_records(one, [person(b"Smith", b"1", b"first\r\nsecond"), person(b"Jones", b"2"),
                        person(b"Brown", b"3")])

    # Set up by the server's address, the password from a command; a first sync sends all.
    with open(os.path.join(root, "pw"), "w") as f:
        f.write(PASSWORD + "\nnot this line\n")
    out = run(one, "setup", base, "--user", "alice", "--password-command",
              "cat '%s'" % os.path.join(root, "pw"), password=None)
    check(book in out, out)
    check(PASSWORD not in open(os.path.join(one, "info.syn")).read(), "password stored")
    check(summary(run(one, password=None), "sent") == 3, "first sync")
    check(len(server.cards()) == 3, "three cards")

    # A second device gets the same contacts; syncing both again makes no duplicates.
    run(two, "setup", base + book[1:], "--user", "alice")
    check(summary(run(two), "received") == 3, "second device")
    check(contents(one) == contents(two), "the two folders differ")
    run(one, password=None)
    run(two)
    check(len(server.cards()) == 3 and len(read_records(two)) == 3, "duplicates")

    # The phone adds a card with a photo, X- properties and a third telephone, and an
    # interop card; the first folder edits the first and sends it: the rest survives.
    photo = ("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:phone-1\r\nN:Phone;Pat;;;\r\nFN:Pat Phone\r\n"
             "TEL;TYPE=CELL:111\r\nTEL;TYPE=WORK:222\r\nTEL;TYPE=HOME:333\r\nX-FOO:bar\r\n"
             "item1.X-ABLABEL:friend\r\nPHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQ==\r\n"
             "END:VCARD\r\n")
    check(server.request("PUT", book + "phone-1.vcf", photo.encode(),
                         {"Content-Type": "text/vcard", "If-None-Match": "*"})[0] == 201, "PUT")
    interop = open(os.path.join(INTEROP, server.interop_card), "rb").read()
    check(server.request("PUT", book + "interop.vcf", interop,
                         {"Content-Type": "text/vcard"})[0] == 201, "PUT interop")
    interop = server.get(book + "interop.vcf")[1].encode()  # as the server keeps it
    check(summary(run(one, password=None), "received") == 2, "phone's cards received")
    records = read_records(one)
    for r in records:
        if r[1] in (b"Phone",):
            r[1 + PHONE1] = b"999"
        elif r[1] not in (b"Smith", b"Jones", b"Brown"):
            r[-1:] = [r[-1], b"edited here"] if r[-1] else [b"edited here"]
    write_records(one, records)
    check(summary(run(one, password=None), "sent") == 2, "edits sent")
    _, card = server.get(book + "phone-1.vcf")
    for kept in ("UID:phone-1", "TEL;TYPE=WORK:222", "TEL;TYPE=HOME:333", "X-FOO:bar",
                 "item1.X-ABLABEL:friend", "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQ==",
                 "TEL;TYPE=CELL:999"):
        check(kept in card.replace("\r\n ", ""), "%s lost from %s" % (kept, card))
    _, after = server.get(book + "interop.vcf")
    unfold = lambda t: [l for l in t.replace("\r\n ", "").replace("\r\n\t", "").splitlines()]
    for line in unfold(interop.decode("utf-8")):
        if line.split(":")[0].split(";")[0].upper() not in ("NOTE", "PRODID", "REV", "VERSION"):
            check(line in unfold(after), "interop line %r lost:\n%s" % (line, after))
    run(two)
    check(contents(one) == contents(two), "after the phone's cards")

    # A change on each side, and one on the phone.
    records = read_records(two)
    for r in records:
        if r[1] == b"Jones":
            r[1 + PHONE1] = b"20"
    write_records(two, records)
    run(two)
    for href in server.cards():
        etag, text = server.get(href)
        if "N:Brown" in text:
            changed = re.sub(r"(\r\nTEL[^:\r]*):3\r\n", r"\1:30\r\n", text)
            status = server.request("PUT", href, changed.encode(),
                                    {"If-Match": etag, "Content-Type": "text/vcard"})[0]
            check(status in (201, 204), "phone's change %d" % status)
    # The sync's rewrite here leaves info.bak alone: it keeps the file before the user's last
    # Delete or Edit.
    backup = os.path.join(one, "info.bak")
    with open(backup, "wb") as f:
        f.write(b"the file before the user's last Delete\r\n")
    check(summary(run(one, password=None), "received") == 2, "changes of two and the phone")
    check(open(backup, "rb").read() == b"the file before the user's last Delete\r\n",
          "the sync's rewrite changed info.bak")
    run(two)
    check(contents(one) == contents(two), "after changes")
    phones = {r[1]: r[1 + PHONE1] for r in read_records(one)}
    check(phones[b"Jones"] == b"20" and phones[b"Brown"] == b"30", phones)

    # A name changed here: the card takes the new name (Radicale refuses a card of two names).
    records = read_records(one)
    for r in records:
        if r[1] == b"Brown":
            r[1], r[2] = b"Browne", b"Ann"
    write_records(one, records)
    out = run(one, password=None)
    check(summary(out, "sent") == 1, "rename: " + out)
    renamed = [t for _, t in (server.get(h) for h in server.cards()) if "Browne" in t]
    check(len(renamed) == 1 and renamed[0].count("\nN:") == 1 and "N:Browne;Ann;" in renamed[0],
          "renamed card: %r" % renamed)
    run(two)
    check(contents(one) == contents(two), "after the rename")
    records = read_records(one)
    for r in records:
        if r[1] == b"Browne":
            r[1], r[2] = b"Brown", b""
    write_records(one, records)
    check(summary(run(one, password=None), "sent") == 1, "renamed back")
    run(two)
    check(contents(one) == contents(two), "after the name was given back")

    # A conflict: both folders change Smith; the second to sync keeps both versions.
    for folder, phone in ((one, b"100"), (two, b"200")):
        records = read_records(folder)
        for r in records:
            if r[1] == b"Smith":
                r[1 + PHONE1] = phone
        write_records(folder, records)
    run(two)
    # For a timer, --quiet prints the conflict and nothing that needs no one.
    out = run(one, "--quiet", password=None)
    check(out.startswith("conflict: Smith") and out.count("\n") == 1, out)
    out = run(one, "--quiet", password=None)
    check(out == "", "a quiet sync with nothing to tell printed: " + out)
    run(two)
    check(contents(one) == contents(two), "after the conflict")
    smiths = [r for r in read_records(one) if r[1] == b"Smith"]
    check(len(smiths) == 2, "conflict copies: %d" % len(smiths))
    check(sorted(r[1 + PHONE1] for r in smiths) == [b"100", b"200"], "both versions kept")
    copy = [r for r in smiths if r[1 + PHONE1] == b"100"][0]
    check(copy[1 + PERSON_FIELDS].startswith(b"Conflict copy ("), copy)

    # A deletion here reaches the server and the other folder; one on the phone reaches both.
    write_records(two, [r for r in read_records(two) if r[1] != b"Jones"])
    check(summary(run(two), "deleted on the server") == 1, "delete sent")
    check(summary(run(one, password=None), "deleted here") == 1, "delete received")
    brown = [h for h in server.cards() if "N:Brown" in server.get(h)[1]][0]
    check(server.request("DELETE", brown, b"", {"If-Match": server.get(brown)[0]})[0] in (200, 204), "DELETE")
    run(one, password=None)
    run(two)
    check(contents(one) == contents(two), "after deletions")
    check(len(read_records(one)) == len(server.cards()), "counts after deletions")

    # Nothing changed: the same number of requests with 6 contacts as with 206.
    def nochange_requests():
        run(one, password=None)
        before = server.requests_logged()
        run(one, password=None)
        return server.requests_logged() - before
    small = nochange_requests()
    records = read_records(one) + [person(b"Many%d" % i, b"%d" % i) for i in range(200)]
    write_records(one, records)
    big = nochange_requests()
    check(small == big and small <= 3, "requests when nothing changed: %d and %d" % (small, big))
    run(two)

    # A wrong password and a stopped server: exit 1, nothing changed.
    before = open(os.path.join(two, "info.dat"), "rb").read()
    out = run(two, password="wrong", expect=1)
    check("password" in out, out)
    server.stop()
    out = run(two, expect=1)
    check("no answer" in out, out)
    check(open(os.path.join(two, "info.dat"), "rb").read() == before, "changed after a failure")
    server.start()

    emptied_sides(server, root)
    dropped_connections(server, root, one)
    killed_syncs(server, root)


def emptied_sides(server, root):
    """An emptied info.dat, and a book emptied on the server: nothing changed on either side,
    exit 1, until --force-delete."""
    book = server.book("wipe")
    server.make_book(book)
    folder = os.path.join(root, "wipe")
    os.mkdir(folder)
    write_records(folder, [person(b"Smith", b"1"), person(b"Jones", b"2"), person(b"Brown", b"3")])
    run(folder, "setup", "http://127.0.0.1:%d%s" % (server.port, book), "--user", "alice")
    check(summary(run(folder), "sent") == 3, "wipe: first sync")

    write_records(folder, [])
    out = run(folder, expect=1)
    check("gone from info.dat" in out and "--force-delete" in out, out)
    check(len(server.cards(book)) == 3, "an emptied info.dat emptied the server")
    check(read_records(folder) == [], "info.dat written after a refusal")
    check(summary(run(folder, "--force-delete"), "deleted on the server") == 3, "forced deletion")
    check(server.cards(book) == [], "cards left after --force-delete")

    write_records(folder, [person(b"Green", b"4"), person(b"White", b"5")])
    check(summary(run(folder), "sent") == 2, "wipe: sent again")
    # A sync after the one that sent them: a deletion right after a sync's own cards is
    # deleted_on_server_test.py's case.
    check(summary(run(folder), "sent") == 0, "wipe: nothing to send")
    for href in server.cards(book):
        check(server.request("DELETE", href, b"", {"If-Match": server.get(href)[0]})[0] in (200, 204), "DELETE")
    before = open(os.path.join(folder, "info.dat"), "rb").read()
    out = run(folder, expect=1)
    check("gone from the address book" in out and "--force-delete" in out, out)
    check(open(os.path.join(folder, "info.dat"), "rb").read() == before, "an emptied book emptied info.dat")
    check(summary(run(folder, "--force-delete"), "deleted here") == 2, "forced deletion here")
    check(read_records(folder) == [], "records left after --force-delete")


if __name__ == "__main__":
    main()
