"""Faults in the middle of a sync against the real server: a connection dropped in the middle
of an answer, and syncs of many contacts (the server's `many`) killed at random instants and
started again until they finish. After each: nothing lost, nothing doubled, the folders equal
in the end."""

import os
import random
import re
import signal
import subprocess
import time
import xml.etree.ElementTree as ET
from collections import Counter

from cutting_proxy import CuttingProxy
from sync_helpers import (PERSON_FIELDS, PHONE1, TOLVANE, check, contents, read_records,
                             run, summary, sync_env, write_records)

KILL_BUDGET = 20.0  # seconds of killed syncs in each round; the syncs then run to the end


def generated(n, seed, prefix):
    """n distinct records: people, companies and sites, Windows-1252 letters, notes lines."""
    rng = random.Random(seed)
    cities = [b"M\xfcnchen", b"Z\xfcrich", b"S\xe3o Paulo", b"Lyon", b"\xc5rhus", b"Oslo"]
    records = []
    for i in range(n):
        name = b"%s%05d" % (prefix, i)
        notes = [b"note %d of %s" % (k, name) for k in range(rng.randint(0, 2))] or [b""]
        if i % 10 < 6:
            f = [b""] * PERSON_FIELDS
            f[0], f[1], f[8] = name, rng.choice([b"Ren\xe9e", b"Jos\xe9", b"Ann"]), rng.choice(cities)
            f[PHONE1], f[17] = b"+41 %d" % rng.randint(10**6, 10**7), name.lower() + b"@example.org"
            if rng.random() < 0.3:
                f[16] = b"Firm %d" % rng.randint(1, 50)
            records.append([b"!\xff1"] + f + notes)
        elif i % 10 < 9:
            f = [b""] * 12
            f[0], f[3], f[7] = name + b" Ltd", rng.choice(cities), b"+33 %d" % rng.randint(10**6, 10**7)
            f[11] = b"https://example.com/" + name
            records.append([b"!\xff2"] + f + notes)
        else:
            records.append([b"!\xff3", name + b" site", b"https://example.org/" + name] + notes)
    return records


def card_texts(server, book):
    """Every card of `book`: {href: (etag, text)}, in one addressbook-multiget."""
    hrefs = server.cards(book)
    body = ("<C:addressbook-multiget xmlns:D='DAV:' xmlns:C='urn:ietf:params:xml:ns:carddav'>"
            "<D:prop><D:getetag/><C:address-data/></D:prop>%s</C:addressbook-multiget>" %
            "".join("<D:href>%s</D:href>" % h for h in hrefs)).encode()
    status, _, answer = server.request("REPORT", book, body,
                                       {"Depth": "1", "Content-Type": "application/xml"})
    check(status == 207, "multiget %d" % status)
    cards = {}
    for r in ET.fromstring(answer).iter("{DAV:}response"):
        etag = r.find(".//{DAV:}getetag")
        data = r.find(".//{urn:ietf:params:xml:ns:carddav}address-data")
        cards[r.find("{DAV:}href").text] = (etag.text, data.text)
    return cards


def change_phone_on_server(server, cards, name, phone):
    """The phone's edit: the telephone of the card named `name` becomes `phone`."""
    for href, (etag, text) in cards.items():
        if re.search(r"^N:%s;" % re.escape(name), text, re.M):
            changed = re.sub(r"^(TEL[^:\r\n]*):[^\r\n]*", r"\1:" + phone, text, count=1, flags=re.M)
            status = server.request("PUT", href, changed.encode(), {"If-Match": etag,
                                                                    "Content-Type": "text/vcard"})[0]
            check(status in (201, 204), "the phone's edit of %s: %d" % (name, status))
            return
    check(False, "no card named %s" % name)


def settle(folders):
    """Syncs the folders in turn until a whole round changes nothing on either side."""
    for _ in range(4):
        quiet = True
        for folder in folders:
            out = run(folder)
            quiet = quiet and all(summary(out, w) == 0 for w in
                                  ("sent", "received", "deleted here", "deleted on the server"))
        if quiet:
            return
    check(False, "the syncs do not come to rest")


def dropped_connections(server, root, other):
    """A sync through a proxy that cuts an answer after some bytes: exit 1 with a message, the
    folder as it was; the next sync through a sound connection finishes the work. `other` is
    a folder synced with the same address book directly."""
    proxy = CuttingProxy(server.port)
    five = os.path.join(root, "five")
    os.mkdir(five)
    run(five, "setup", "http://127.0.0.1:%d%s" % (proxy.port, server.main_book), "--user", "alice")
    settle([five, other])
    check(contents(five) == contents(other), "the folder through the proxy differs")
    # (method, what its body holds, which one of them, bytes of the answer let through, exit
    # status): a cut after the status line ends a head that HTTP/1.0 ends by closing, so that
    # sync goes on without the card's new ETag.
    cuts = [(b"REPORT", b"addressbook-multiget", 1, 300, 1),  # within the cards
            (b"PUT", b"", 2, 0, 1),                            # the work done, no answer
            (b"PUT", b"", 1, 12, 1),                           # within the status line
            (b"PUT", b"", 3, 40, 0),                           # within the head
            (b"DELETE", b"", 1, 0, 1)]
    for n, (method, has, nth, keep, status) in enumerate(cuts):
        # Here: three new records, an edit and a deletion; on the phone: an edit.
        records = read_records(five)
        for r in records:
            if r[1] == b"Many%d" % n:
                r[1 + PHONE1] = b"edited-%d" % n
        records = [r for r in records if r[1] != b"Many%d" % (50 + n)]
        new = [b"Drop%d-%d" % (n, k) for k in range(3)]
        write_records(five, records + [[b"!\xff1", name] + [b""] * PERSON_FIELDS for name in new])
        change_phone_on_server(server, card_texts(server, server.main_book), "Many%d" % (100 + n),
                               "phoned-%d" % n)
        before = [open(os.path.join(five, f), "rb").read() for f in ("info.dat", "info.syn")]
        cards_before = card_texts(server, server.main_book)
        made = proxy.cut_answer(method, has, nth, keep)
        out = run(five, expect=status)
        check(made(), "no %s answer was cut" % method)
        if status:
            check("no answer from" in out, out)
            after = [open(os.path.join(five, f), "rb").read() for f in ("info.dat", "info.syn")]
            check(after == before, "the folder changed after a dropped %s" % method)
        if method == b"REPORT":
            check(card_texts(server, server.main_book) == cards_before, "sent before all was fetched")

        settle([five, other])
        check(contents(five) == contents(other), "the folders differ after a dropped %s" % method)
        check(len(read_records(five)) == len(server.cards()), "records and cards after a dropped %s" % method)
        names = Counter(r[1] for r in read_records(five))
        phones = {r[1]: r[1 + PHONE1] for r in read_records(five)}
        check(all(names[name] == 1 for name in new), "new records after a dropped %s: %s" % (method, names))
        check(names[b"Many%d" % (50 + n)] == 0, "the deletion came back")
        check(names[b"Many%d" % n] == 1 and phones[b"Many%d" % n] == b"edited-%d" % n, "the edit here")
        check(names[b"Many%d" % (100 + n)] == 1 and phones[b"Many%d" % (100 + n)] == b"phoned-%d" % n,
              "the phone's edit")


def sound_or_mid_append(folder, allowed):
    """After a kill: the folder holds no record twice and none that is neither the old nor
    the new version; an append cut short (its undo note beside) is put back by the next
    writer and is not read here."""
    if os.path.exists(os.path.join(folder, "info.dat.undo")):
        return
    held = contents(folder)
    check(all(count == 1 for count in held.values()), "a record twice after a kill in " + folder)
    check(all(r in allowed for r in held), "a record nobody wrote after a kill in " + folder)


def kill_until_done(server, folders, allowed, rng, longest):
    """Each folder's sync is killed at random instants and started again, once the server has
    done what the killed one asked, until it finishes on its own; after the time budget, it
    runs to the end. A sync is killed after up to `longest` seconds."""
    env = sync_env()
    kills = 0
    deadline = time.monotonic() + KILL_BUDGET
    pending = list(folders)
    while pending:
        folder = pending[0]
        log = open(os.path.join(folder, "..", "sync.log"), "w+b")
        p = subprocess.Popen([TOLVANE, "-C", folder, "sync"], env=env, stdin=subprocess.DEVNULL,
                             stdout=log, stderr=log)
        if time.monotonic() < deadline:
            try:
                p.wait(timeout=rng.uniform(0.0, longest))
            except subprocess.TimeoutExpired:
                p.send_signal(signal.SIGKILL)
                kills += 1
        p.wait()
        server.wait_idle()
        if p.returncode == 0:
            pending.pop(0)
        else:
            log.seek(0)
            check(p.returncode == -signal.SIGKILL, "sync of %s: exit %d: %s" %
                  (folder, p.returncode, log.read()[-2000:].decode("utf-8", "replace")))
            sound_or_mid_append(folder, allowed)
            pending.append(pending.pop(0))
    return kills


def killed_syncs(server, root):
    """The server's many contacts (2,000 on Radicale) on the address book, as the phone's import
    left them, and the same records in a folder that has no state (two devices that had lost
    it); a second folder starts empty. Their syncs are killed at random instants, within a
    time that shrinks with the book, then both sides change."""
    book = server.book("many")
    three, four = (os.path.join(root, n) for n in ("three", "four"))
    os.mkdir(three)
    os.mkdir(four)
    n = server.many
    originals = generated(n, 13, b"C")
    write_records(three, originals)
    subprocess.run([TOLVANE, "-C", three, "export", "--vcard3", "-o", os.path.join(root, "all.vcf")],
                   check=True)
    server.import_cards(book, open(os.path.join(root, "all.vcf"), "rb").read())
    # Radicale reads each new card once, on the first request that lists them: made here, so
    # that killed syncs do not leave it doing that many times over.
    card_texts(server, book)
    new = generated(40, 14, b"New")
    write_records(three, originals + new)
    for folder in (three, four):
        run(folder, "setup", "http://127.0.0.1:%d%s" % (server.port, book), "--user", "alice")
    rng = random.Random(13)
    expected = Counter(b"\n".join(r) for r in originals + new)

    scale = n / 2000
    first = kill_until_done(server, [three, four], set(expected), rng, 3.0 * scale)
    settle([three, four])
    check(first > 0, "no sync was killed")
    check(contents(three) == expected, "the first folder lost or doubled a record")
    check(contents(four) == expected, "the second folder lost or doubled a record")
    cards = card_texts(server, book)
    uids = Counter(re.search(r"^UID:(.*?)\r?$", t, re.M).group(1) for _, t in cards.values())
    check(len(cards) == len(expected) and max(uids.values()) == 1, "%d cards" % len(cards))

    # Edits in the first folder, deletions in the second, edits on the phone; killed again.
    edited = read_records(three)
    for r in edited[:n * 3 // 20]:
        r[-1] += b"-edited"
    write_records(three, edited)
    deleted = {r[1] for r in edited[n * 3 // 20:n // 5]}
    write_records(four, [r for r in read_records(four) if r[1] not in deleted])
    phoned = {r[1] for r in edited[n // 5:n // 4] if r[0] == b"!\xff1"}
    phoned = set(sorted(phoned)[:10])
    cards = card_texts(server, book)
    for name in phoned:
        change_phone_on_server(server, cards, name.decode("cp1252"), "+1 555")
    final = [r for r in edited if r[1] not in deleted]
    for r in final:
        if r[1] in phoned:
            r[1 + PHONE1] = b"+1 555"
    expected = Counter(b"\n".join(r) for r in final)
    allowed = set(expected) | set(contents(three)) | set(contents(four))
    second = kill_until_done(server, [four, three], allowed, rng, 1.5 * scale)
    settle([three, four])
    check(second > 0, "no sync was killed after the changes")
    check(contents(three) == expected, "after the changes, the first folder")
    check(contents(four) == expected, "after the changes, the second folder")
    check(len(server.cards(book)) == len(expected), "cards after the changes")
    print("syncs of %d contacts killed: %d, then %d after the changes" % (n, first, second))
