#!/usr/bin/env python3
"""Every card of other programs' files through Tolvane and back: each card is imported alone
into an empty folder by the real binary, exported as vCard 3.0 and as vCard 4.0, and both
exports are read by Debian's python3-vobject beside the card itself. Each property must come
back with its value and its types (order and case aside). Prints what differs and exits 1 if
anything does.

What is compared, and what is set aside:
- the card's own identity (UID) must come back (a card without one gets one of ours);
  a quoted-printable value, whose soft line breaks vobject does not join, is left to the
  reader's own tests; where a card leaves a comma of a text unescaped (2.1 does, and so do
  some 3.0 writers), vobject reads the value only up to it, and ours, which escapes it, is
  compared up to that comma; VERSION, PRODID, REV and the markers of a
  card's kind are the writer's, FN follows the names, X-ABLABEL is compared as the label of
  its group's property, binary pictures, sounds and keys are left out by design;
- types: in any case, a telephone's "voice" and an e-mail's "internet" (what every such value
  is), a 4.0 PREF=1 is "pref"; an address without a type may come back with the type export
  gives a contact's address ("home", a company's "work");
- values: a telephone's "tel:" taken off, a day without a year as --MM-DD, the trailing empty parts of N and ADR, and 3.0's
  X-ANNIVERSARY and X-TOLVANE-DOB read as ANNIVERSARY and BDAY.
Cards that the contact file cannot hold (text outside Windows-1252) are refused by the import
and counted, not compared.

usage: interop_roundtrip.py TOLVANE INTEROP_VCARD_DIR
"""

import collections
import os
import re
import subprocess
import sys
import tempfile

import vobject

SET_ASIDE = {"VERSION", "PRODID", "REV", "FN", "KIND", "X-ABSHOWAS", "X-TOLVANE-KIND", "X-ABLABEL",
             "CLIENTPIDMAP", "X-ABUID", "SORT-STRING", "NAME", "PROFILE", "SOURCE", "X-ABADR"}
BINARY = {"PHOTO", "LOGO", "SOUND", "KEY"}
SAME_AS = {"X-ANNIVERSARY": "ANNIVERSARY", "X-TOLVANE-DOB": "BDAY"}


def cards_of(path):
    """The text of each card of a file, as it stands."""
    with open(path, "rb") as stream:
        data = stream.read()
    cards, current = [], None
    for line in re.split(rb"(?<=\n)", data):
        head = line.strip().upper()
        if head == b"BEGIN:VCARD":
            current = [line]
        elif current is not None:
            current.append(line)
            if head == b"END:VCARD":
                cards.append(b"".join(current))
                current = None
    return cards


def text_of(value):
    if isinstance(value, list):
        return ",".join(text_of(v) for v in value)
    if isinstance(value, (vobject.vcard.Name, vobject.vcard.Address)):
        order = vobject.vcard.NAME_ORDER if isinstance(value, vobject.vcard.Name) else vobject.vcard.ADDRESS_ORDER
        parts = [text_of(getattr(value, f)) for f in order]
        while parts and not parts[-1]:
            parts.pop()
        return ";".join(parts)
    if isinstance(value, bytes):
        return None
    return str(value).replace("\r\n", "\n")


def properties(card, kind_default):
    """(name, types, label, value) of each property that a round trip keeps."""
    labels = {}
    for child in card.getChildren():
        if child.name.upper() == "X-ABLABEL" and child.group:
            label = str(child.value)
            if label.startswith("_$!<") and label.endswith(">!$_"):
                label = label[4:-4]
            labels[child.group.lower()] = label
    out = collections.Counter()
    for child in card.getChildren():
        name = SAME_AS.get(child.name.upper(), child.name.upper())
        if name in SET_ASIDE:
            continue
        if name in BINARY and (child.params.get("ENCODING") or isinstance(child.value, bytes)):
            continue
        # vobject does not join a quoted-printable value's soft line breaks: it is not the judge
        # of those (the reader's own tests are).
        bare = [p.upper() for p in getattr(child, "singletonparams", [])]
        if "QUOTED-PRINTABLE" in bare or any(
                e.upper() == "QUOTED-PRINTABLE" for e in child.params.get("ENCODING", [])):
            continue
        value = text_of(child.value)
        if value is None:
            continue
        if name == "TEL" and value.lower().startswith("tel:"):
            value = value[4:]
        if name == "ORG":
            value = value.rstrip(";")
        if name in ("BDAY", "ANNIVERSARY") and re.fullmatch(r"--\d{4}", value):
            value = value[:4] + "-" + value[4:]  # the basic and the extended form of one day
        types = set()
        for t in child.params.get("TYPE", []) + [b for b in bare if b not in ("BASE64", "8BIT")]:
            types.update(x.strip().lower() for x in t.split(",") if x.strip())
        if child.params.get("PREF") == ["1"]:
            types.add("pref")
        types.discard("voice" if name == "TEL" else "internet" if name == "EMAIL" else "")
        if name == "ADR" and not types:
            types = {kind_default}
        label = labels.get((child.group or "").lower(), "")
        if value == "" and not types and not label:
            continue
        out[(name, tuple(sorted(types)), label, value)] += 1
    return out


def read(text):
    return vobject.readOne(text, validate=False, allowQP=True)


def main():
    tolvane, folder = sys.argv[1], sys.argv[2]
    compared = refused = unreadable = 0
    problems = []
    for file in sorted(os.listdir(folder)):
        if not file.endswith(".vcf"):
            continue
        for number, card_bytes in enumerate(cards_of(os.path.join(folder, file)), 1):
            where = f"{file} card {number}"
            try:
                original = read(card_bytes.decode("utf-8", errors="replace"))
            except Exception:  # a card vobject cannot read is not judged by it
                unreadable += 1
                continue
            with tempfile.TemporaryDirectory() as home:
                card_path = os.path.join(home, "card.vcf")
                with open(card_path, "wb") as stream:
                    stream.write(card_bytes)
                run = subprocess.run([tolvane, "-C", home, "import", card_path], capture_output=True, text=True)
                if "1 contact imported" not in run.stdout:
                    refused += 1
                    continue
                with open(os.path.join(home, "info.dat"), "rb") as stream:
                    company = stream.read().startswith(b"!\xff2")
                default = "work" if company else "home"
                want = properties(original, default)
                has_uid = any(name == "UID" for name, *_ in want)
                for option in ("--vcard3", "--vcard4"):
                    out = subprocess.run([tolvane, "-C", home, "export", option], capture_output=True, check=True)
                    got = properties(read(out.stdout.decode("utf-8")), default)
                    if not has_uid:  # a card without one gets one of ours
                        got = collections.Counter({p: n for p, n in got.items() if p[0] != "UID"})
                    lost, added = want - got, got - want
                    for prop in list(lost.elements()):
                        cut = next((a for a in added.elements() if a[:3] == prop[:3]
                                    and "," not in prop[3] and a[3].split(",")[0] == prop[3]), None)
                        if cut:
                            lost[prop] -= 1
                            added[cut] -= 1
                    for prop in sorted((+lost).keys()):
                        problems.append(f"{where} {option}: lost {prop}")
                    for prop in sorted((+added).keys()):
                        problems.append(f"{where} {option}: added {prop}")
                compared += 1
    for p in problems:
        print(p)
    print(f"{compared} cards compared, {refused} refused by the import, {unreadable} not read by vobject, "
          f"{len(problems)} differences")
    return 1 if problems or compared == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
