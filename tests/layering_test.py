#!/usr/bin/env python3
"""Who may use whom: each folder of the program includes headers only of the folders it may
use, and the engine folders include no Qt header. Usage: layering_test.py PROJECT_ROOT"""
import pathlib
import re
import sys

ENGINE = ["contacts", "text", "index", "find", "entries", "exchange", "sync"]
# Bottom up; a folder may use the folders listed for it and nothing else.
MAY_USE = {
    "contacts": [],
    "text": ["contacts"],
    "index": ["contacts", "text"],
    "find": ["contacts", "text", "index"],
    "entries": ["contacts", "text", "index"],
    "exchange": ["contacts", "text", "index"],
    "sync": ["contacts", "text", "index", "exchange"],
    "cli": ENGINE,
    "commands": ENGINE,
    "app": ENGINE + ["commands"],
}
# main.cpp chooses between the command line and the desktop program, so it sees both.
EXCEPTIONS = {"app/main.cpp": ["cli"]}

INCLUDE = re.compile(r'^\s*#\s*include\s+([<"])([^>"]+)[>"]', re.M)


def main(root: pathlib.Path) -> int:
    faults = []
    for folder, allowed in MAY_USE.items():
        sources = sorted((root / folder).glob("*.[ch]*"))
        if not sources:
            faults.append(f"{folder}/ holds no source file")
        for source in sources:
            name = f"{folder}/{source.name}"
            permitted = set(allowed) | {folder} | set(EXCEPTIONS.get(name, []))
            for bracket, header in INCLUDE.findall(source.read_text(errors="replace")):
                top = header.split("/")[0]
                if bracket == '"' and "/" in header and top not in permitted:
                    faults.append(f"{name} includes {header}: {folder}/ may not use {top}/")
                if folder in ENGINE + ["cli"] and bracket == "<" and re.match(r"Q[A-Za-z]", header):
                    faults.append(f"{name} includes <{header}>: no Qt below commands/")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} layering faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1])))
