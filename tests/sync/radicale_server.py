"""What the sync's tests against a real Radicale share: the server, started on a free loopback
port with its own storage folder and a password file, the contact files read and written as
records (lists of lines), and the binary run on a folder."""

import http.client
import os
import re
import socket
import subprocess
import sys
import tempfile
import time
from collections import Counter

TOLVANE = sys.argv[1] if len(sys.argv) > 1 else "tolvane"
PASSWORD = "secret"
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


class Server:
    def __init__(self, root):
        self.port = free_port()
        self.root = root
        with open(os.path.join(root, "users"), "w") as f:
            f.write("alice:%s\n" % PASSWORD)
        self.log = os.path.join(root, "radicale.log")
        # Radicale writes each card, and the history behind its sync tokens, with an fsync: on
        # a file system in memory when there is one, 2,000 cards take seconds, not minutes.
        memory = "/dev/shm" if os.access("/dev/shm", os.W_OK) else root
        self.storage = tempfile.TemporaryDirectory(prefix="tolvane-radicale-", dir=memory)
        with open(os.path.join(root, "config"), "w") as f:
            f.write("[server]\nhosts = 127.0.0.1:%d\n[auth]\ntype = htpasswd\n"
                    "htpasswd_filename = %s/users\nhtpasswd_encryption = plain\n"
                    "[storage]\nfilesystem_folder = %s\n[rights]\ntype = owner_only\n"
                    "[logging]\nlevel = info\nmask_passwords = True\n" %
                    (self.port, root, self.storage.name))
        self.start()

    def start(self):
        self.proc = subprocess.Popen([sys.executable, "-m", "radicale", "--config",
                                      os.path.join(self.root, "config")],
                                     stdout=open(self.log, "ab"), stderr=subprocess.STDOUT)
        for _ in range(100):
            try:
                socket.create_connection(("127.0.0.1", self.port), 0.1).close()
                return
            except OSError:
                time.sleep(0.05)
        fail("radicale did not start")

    def stop(self):
        self.proc.terminate()
        self.proc.wait()

    def request(self, method, path, body=b"", headers=None, timeout=60):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        h = {"Authorization": "Basic YWxpY2U6c2VjcmV0"}
        h.update(headers or {})
        conn.request(method, path, body, h)
        r = conn.getresponse()
        data = r.read()
        conn.close()
        return r.status, dict((k.lower(), v) for k, v in r.getheaders()), data

    def cards(self, book="/alice/contacts/"):
        status, _, body = self.request("PROPFIND", book,
                                       b"<propfind xmlns='DAV:'><prop><getetag/></prop></propfind>",
                                       {"Depth": "1"})
        check(status == 207, "PROPFIND %d" % status)
        hrefs = re.findall(rb"<[^>]*href>([^<]*\.vcf)</", body)
        return [h.decode() for h in hrefs]

    def get(self, href):
        status, headers, body = self.request("GET", href)
        check(status == 200, "GET %s %d" % (href, status))
        return headers.get("etag"), body.decode("utf-8")

    def make_book(self, path):
        mkcol = (b"<?xml version='1.0'?><D:mkcol xmlns:D='DAV:' xmlns:C='urn:ietf:params:xml:ns:carddav'>"
                 b"<D:set><D:prop><D:resourcetype><D:collection/><C:addressbook/></D:resourcetype>"
                 b"<D:displayname>Contacts</D:displayname></D:prop></D:set></D:mkcol>")
        check(self.request("MKCOL", path, mkcol)[0] == 201, "MKCOL " + path)

    def requests_logged(self):
        return len(re.findall(r"\] \w+ request for ", open(self.log).read()))

    def wait_idle(self):
        """Until every request has been answered, a killed client's too."""
        for _ in range(1200):
            log = open(self.log).read()
            if len(re.findall(r"\] \w+ request for ", log)) == len(re.findall(r"\] \w+ response status for ", log)):
                return
            time.sleep(0.05)
        fail("radicale is still busy after a minute")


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
