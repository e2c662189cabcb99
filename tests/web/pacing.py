#!/usr/bin/python3
"""The browser viewer's pacing in headless Chromium, as tools/Pacing.cpp measures the native
viewer's: the idle frame period (the mean time between texture uploads once the picture is
finished), and the time from a left click that brings the roots to 8 and to 16 until the upload of
the last of its 64 passes. The roots are the first 16 pixels of bench/Clicks.h.
Argument: the browser build's folder."""

import os
import re
import sys
import time

from browser import Browser, Server

with open(os.path.join(os.path.dirname(__file__), "..", "..", "bench", "Clicks.h")) as header:
    CLICKS = [(int(x), int(y)) for x, y in re.findall(r"\{(\d+), (\d+)\}", header.read())]

# The probe's times are the page's; these are the same clock as Python's time.time(), in ms.
TIMES = "window.probe.%s.map((t) => performance.timeOrigin + t)"


def click_to_last_pass(browser, roots):
    # The canvas's place on the page, shown 1:1 in the browser's window.
    left, top = browser.evaluate("(() => { const r = canvas.getBoundingClientRect(); return [r.left, r.top]; })()")
    sent = 0
    for x, y in roots:
        presses = len(browser.evaluate(TIMES % "presses"))
        sent = time.time() * 1000
        browser.click(left + x, top + y, "left")
        while len(browser.evaluate(TIMES % "presses")) == presses:
            time.sleep(0.001)
        press = browser.evaluate(TIMES % "presses")[-1]
        # The viewer polls after its delay, then renders pass 0 and uploads it, then one a frame.
        while True:
            uploads = browser.evaluate(TIMES % "uploads")
            after = [u for u in uploads if u > press]
            if len(after) >= 64 + 2:
                break
            time.sleep(0.05)
    return after[63] - sent


def main():
    server = Server(sys.argv[1])
    browser = Browser()
    try:
        browser.open(server.url)
        if not browser.wait_for_uploads(64 + 60):
            raise RuntimeError("the page drew no frames")
        uploads = browser.evaluate(TIMES % "uploads")[64 + 10:]
        idle = (uploads[-1] - uploads[0]) / (len(uploads) - 1)
        eight = click_to_last_pass(browser, CLICKS[:8])
        sixteen = click_to_last_pass(browser, CLICKS[8:16])
        print("browser viewer in headless Chromium: idle frame %.1f ms, click to last pass at 8 roots %.0f ms, "
              "at 16 roots %.0f ms" % (idle, eight, sixteen))
    finally:
        browser.stop()
        server.stop()


if __name__ == "__main__":
    main()
