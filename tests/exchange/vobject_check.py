#!/usr/bin/env python3
"""Reads a vCard file with vobject and prints what it understood, one property a line:
NAME<TAB>value, a card's properties sorted, a line "--" after each card. Values come out
escaped as in a vCard (backslash before \\ ; , and \\n for a line break) so that the parts of
N, ADR and ORG, joined by ';' (a list inside a part by ','), stay apart. Binary values come
out as "base64:" and their bytes in base64. Exits 1 when vobject cannot read the file."""

import base64
import sys

import vobject


def escape(text):
    return (text.replace("\\", "\\\\").replace(";", "\\;").replace(",", "\\,")
            .replace("\r\n", "\\n").replace("\n", "\\n"))


def part(value):
    if isinstance(value, list):
        return ",".join(escape(v) for v in value)
    return escape(value)


def show(line):
    value = line.value
    if isinstance(value, bytes):
        return "base64:" + base64.b64encode(value).decode("ascii")
    if isinstance(value, vobject.vcard.Name):
        return ";".join(part(getattr(value, f)) for f in vobject.vcard.NAME_ORDER)
    if isinstance(value, vobject.vcard.Address):
        return ";".join(part(getattr(value, f)) for f in vobject.vcard.ADDRESS_ORDER)
    if isinstance(value, list):  # ORG: its parts
        return ";".join(part(v) for v in value)
    return escape(value)


def main():
    with open(sys.argv[1], encoding="utf-8", newline="") as stream:
        text = stream.read()
    try:
        for card in vobject.readComponents(text, validate=True):
            lines = []
            for child in card.getChildren():
                name = (child.group + "." if child.group else "") + child.name.upper()
                lines.append(name + "\t" + show(child))
            for line in sorted(lines):
                print(line)
            print("--")
    except Exception as error:  # vobject's ParseError and the errors of its behaviours
        print("vobject could not read the file:", error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
