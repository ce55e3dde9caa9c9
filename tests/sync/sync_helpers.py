"""What the sync's tests through the real binary share, whatever the server: the contact files
read and written as records (lists of lines), the binary run on a folder, and the checks."""

import os
import re
import socket
import subprocess
import sys
import time
from collections import Counter

TOLVANE = sys.argv[1] if len(sys.argv) > 1 else "tolvane"
USER = "alice"
PASSWORD = "secret"
BASIC = "Basic YWxpY2U6c2VjcmV0"  # alice:secret
PERSON_FIELDS = 19
PHONE1 = 12


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_port(port, what):
    for _ in range(200):
        try:
            socket.create_connection(("127.0.0.1", port), 0.1).close()
            return
        except OSError:
            time.sleep(0.05)
    fail(what + " did not start")


def person(last, phone, notes=b""):
    fields = [b""] * PERSON_FIELDS
    fields[0] = last
    fields[PHONE1] = phone
    return [b"!\xff1"] + fields + notes.split(b"\r\n")


def read_records(folder):
    path = os.path.join(folder, "info.dat")
    if not os.path.exists(path):
        return []
    data = open(path, "rb").read()
    records = []
    for line in data.split(b"\r\n")[:-1] if data.endswith(b"\r\n") else data.split(b"\r\n"):
        if line.startswith(b"!\xff"):
            records.append([line])
        elif records:
            records[-1].append(line)
    return records


def write_records(folder, records):
    with open(os.path.join(folder, "info.dat"), "wb") as f:
        for r in records:
            f.write(b"".join(line + b"\r\n" for line in r))


def contents(folder):
    return Counter(b"\n".join(r) for r in read_records(folder))


def sync_env(password=PASSWORD):
    env = dict(os.environ)
    env.pop("TOLVANE_SYNC_PASSWORD", None)
    if password is not None:
        env["TOLVANE_SYNC_PASSWORD"] = password
    return env


def run(folder, *args, password=PASSWORD, expect=0):
    env = sync_env(password)
    p = subprocess.run([TOLVANE, "-C", folder, "sync"] + list(args), env=env,
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    out = p.stdout.decode("utf-8", "replace") + p.stderr.decode("utf-8", "replace")
    check(p.returncode == expect, "sync %s: exit %d, not %d:\n%s" % (args, p.returncode, expect, out))
    return out


def summary(out, what):
    m = re.search(r"(\d+) %s," % what, out)
    check(m, "no %r in %s" % (what, out))
    return int(m.group(1))
