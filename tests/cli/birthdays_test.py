"""birthdays and export --ics through the real tolvane binary, in a temporary folder.

The birthdays of a fixed today (TOLVANE_TODAY) in each locale's order of numeric dates; the
calendar that export --ics writes, read by python3-icalendar as calendar programs read it, its
yearly rules expanded by dateutil into the days a calendar shows. Neither command changes the
folder.

Usage: birthdays_test.py PATH_TO_TOLVANE
"""
import datetime
import os
import subprocess
import sys
import tempfile

from dateutil.rrule import rrulestr
from icalendar import Calendar

TOLVANE = sys.argv[1]


def record(kind, *lines):
    return b"!\xff" + kind + b"\r\n" + b"".join(line + b"\r\n" for line in lines)


def person(last, first, dob):
    # lastname1, firstname1, nick1-3, dob1, then 13 empty fields and the notes.
    return record(b"1", last, first, b"", b"", b"", dob, *([b""] * 14))


BOOK = b"".join([
    person(b"Lindqvist", b"Maren", b"1990-01-05"),
    person(b"Abel", b"Ann", b"04.01.1985"),
    person(b"Leap", b"Lea", b"2000-02-29"),
    person(b"Noyear", b"Nils", b"--0102"),
    person(b"Odd", b"Olle", b"sometime in May"),
    person(b"Dec", b"Dora", b"19801231"),
    person(b"\xd6berg", b"Ebba", b"12/25/1990"),
    person(b"Twin", b"Tom", b"1985-01-05"),
    person(b"Today", b"Tina", b"1976-12-20"),
    person(b"Nodate", b"Nora", b""),
    record(b"2", b"Acme", *([b""] * 11)),
])

failures = []


def check(what, got, want):
    if got != want:
        failures.append("%s:\n  got  %r\n  want %r" % (what, got, want))


def run(folder, args, env):
    before = sorted((n, open(os.path.join(folder, n), "rb").read()) for n in os.listdir(folder))
    full = {k: v for k, v in os.environ.items() if k not in ("LC_ALL", "LC_TIME", "LANG", "DISPLAY", "WAYLAND_DISPLAY")}
    full.update(env)
    done = subprocess.run([TOLVANE, "-C", folder] + args, env=full, capture_output=True)
    after = sorted((n, open(os.path.join(folder, n), "rb").read()) for n in os.listdir(folder))
    check("tolvane %s left the folder as it was" % args, after, before)
    return done.returncode, done.stdout.decode(), done.stderr.decode()


TODAY = {"TOLVANE_TODAY": "2026-12-20"}
C_WINDOW = ("2026-12-20\tToday, Tina\t50\n2026-12-31\tDec, Dora\t46\n2027-01-02\tNoyear, Nils\t\n"
            "2027-01-05\tLindqvist, Maren\t37\n2027-01-05\tTwin, Tom\t42\n")
DMY_WINDOW = C_WINDOW.replace("2027-01-05\tLindqvist", "2027-01-04\tAbel, Ann\t42\n2027-01-05\tLindqvist")
MDY_WINDOW = C_WINDOW.replace("2026-12-31", "2026-12-25\t\u00d6berg, Ebba\t36\n2026-12-31")
ABEL = "not understood: Abel, Ann: 04.01.1985\n"
OBERG = "not understood: \u00d6berg, Ebba: 12/25/1990\n"
ODD = "not understood: Odd, Olle: sometime in May\n"

# (what, environment, arguments, stdout, stderr): a locale's order, the variable that names it.
CASES = [
    ("C: only the ISO forms", {"LC_ALL": "C"}, [], C_WINDOW, ABEL + OBERG + ODD),
    ("no locale at all", {}, [], C_WINDOW, ABEL + OBERG + ODD),
    ("POSIX", {"LANG": "POSIX"}, [], C_WINDOW, ABEL + OBERG + ODD),
    ("de_DE: day.month.year", {"LC_ALL": "de_DE.UTF-8"}, [], DMY_WINDOW, OBERG + ODD),
    ("en_GB: day/month/year", {"LANG": "en_GB.UTF-8"}, [], DMY_WINDOW, OBERG + ODD),
    ("en_US: month/day/year", {"LC_TIME": "en_US.UTF-8"}, [], MDY_WINDOW, ODD),
    # In Swedish the list puts Ö after Z, so Öberg after Odd.
    ("sv_SE: year-month-day", {"LANG": "sv_SE.UTF-8"}, [], C_WINDOW, ABEL + ODD + OBERG),
    ("LC_TIME before LANG", {"LC_TIME": "en_US.UTF-8", "LANG": "de_DE.UTF-8"}, [], MDY_WINDOW, ODD),
    ("LC_ALL before LC_TIME", {"LC_ALL": "de_DE.UTF-8", "LC_TIME": "en_US.UTF-8"}, [], DMY_WINDOW, OBERG + ODD),
    ("today alone", {"LC_ALL": "C"}, ["--days", "1"], "2026-12-20\tToday, Tina\t50\n", ABEL + OBERG + ODD),
    ("the window's last day counts", {"LC_ALL": "C"}, ["--days", "17"], C_WINDOW, ABEL + OBERG + ODD),
    ("the day after it does not", {"LC_ALL": "C"}, ["--days", "16"],
     "\n".join(C_WINDOW.splitlines()[:3]) + "\n", ABEL + OBERG + ODD),
]


def birthdays_cases(folder):
    for what, env, args, out, err in CASES:
        code, got_out, got_err = run(folder, ["birthdays"] + args, dict(env, **TODAY))
        check(what + ": exit status", code, 0)
        check(what + ": stdout", got_out, out)
        check(what + ": stderr", got_err, err)
    code, out, err = run(folder, ["birthdays"], {"LC_ALL": "C", "TOLVANE_TODAY": "2027-02-27"})
    check("a leap day on 28 February", out.splitlines()[:1], ["2027-02-28\tLeap, Lea\t27"])
    for days in ("0", "367", "x", "-1"):
        code, out, err = run(folder, ["birthdays", "--days", days], {"LC_ALL": "C"})
        check("--days %s: exit status" % days, (code, out), (2, ""))
        check("--days %s: message" % days, err.splitlines()[:1], ["tolvane: --days takes a number from 1 to 366"])


def calendar_events(path):
    """The events of an iCalendar file as "SUMMARY|DTSTART|UID|the days of 2027 and 2028"."""
    data = open(path, "rb").read()
    lines = data.split(b"\r\n")
    check("the calendar ends with CR LF", lines[-1], b"")
    check("lines longer than 75 octets", [l for l in lines if len(l) > 75 or b"\n" in l], [])
    calendar = Calendar.from_ical(data.decode("utf-8"))
    check("VCALENDAR, VERSION", (calendar.name, str(calendar["VERSION"])), ("VCALENDAR", "2.0"))
    check("PRODID", bool(str(calendar.get("PRODID", ""))), True)
    events = []
    for event in calendar.walk("VEVENT"):
        start = event.decoded("DTSTART")
        check("DTSTART is a date", (event["DTSTART"].params.get("VALUE"), hasattr(start, "hour")), ("DATE", False))
        check("DTSTAMP is UTC", event["DTSTAMP"].to_ical().decode().endswith("Z"), True)
        rule = rrulestr(event["RRULE"].to_ical().decode(), dtstart=datetime.datetime.combine(start, datetime.time()))
        days = rule.between(datetime.datetime(2027, 1, 1), datetime.datetime(2028, 12, 31), inc=True)
        events.append("%s|%s|%s|%s" % (event["SUMMARY"], start.isoformat(), event["UID"],
                                       " ".join(d.date().isoformat() for d in days)))
    return events


def card_uids(folder, env):
    _, out, _ = run(folder, ["export", "--vcard4"], env)
    return [line[4:] for line in out.splitlines() if line.startswith("UID:")]


def ics_cases(folder, work):
    env = {"LC_ALL": "de_DE.UTF-8"}
    path = os.path.join(work, "birthdays.ics")
    code, out, err = run(folder, ["export", "--ics", "-o", path], env)
    check("export --ics -o: status and output", (code, out, err), (0, "", ""))
    uids = card_uids(folder, env)
    # The records with a date of birth that is a date, in file order, with the UIDs of their cards.
    want = [("Lindqvist, Maren", "1990-01-05", 0, "2027-01-05 2028-01-05"),
            ("Abel, Ann", "1985-01-04", 1, "2027-01-04 2028-01-04"),
            ("Leap, Lea", "2000-02-29", 2, "2027-02-28 2028-02-29"),
            ("Noyear, Nils", "1604-01-02", 3, "2027-01-02 2028-01-02"),
            ("Dec, Dora", "1980-12-31", 5, "2027-12-31 2028-12-31"),
            ("Twin, Tom", "1985-01-05", 7, "2027-01-05 2028-01-05"),
            ("Today, Tina", "1976-12-20", 8, "2027-12-20 2028-12-20")]
    check("the events", calendar_events(path),
          ["Birthday of %s|%s|%s|%s" % (label, start, uids[k], days) for label, start, k, days in want])
    code, again, _ = run(folder, ["export", "--ics"], env)
    strip = lambda text: [l for l in text.splitlines() if not l.startswith("DTSTAMP:")]
    check("stdout holds what FILE holds", strip(again), strip(open(path, newline="").read()))
    code, out, _ = run(folder, ["export", "--ics", "Twin"], env)
    check("TEXT picks the events", [l for l in out.splitlines() if l.startswith("SUMMARY:")],
          ["SUMMARY:Birthday of Twin\\, Tom"])
    code, out, err = run(folder, ["export", "--ics", "--ldif"], env)
    check("one format only", (code, err.splitlines()[:1]),
          (2, ["tolvane: export takes one of --vcard3, --vcard4, --csv, --csv=outlook, --csv=google, --ldif and --ics"]))


def empty_book(work):
    empty = os.path.join(work, "empty")
    os.mkdir(empty)
    code, out, err = run(empty, ["birthdays"], {"LC_ALL": "C"})
    check("birthdays without info.dat", (code, out, err), (0, "", ""))
    code, out, err = run(empty, ["export", "--ics"], {"LC_ALL": "C"})
    check("export --ics without info.dat", (code, out.split("\r\n")[0], out.split("\r\n")[-2:]),
          (0, "BEGIN:VCALENDAR", ["END:VCALENDAR", ""]))
    check("no file made in a folder without info.dat", os.listdir(empty), [])


def main():
    with tempfile.TemporaryDirectory() as work:
        folder = os.path.join(work, "book")
        os.mkdir(folder)
        open(os.path.join(folder, "info.dat"), "wb").write(BOOK)
        open(os.path.join(folder, "info.lck"), "wb").close()
        birthdays_cases(folder)
        ics_cases(folder, work)
        empty_book(work)
    if failures:
        sys.exit("FAIL\n" + "\n".join(failures))
    print("ok")


main()
