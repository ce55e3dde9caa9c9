#!/usr/bin/env python3
"""Other address books read what we export: Debian's khard lists every exported card with its
UID and every telephone with its type, and abook's --convert keeps the telephones.

The contacts are the other programs' real cards (imported with --transliterate, so that every
card is there) and, beside them, contacts typed here with no types at all.

usage: peers_test.py TOLVANE INTEROP_VCARD_DIR
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

TYPED_HERE = (b"!\xff1\r\nLindqvist\r\nMaren\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
              b"+46 31 12 34 56\r\n070 123 45 67\r\n031 12 34 99\r\n\r\n\r\nmaren@example.se\r\n\r\n\r\n"
              b"!\xff2\r\nNordic Ferries AB\r\nKaj 1\r\n\r\nG\xf6teborg\r\n\r\n\r\n\r\n031 1\r\n\r\n\r\n"
              b"info@example.se\r\n\r\n\r\n")
# abook's fields for telephones, and the types that send a card's telephone to each.
ABOOK_PHONES = ("phone", "workphone", "mobile", "fax")


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def cards(text):
    return re.findall(r"BEGIN:VCARD\r\n.*?END:VCARD\r\n", text, re.S)


def main():
    tolvane, interop = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as home:
        with open(os.path.join(home, "info.dat"), "wb") as stream:
            stream.write(TYPED_HERE)
        files = sorted(os.path.join(interop, f) for f in os.listdir(interop) if f.endswith(".vcf"))
        subprocess.run([tolvane, "-C", home, "import", "--transliterate", "--allow-duplicates", *files],
                       capture_output=True, check=False)
        exported = subprocess.run([tolvane, "-C", home, "export", "--vcard3"], capture_output=True,
                                  check=True).stdout.decode("utf-8")
        ours = cards(exported)
        if len(ours) < 20:
            fail(f"only {len(ours)} cards exported")
        uids = [re.search(r"\r\nUID:([^\r]*)\r\n", c) for c in ours]
        if not all(uids):
            fail("a card without a UID")
        # khard reads a folder of one card a file, and a card a UID: the other programs' files
        # hold some cards twice under one UID, which we keep as they are.
        by_uid = {}
        for card, uid in zip(ours, uids):
            by_uid.setdefault(uid.group(1), card)
        distinct = list(by_uid.values())
        tels = sum(len(re.findall(r"\r\n(?:item\d+\.)?TEL[;:]", c)) for c in distinct)
        book = os.path.join(home, "book")
        os.mkdir(book)
        for i, card in enumerate(distinct):
            with open(os.path.join(book, f"{i}.vcf"), "w", encoding="utf-8", newline="") as stream:
                stream.write(card)
        config = os.path.join(home, "khard.conf")
        with open(config, "w", encoding="utf-8") as stream:
            stream.write(f"[addressbooks]\n[[tolvane]]\npath = {book}\n[general]\ndefault_action = list\n")
        env = dict(os.environ, HOME=home)
        listed = subprocess.run(["khard", "-c", config, "list", "--parsable"], capture_output=True,
                                text=True, env=env)
        rows = [line.split("\t") for line in listed.stdout.splitlines() if line]
        if len(rows) != len(distinct):
            fail(f"khard lists {len(rows)} of {len(distinct)} cards: {listed.stderr.strip()}")
        listed_uids = sorted(row[0] for row in rows)
        wanted_uids = sorted(by_uid)
        if listed_uids != wanted_uids:
            fail(f"khard's UIDs differ from ours: {set(wanted_uids) ^ set(listed_uids)}")
        phones = subprocess.run(["khard", "-c", config, "phone", "--parsable"], capture_output=True,
                                text=True, env=env).stdout.splitlines()
        if len(phones) != tels:
            fail(f"khard shows {len(phones)} of our {tels} telephones")
        types = [line.split("\t")[2].lower() for line in phones]
        for wanted in ("cell", "home", "work", "fax"):
            if not any(wanted in t for t in types):
                fail(f"no telephone of type {wanted} in khard's list: {sorted(set(types))}")

        # abook reads the whole export: every card with a telephone keeps one there.
        source, out = os.path.join(home, "all.vcf"), os.path.join(home, "abook.out")
        with open(source, "w", encoding="utf-8", newline="") as stream:
            stream.write(exported)
        subprocess.run(["abook", "--convert", "--informat", "vcard", "--infile", source,
                        "--outformat", "abook", "--outfile", out], capture_output=True, check=True)
        with open(out, encoding="utf-8", errors="replace") as stream:
            entries = re.split(r"^\[\d+\]$", stream.read(), flags=re.M)[1:]
        phoned = set()
        for e in entries:
            name = re.search(r"^name=(.*)$", e, re.M)
            if name and any(re.search(rf"^{f}=.", e, re.M) for f in ABOOK_PHONES):
                phoned.add(name.group(1).replace("\\,", ","))
        # abook leaves out a card without a name; every other with a telephone keeps one.
        named = [(re.search(r"\r\nFN:([^\r]*)\r\n", c).group(1).replace("\\,", ","), c) for c in ours]
        with_phone = {n for n, c in named if n and re.search(r"\r\n(?:item\d+\.)?TEL[;:]", c)}
        if with_phone - phoned:
            fail(f"abook keeps no telephone of {sorted(with_phone - phoned)}")
        print(f"{len(ours)} cards: khard lists each with its UID and {len(phones)} telephones; "
              f"abook keeps a telephone of each of the {len(with_phone)} that have one")
    return 0


if __name__ == "__main__":
    if not shutil.which("khard") or not shutil.which("abook"):
        fail("khard and abook are needed (scripts/setup installs them)")
    sys.exit(main())
