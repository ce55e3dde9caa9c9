#!/usr/bin/python3
"""A phone that is another program: Debian's vdirsyncer keeps a folder of .vcf files (the
phone) in step with the same address book as a folder here, on the server named by the second
argument. An edit, a new card and a deletion on each side reach the other; at the end both
sides are at rest, with each contact once."""

import os
import re
import subprocess
import sys

from servers import run_against
from sync_helpers import (PASSWORD, PHONE1, USER, check, person, read_records, run, summary,
                          write_records)

QUIET = ("sent", "received", "deleted here", "deleted on the server")


def vdirsyncer(root, *args):
    p = subprocess.run(["vdirsyncer", "-c", os.path.join(root, "vdirsyncer.conf")] + list(args),
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    out = (p.stdout + p.stderr).decode("utf-8", "replace")
    check(p.returncode == 0, "vdirsyncer %s: exit %d:\n%s" % (args, p.returncode, out))
    return out


def phone_cards(phone):
    """{file name: the card's text} of the phone's folder."""
    return {n: open(os.path.join(phone, n), encoding="utf-8").read()
            for n in os.listdir(phone) if n.endswith(".vcf")}


def named(cards, last):
    hits = [n for n, text in cards.items() if re.search(r"^N:%s;" % last, text, re.M)]
    check(len(hits) == 1, "the phone's cards of %s: %r" % (last, hits))
    return hits[0]


def quiet(folder):
    out = run(folder)
    check(all(summary(out, w) == 0 for w in QUIET), "a sync with nothing to do:\n" + out)


def scenario(server, root):
    phone, here = os.path.join(root, "phone"), os.path.join(root, "here")
    os.mkdir(phone)
    os.mkdir(here)
    with open(os.path.join(root, "vdirsyncer.conf"), "w") as f:
        f.write('[general]\nstatus_path = "%s/status/"\n\n'
                '[pair phone]\na = "phone_files"\nb = "phone_server"\ncollections = null\n'
                'conflict_resolution = "a wins"\n\n'
                '[storage phone_files]\ntype = "filesystem"\npath = "%s/"\nfileext = ".vcf"\n\n'
                '[storage phone_server]\ntype = "carddav"\nurl = "http://127.0.0.1:%d%s"\n'
                'username = "%s"\npassword = "%s"\n' %
                (root, phone, server.port, server.main_book, USER, PASSWORD))

    write_records(here, [person(b"Smith", b"1"), person(b"Jones", b"2"), person(b"Brown", b"3"),
                         person(b"Green", b"4")])
    run(here, "setup", "http://127.0.0.1:%d%s" % (server.port, server.main_book), "--user", USER)
    check(summary(run(here), "sent") == 4, "first sync")
    # Not the phone's deletion right after a sync's own cards: that is deleted_on_server_test.py's.
    quiet(here)
    vdirsyncer(root, "discover")
    vdirsyncer(root, "sync")
    cards = phone_cards(phone)
    check(len(cards) == 4, "the phone's cards: %r" % sorted(cards))

    # On the phone: Smith's telephone changed, Adams added, Jones deleted.
    path = os.path.join(phone, named(cards, "Smith"))
    text = open(path, encoding="utf-8").read()
    check(re.search(r"^TEL[^:\n]*:1\r?$", text, re.M), "Smith's telephone on the phone:\n" + text)
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(re.sub(r"^(TEL[^:\n]*):1(\r?)$", r"\1:100\2", text, flags=re.M))
    with open(os.path.join(phone, "adams-on-the-phone.vcf"), "w", newline="") as f:
        f.write("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:adams-on-the-phone\r\nN:Adams;Ann;;;\r\n"
                "FN:Ann Adams\r\nTEL;TYPE=CELL:5\r\nEND:VCARD\r\n")
    os.remove(os.path.join(phone, named(cards, "Jones")))
    vdirsyncer(root, "sync")
    out = run(here)
    check(summary(out, "received") == 2 and summary(out, "deleted here") == 1, out)
    records = {r[1]: r for r in read_records(here)}
    check(sorted(records) == [b"Adams", b"Brown", b"Green", b"Smith"], sorted(records))
    check(records[b"Smith"][1 + PHONE1] == b"100" and records[b"Adams"][1 + PHONE1] == b"5",
          "the phone's telephones: %r" % records)
    quiet(here)

    # Here: Brown's telephone changed, Clark added, Green deleted.
    kept = []
    for r in read_records(here):
        if r[1] == b"Brown":
            r[1 + PHONE1] = b"30"
        if r[1] != b"Green":
            kept.append(r)
    write_records(here, kept + [person(b"Clark", b"6")])
    out = run(here)
    check(summary(out, "sent") == 2 and summary(out, "deleted on the server") == 1, out)
    quiet(here)
    vdirsyncer(root, "sync")
    cards = phone_cards(phone)
    check(len(cards) == 4, "the phone's cards: %r" % sorted(cards))
    check(re.search(r"^TEL[^:\n]*:30\r?$", cards[named(cards, "Brown")], re.M), "Brown's edit")
    check(re.search(r"^TEL[^:\n]*:6\r?$", cards[named(cards, "Clark")], re.M), "Clark's card")
    check(not any(re.search(r"^N:Green;", t, re.M) for t in cards.values()), "Green not deleted")

    # Both at rest: nothing more to do on either side.
    quiet(here)
    before = phone_cards(phone)
    vdirsyncer(root, "sync")
    check(phone_cards(phone) == before, "the phone changed with nothing to do")
    check(len(server.cards()) == len(read_records(here)) == 4, "cards and records")


def main():
    run_against(sys.argv[2] if len(sys.argv) > 2 else "radicale", scenario)


if __name__ == "__main__":
    main()
