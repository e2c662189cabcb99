#!/usr/bin/python3
"""Random clicks in the browser viewer in headless Chromium for a while, between 0 and 12 roots,
as tools/Soak.cpp does for the native viewer. Reports the WebAssembly memory and the JavaScript
heap in use (after a garbage collection) at the first frame, after a 30 s warm-up and at the end,
each with no roots placed; a leak shows as growth. Arguments: the browser build's folder and the
seconds after the warm-up."""

import random
import sys
import time

from browser import Browser, Server

WIDTH, HEIGHT = 1280, 720
MOST = 12


def memory(browser):
    """The bytes of the module's memory and of the page's JavaScript heap in use, without the
    probe's own records, which grow by one a frame."""
    browser.evaluate("for (const records of Object.values(window.probe)) records.length = 0")
    browser.page("HeapProfiler.collectGarbage")
    heap = {m["name"]: m["value"] for m in browser.page("Performance.getMetrics")["metrics"]}["JSHeapUsedSize"]
    return browser.evaluate("HEAPU8.length"), int(heap)


def session(browser, draw, seconds):
    """Clicks for the given time, then removes every root; returns the number of clicks and the most
    roots placed at once."""
    left, top, width, height = browser.evaluate(
        "(() => { const r = canvas.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()")
    roots = clicks = most = 0
    end = time.monotonic() + seconds
    while time.monotonic() < end or roots:
        add = time.monotonic() < end and (roots == 0 or (roots < MOST and draw.random() < 0.5))
        x, y = draw.randrange(WIDTH), draw.randrange(HEIGHT)
        browser.click(left + (x + 0.5) * width / WIDTH, top + (y + 0.5) * height / HEIGHT, "left" if add else "right")
        roots += 1 if add else -1
        clicks += 1
        most = max(most, roots)
        time.sleep(draw.uniform(0.03, 0.15))
    # The last removal's passes, so that the picture is black again and settled.
    browser.wait_for_uploads(browser.uploads() + 64 + 2)
    return clicks, most


def main():
    folder, seconds = sys.argv[1], float(sys.argv[2])
    server = Server(folder)
    browser = Browser()
    try:
        browser.page("Performance.enable")
        browser.open(server.url)
        if not browser.wait_for_uploads(1):
            raise RuntimeError("the page drew no frames")
        draw = random.Random(11)
        figures = [("at the first frame", memory(browser))]
        clicks, most = session(browser, draw, 30)
        figures.append(("after a 30 s warm-up (%d clicks, up to %d roots)" % (clicks, most), memory(browser)))
        clicks, most = session(browser, draw, seconds)
        figures.append(("after %.0f s more (%d clicks, up to %d roots)" % (seconds, clicks, most), memory(browser)))
        for when, (wasm, heap) in figures:
            print("%-50s wasm memory %8d bytes, JS heap used %8d bytes" % (when, wasm, heap))
        (wasm, heap), (end_wasm, end_heap) = figures[1][1], figures[2][1]
        print("growth since the warm-up: wasm memory %+d bytes, JS heap %+d bytes" % (end_wasm - wasm, end_heap - heap))
    finally:
        browser.stop()
        server.stop()


if __name__ == "__main__":
    main()
