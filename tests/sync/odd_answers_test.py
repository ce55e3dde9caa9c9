#!/usr/bin/python3
"""The real binary through a proxy on loopback that makes a real server's answers odd: PUTs
answered without an ETag (the sync asks for it, and later a deletion here is sent and a
change there taken with no conflict), a PUT of a change answered 412 every time (left for the
next sync, nothing doubled), and a card of 12 MB in the book (the rest syncs, and no message
holds the card's bytes)."""

import os
import re
import sys

from odd_proxy import OddProxy
from servers import run_against
from sync_helpers import PHONE1, check, person, read_records, run, summary, write_records

def state_cards(folder):
    """The card lines of info.syn, each as its fields: card, href, etag, ..."""
    with open(os.path.join(folder, "info.syn"), "rb") as f:
        return [line.split(b"\t") for line in f.read().split(b"\n") if line.startswith(b"card\t")]


def card_of(server, last):
    hrefs = [h for h in server.cards() if "\nN:%s;" % last in server.get(h)[1]]
    check(len(hrefs) == 1, "cards of %s: %r" % (last, hrefs))
    return hrefs[0]


def set_up(server, proxy, root, name, records):
    folder = os.path.join(root, name)
    os.mkdir(folder)
    write_records(folder, records)
    run(folder, "setup", "http://127.0.0.1:%d%s" % (proxy.port, server.main_book), "--user", "alice")
    return folder


def without_etags(server, proxy, root):
    proxy.no_put_etag = True
    folder = set_up(server, proxy, root, "etags", [person(b"Smith", b"1"), person(b"Jones", b"2"),
                                                   person(b"Brown", b"3")])
    check(summary(run(folder), "sent") == 3, "the first sync sent not all three")
    for card in state_cards(folder):
        check(card[2] != b"", "a state line without an ETag: %r" % card)
    # Jones deleted here, Smith changed there.
    write_records(folder, [r for r in read_records(folder) if r[1] != b"Jones"])
    href = card_of(server, "Smith")
    etag, text = server.get(href)
    changed = re.sub(r"(\nTEL[^:\r\n]*):1\r\n", r"\1:10\r\n", text)
    check(changed != text, "no phone 1 in Smith's card:\n" + text)
    status = server.request("PUT", href, changed.encode(), {"Content-Type": "text/vcard", "If-Match": etag})[0]
    check(status in (200, 201, 204), "PUT of Smith's change: %d" % status)
    out = run(folder)
    check(summary(out, "conflict") == 0 and summary(out, "deleted on the server") == 1 and
          summary(out, "received") == 1, "after a deletion here and a change there:\n" + out)
    phones = sorted(r[1 + PHONE1] for r in read_records(folder))
    check(phones == [b"10", b"3"], "phones here: %r" % phones)
    out = run(folder)
    check(summary(out, "sent") == 0 and summary(out, "received") == 0, "a sync after:\n" + out)
    proxy.no_put_etag = False


def refused_every_time(server, proxy, root):
    folder = set_up(server, proxy, root, "refused", [person(b"Green", b"1"), person(b"White", b"2")])
    run(folder)
    records = read_records(folder)
    for r in records:
        if r[1] == b"Green":
            r[1 + PHONE1] = b"20"
    write_records(folder, records)
    proxy.refuse_changes = True
    out = run(folder)
    check(summary(out, "refused") == 1 and "Green" in out and summary(out, "sent") == 0,
          "a change refused with 412 every time:\n" + out)
    # (The book holds the cards of the first scenario too.)
    names = sorted(r[1] for r in read_records(folder))
    check(names.count(b"Green") == names.count(b"White") == 1, "records here: %r\n%s" % (names, out))
    hrefs = [c[1] for c in state_cards(folder)]
    check(len(hrefs) == len(set(hrefs)) == len(names), "state lines: %r" % hrefs)
    proxy.refuse_changes = False
    out = run(folder)
    check(summary(out, "sent") == 1, "the change not sent once the server took it:\n" + out)
    green = server.get(card_of(server, "Green"))[1]
    check(":20\r\n" in green, "Green's change not on the server:\n" + green)


def a_large_card(server, proxy, root):
    photo = "A" * (12 * 1024 * 1024)
    card = ("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:big\r\nN:Large;;;;\r\nFN:Large\r\nPHOTO;ENCODING=b;TYPE=JPEG:%s\r\n"
            "END:VCARD\r\n" % photo)
    status = server.request("PUT", server.main_book + "big.vcf", card.encode(),
                            {"Content-Type": "text/vcard", "If-None-Match": "*"}, timeout=120)[0]
    check(status == 201, "PUT of the large card: %d" % status)
    folder = set_up(server, proxy, root, "large", [person(b"Small", b"1")])
    out = run(folder)
    check("AAAAAAAAAAAAAAAA" not in out, "a message holds the card's bytes")
    names = sorted(r[1] for r in read_records(folder))
    received = summary(out, "received")
    check(b"Small" in names and received + summary(out, "refused") >= 1, "the large card:\n" + out[:2000])
    check(received == 0 or b"Large" in names, "received but not here: %r" % names)
    check(received == 1 or "Large" in out, "neither received nor named:\n" + out[:2000])


def scenario(server, root):
    proxy = OddProxy(server.port)
    without_etags(server, proxy, root)
    refused_every_time(server, proxy, root)
    a_large_card(server, proxy, root)


def main():
    run_against(sys.argv[2] if len(sys.argv) > 2 else "radicale", scenario)


if __name__ == "__main__":
    main()
