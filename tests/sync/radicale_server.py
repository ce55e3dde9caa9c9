"""Radicale, started on a free loopback port with its own storage folder and a password
file; its log tells how many requests it has answered."""

import os
import re
import subprocess
import sys
import time

from card_server import CardServer
from sync_helpers import PASSWORD, USER, check, fail, wait_for_port


class Radicale(CardServer):
    name = "radicale"
    home = "/%s/" % USER
    main_book = "/%s/contacts/" % USER

    def __init__(self, root):
        super().__init__(root)
        with open(os.path.join(root, "users"), "w") as f:
            f.write("%s:%s\n" % (USER, PASSWORD))
        with open(os.path.join(root, "config"), "w") as f:
            f.write("[server]\nhosts = 127.0.0.1:%d\n[auth]\ntype = htpasswd\n"
                    "htpasswd_filename = %s/users\nhtpasswd_encryption = plain\n"
                    "[storage]\nfilesystem_folder = %s\n[rights]\ntype = owner_only\n"
                    "[logging]\nlevel = info\nmask_passwords = True\n" %
                    (self.port, root, self.storage.name))
        self.start()
        # A fresh Radicale has no book: the user makes it.
        self.make_book(self.main_book)

    def start(self):
        self.proc = subprocess.Popen([sys.executable, "-m", "radicale", "--config",
                                      os.path.join(self.root, "config")],
                                     stdout=open(self.log, "ab"), stderr=subprocess.STDOUT)
        wait_for_port(self.port, "radicale")

    def stop(self):
        self.proc.terminate()
        self.proc.wait()

    def import_cards(self, book, vcf):
        """Radicale makes the book from a file of many cards PUT on its address."""
        status = self.request("PUT", book, vcf, {"Content-Type": "text/vcard"})[0]
        check(status == 201, "the phone's import: %d" % status)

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
