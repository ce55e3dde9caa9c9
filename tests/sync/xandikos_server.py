"""Xandikos (Debian's), started on a free loopback port with its own storage folder, alice as
its one principal and her address book made by --defaults; behind a login proxy on the port
the tests use, since Xandikos has no login of its own."""

import subprocess

from card_server import CardServer
from login_proxy import LoginProxy
from sync_helpers import USER, free_port, wait_for_port


class Xandikos(CardServer):
    name = "xandikos"
    home = "/%s/contacts/" % USER
    main_book = home + "addressbook/"
    # Xandikos refuses a card whose BEGIN is in lower case, as in vcard3.vcf.
    interop_card = "testfullvcard.vcf"
    # Xandikos commits each card to git and, in a book of 2,000, takes 50 ms a PUT and 16 ms a
    # card of a multiget: the killed syncs work on fewer, to keep the suite's time modest.
    many = 400

    def __init__(self, root):
        super().__init__(root)
        self.proxy = LoginProxy(self.port, free_port())
        self.start()

    def start(self):
        self.proc = subprocess.Popen(["xandikos", "-d", self.storage.name, "--defaults",
                                      "--current-user-principal", "/%s/" % USER,
                                      "-l", "127.0.0.1", "-p", str(self.proxy.upstream)],
                                     stdout=open(self.log, "ab"), stderr=subprocess.STDOUT)
        wait_for_port(self.proxy.upstream, "xandikos")
        self.proxy.start()

    def stop(self):
        self.proxy.stop()
        self.proc.terminate()
        self.proc.wait()

    def requests_logged(self):
        return self.proxy.requests()

    def wait_idle(self):
        self.proxy.wait_idle()
