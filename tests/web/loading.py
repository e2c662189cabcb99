#!/usr/bin/python3
"""The page's first load on emulated slow 4G (DevTools' preset: 562.5 ms round trip, 180,000 bytes/s
down, 84,375 up) in headless Chromium with an empty cache: the bytes on the wire and the time from
the navigation to the viewer's first frame, with the folder served plainly (Python's http.server,
as a server that ignores the precompressed copies) and by make serve-web's server.
Argument: the browser build's folder."""

import subprocess
import sys
import time

from browser import Browser, Server, _die_with_parent

SLOW_4G = {"offline": False, "latency": 562.5, "downloadThroughput": 180000, "uploadThroughput": 84375}


class PlainServer(Server):
    def __init__(self, folder):
        self.process = subprocess.Popen(
            [sys.executable, "-u", "-m", "http.server", "--bind", "127.0.0.1", "--directory", folder, "0"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, preexec_fn=_die_with_parent)
        words = self.process.stdout.readline().split()  # "Serving HTTP on 127.0.0.1 port N (...) ..."
        self.url = "http://127.0.0.1:%s/" % words[words.index("port") + 1]


def first_load(server):
    browser = Browser()
    try:
        browser.page("Network.enable")
        browser.page("Network.emulateNetworkConditions", **SLOW_4G)
        browser.open(server.url, timeout=120)
        if not browser.wait_for_uploads(1, timeout=120):
            raise RuntimeError("the page drew no frame")
        first = browser.evaluate("window.probe.uploads[0]")
        received = sum(e["params"]["encodedDataLength"] for e in browser.events
                       if e["method"] == "Network.loadingFinished")
        return received, first
    finally:
        browser.stop()


def main():
    for name, kind in (("served plainly", PlainServer), ("make serve-web", Server)):
        server = kind(sys.argv[1])
        try:
            received, first = first_load(server)
        finally:
            server.stop()
        print("%s, slow 4G: %d bytes on the wire, first frame after %.2f s" % (name, received, first / 1000))


if __name__ == "__main__":
    main()
