"""The real CardDAV servers the suite runs against, by the name its ctest entry gives."""

import shutil
import tempfile

from radicale_server import Radicale
from xandikos_server import Xandikos

SERVERS = {server.name: server for server in (Radicale, Xandikos)}


def run_against(name, scenario):
    """`scenario(server, root)` against a fresh server of that name, in a folder of its own
    that is removed afterwards."""
    kind = SERVERS[name]
    root = tempfile.mkdtemp(prefix="tolvane-%s-" % kind.name)
    try:
        server = kind(root)
        try:
            scenario(server, root)
        finally:
            server.cleanup()
    finally:
        shutil.rmtree(root, ignore_errors=True)
    print("ok")
