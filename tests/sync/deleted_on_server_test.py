#!/usr/bin/python3
"""A card deleted on the server (the one named by the second argument) is deleted here, however
the last sync touched it: sent new from here, sent edited from here, or received. The card sent
is the case a server of snapshot tokens (Xandikos) shows: a token taken before the sync's own
PUTs does not cover them, and a deletion after them is never reported."""

import os
import sys

from servers import run_against
from sync_helpers import PHONE1, check, person, read_records, run, summary, write_records

QUIET = ("sent", "received", "deleted here", "deleted on the server")


def last_sync_of(server, folder, name, how):
    """Makes the card of record `name` touched by the folder's last sync as `how` says."""
    if how == "sent new":
        write_records(folder, read_records(folder) + [person(name, b"1")])
        check(summary(run(folder), "sent") == 1, "%s: not sent" % name)
    elif how == "sent edited":
        write_records(folder, read_records(folder) + [person(name, b"1")])
        run(folder)
        records = read_records(folder)
        for r in records:
            if r[1] == name:
                r[1 + PHONE1] = b"2"
        write_records(folder, records)
        check(summary(run(folder), "sent") == 1, "%s: the edit not sent" % name)
    else:
        card = ("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%s\r\nN:%s;;;;\r\nFN:%s\r\nEND:VCARD\r\n" %
                ((name.decode(),) * 3)).encode()
        status = server.request("PUT", "%s%s.vcf" % (server.main_book, name.decode()), card,
                                {"Content-Type": "text/vcard", "If-None-Match": "*"})[0]
        check(status == 201, "%s: PUT %d" % (name, status))
        check(summary(run(folder), "received") == 1, "%s: not received" % name)


def delete_on_server(server, name):
    hrefs = [h for h in server.cards() if "\nN:%s;" % name.decode() in server.get(h)[1]]
    check(len(hrefs) == 1, "cards of %s: %r" % (name, hrefs))
    status = server.request("DELETE", hrefs[0], b"", {"If-Match": server.get(hrefs[0])[0]})[0]
    check(status in (200, 204), "DELETE %s: %d" % (name, status))


def scenario(server, root):
    folder = os.path.join(root, "here")
    os.mkdir(folder)
    write_records(folder, [person(b"Keep", b"9")])
    run(folder, "setup", "http://127.0.0.1:%d%s" % (server.port, server.main_book), "--user", "alice")
    run(folder)
    for name, how in ((b"Received", "received"), (b"Edited", "sent edited"), (b"Added", "sent new")):
        last_sync_of(server, folder, name, how)
        delete_on_server(server, name)
        out = run(folder)
        check(summary(out, "deleted here") == 1, "%s (%s), deleted on the server:\n%s" % (name, how, out))
        names = sorted(r[1] for r in read_records(folder))
        check(name not in names and b"Keep" in names, "%s (%s): records %r" % (name, how, names))
        out = run(folder)
        check(all(summary(out, w) == 0 for w in QUIET), "%s (%s): a sync after:\n%s" % (name, how, out))
        check(len(server.cards()) == len(names), "%s (%s): cards %d, records %d" %
              (name, how, len(server.cards()), len(names)))


def main():
    run_against(sys.argv[2] if len(sys.argv) > 2 else "radicale", scenario)


if __name__ == "__main__":
    main()
