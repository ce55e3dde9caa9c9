#!/usr/bin/python3
"""The folder is not locked while the sync talks to the server: `tolvane import`, run while a
first sync of 300 contacts waits for the answer to one of its PUTs, finishes at once (a lock
held would keep it waiting, then fail), and what it imported is sent by that sync (which reads
the file again before it writes) or the next, with no duplicate on either side."""

import os
import subprocess
import sys

from odd_proxy import OddProxy
from servers import run_against
from sync_helpers import TOLVANE, check, person, read_records, run, summary, write_records

SIZE = 300
CARD = b"BEGIN:VCARD\r\nVERSION:3.0\r\nN:Imported;Ida;;;\r\nFN:Ida Imported\r\nTEL:555\r\nEND:VCARD\r\n"


def scenario(server, root):
    folder = os.path.join(root, "here")
    os.mkdir(folder)
    write_records(folder, [person(b"P%d" % i, b"%d" % i) for i in range(SIZE)])
    vcf = os.path.join(root, "new.vcf")
    with open(vcf, "wb") as f:
        f.write(CARD)
    proxy = OddProxy(server.port)
    run(folder, "setup", "http://127.0.0.1:%d%s" % (proxy.port, server.main_book), "--user", "alice")
    puts, imported = [0], []

    def import_at_the_50th(request):
        puts[0] += 1
        if puts[0] == 50:
            imported.append(subprocess.run([TOLVANE, "-C", folder, "import", vcf], capture_output=True, timeout=60))

    proxy.before_put = import_at_the_50th
    out = run(folder)
    proxy.before_put = None
    check(len(imported) == 1, "no import ran during the sync (%d PUTs)" % puts[0])
    done = imported[0]
    check(done.returncode == 0, "the import during the sync: exit %d\n%s" % (done.returncode, done.stderr.decode()))
    first = summary(out, "sent")
    check(first in (SIZE, SIZE + 1), "the first sync:\n" + out[-500:])
    names = [r[1] for r in read_records(folder)]
    check(len(names) == SIZE + 1 and names.count(b"Imported") == 1, "records after the sync: %d" % len(names))
    out = run(folder)
    check(summary(out, "sent") == SIZE + 1 - first and summary(out, "received") == 0, "the next sync:\n" + out[-500:])
    check(len(server.cards()) == SIZE + 1, "cards on the server: %d" % len(server.cards()))
    out = run(folder)
    check(summary(out, "sent") == 0 and summary(out, "received") == 0, "a sync after:\n" + out[-500:])
    check(len(read_records(folder)) == SIZE + 1, "records at the end: %d" % len(read_records(folder)))


def main():
    run_against(sys.argv[2] if len(sys.argv) > 2 else "radicale", scenario)


if __name__ == "__main__":
    main()
