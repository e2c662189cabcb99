#!/usr/bin/python3
"""The page's first load on emulated slow 4G (DevTools' preset: 562.5 ms round trip, 180,000 bytes/s
down, 84,375 up) in headless Chromium with an empty cache: the bytes on the wire and the time from
the navigation to the viewer's first frame, with the folder served by make serve-web's server to a
browser that takes the files plainly (as from a server that ignores the precompressed copies) and
to one that takes them compressed.
Argument: the browser build's folder."""

import sys

from browser import Browser, Server

SLOW_4G = {"offline": False, "latency": 562.5, "downloadThroughput": 180000, "uploadThroughput": 84375}


def first_load(server, accept):
    browser = Browser()
    try:
        browser.page("Network.enable")
        browser.page("Network.emulateNetworkConditions", **SLOW_4G)
        if accept:
            browser.page("Network.setExtraHTTPHeaders", headers={"Accept-Encoding": accept})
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
    server = Server(sys.argv[1])
    try:
        for name, accept in (("served plainly", "identity"), ("make serve-web", None)):
            received, first = first_load(server, accept)
            print("%s, slow 4G: %d bytes on the wire, first frame after %.2f s" % (name, received, first / 1000))
    finally:
        server.stop()


if __name__ == "__main__":
    main()
