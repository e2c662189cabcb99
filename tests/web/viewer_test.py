#!/usr/bin/python3
"""The browser build's viewer end to end, as a person uses it: the page served on 127.0.0.1,
opened in headless Chromium, clicked with real input events, and every pixel of the finished
picture read back from the screen and compared with the native renderer's picture for the same
roots (ZEROLUME_REFERENCE). Run one case as `viewer_test.py Class.test_name`."""

import glob
import os
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, Server  # noqa: E402

WEB_BUILD = os.environ.get("ZEROLUME_WEB_BUILD", "build/web")
REFERENCE = os.environ.get("ZEROLUME_REFERENCE", "build/tests/web/reference_picture")
WIDTH, HEIGHT = 1280, 720
PASSES = 64
# The canvas on the page, in CSS pixels (the body's padding).
LEFT, TOP = 16, 16


def rand_draws(seed, count):
    """The first draws of the browser's C library generator after srand(seed), printed by
    tests/RandDraws.cpp built for the browser and run under node."""
    out = subprocess.run(["/usr/bin/node", "--no-experimental-fetch", os.path.join(WEB_BUILD, "tests", "rand_draws.js"),
                          str(seed), str(count)], capture_output=True, text=True, check=True).stdout
    return [int(line) for line in out.split()]


class Viewer(unittest.TestCase):
    """A fresh browser on the page, showing the viewer's first frame."""

    flags = ()
    scale = 1
    draws = True  # whether the viewer gets as far as its first frame

    def folder(self):
        """The folder that the page is served from."""
        return WEB_BUILD

    def launch(self):
        """The browser, started on a blank page."""
        return Browser(list(self.flags) + ["--force-device-scale-factor=%d" % self.scale])

    def setUp(self):
        if not os.path.exists(os.path.join(WEB_BUILD, "index.html")):
            self.fail("no browser build in %s: make web" % WEB_BUILD)
        self.server = Server(self.folder())
        self.addCleanup(self.server.stop)
        self.browser = self.launch()
        self.addCleanup(self.browser.stop)
        # The viewer seeds its generator with the time, somewhere between these two.
        self.opened = int(time.time())
        self.browser.open(self.server.url)
        self.started = self.draws and self.browser.wait_for_uploads(1)
        self.shown = int(time.time())
        self.roots = []

    def picture(self):
        """The canvas as shown, one (red, green, blue) triple a canvas pixel, row after row, as bytes;
        at a higher device scale the pixel at the top left of each block of device pixels."""
        image = self.browser.screenshot(LEFT, TOP, WIDTH, HEIGHT)
        self.assertEqual(image.size, (WIDTH * self.scale, HEIGHT * self.scale))
        if self.scale != 1:
            image = image.resize((WIDTH, HEIGHT), resample=0, reducing_gap=None)  # nearest
        return image.tobytes()

    def click(self, x, y, button="left", edits=True):
        """Clicks at a pixel of the canvas and, if the click edits, waits for the 64 passes."""
        before = self.browser.uploads()
        self.browser.click(LEFT + x, TOP + y, button)
        if button == "left":
            self.roots.append((x, y))
        elif button == "right" and self.roots:
            self.roots.pop()
        if edits:
            self.assertTrue(self.browser.wait_for_uploads(before + PASSES + 2), "the passes did not finish")

    def expected(self, shown):
        """The native renderer's picture for the roots clicked, in the colours shown at their own
        pixels, which each root's pixel reaches in one step, unshaded."""
        args = []
        for x, y in self.roots:
            i = 3 * (y * WIDTH + x)
            args.append("%d,%d,%02x%02x%02x" % (x, y, shown[i], shown[i + 1], shown[i + 2]))
        return subprocess.run([REFERENCE] + args, capture_output=True, check=True).stdout

    def assertShowsTheRoots(self):
        shown = self.picture()
        expected = self.expected(shown)
        if shown != expected:
            differ = sum(1 for i in range(0, len(shown), 3) if shown[i:i + 3] != expected[i:i + 3])
            self.fail("%d pixels differ from the renderer's picture" % differ)

    def assertBlack(self):
        self.assertEqual(self.picture(), bytes(3 * WIDTH * HEIGHT))

    def assertColoursAreDraws(self):
        """The roots' colours are the browser C library's draws for a seed taken while the page
        started: three a root, in the order placed, for blue, green and red."""
        shown = self.picture()
        colours = [tuple(shown[3 * (y * WIDTH + x):3 * (y * WIDTH + x) + 3]) for x, y in self.roots]
        for seed in range(self.opened, self.shown + 1):
            d = rand_draws(seed, 3 * len(self.roots))
            if colours == [(d[3 * i + 2] & 255, d[3 * i + 1] & 255, d[3 * i] & 255) for i in range(len(self.roots))]:
                return
        self.fail("no seed from %d to %d draws the colours %s" % (self.opened, self.shown, colours))


class Page(Viewer):
    def test_shows_a_black_1280x720_canvas_titled_zerolume_with_the_controls_beside_it(self):
        self.assertTrue(self.started, "no frame drawn")
        self.assertEqual(self.browser.evaluate("document.title"), "Zerolume")
        size = self.browser.evaluate(
            "(() => { const c = document.getElementById('canvas'), r = c.getBoundingClientRect();"
            " return [r.left, r.top, r.width, r.height, c.width, c.height]; })()")
        self.assertEqual(size, [LEFT, TOP, WIDTH, HEIGHT, WIDTH, HEIGHT])
        hint = self.browser.evaluate("document.getElementById('hint').textContent")
        self.assertIn("Left click", hint)
        self.assertIn("Right click", hint)
        self.assertBlack()
        self.assertEqual(self.browser.evaluate("document.getElementById('message').textContent"), "")

    def test_left_clicks_add_roots_in_the_generators_colours(self):
        for root in ((320, 200), (960, 480), (640, 650)):
            self.click(*root)
        self.assertShowsTheRoots()
        self.assertColoursAreDraws()

    def test_right_click_removes_the_newest_root_without_the_browsers_menu(self):
        self.click(400, 300)
        self.click(900, 420)
        self.click(1000, 100, "right")
        self.assertShowsTheRoots()
        menus = self.browser.evaluate("window.probe.menus")
        self.assertTrue(menus, "the right click reached no contextmenu handler")
        self.assertNotIn(True, menus, "the browser's context menu would open")

    def test_two_clicks_in_one_frame_add_one_root_where_the_second_was(self):
        self.click(200, 150)
        # The page is held busy while both clicks arrive, so that the viewer's next poll sees both.
        hold = self.browser.send("Runtime.evaluate", self.browser.session,
                                 expression="{ const end = performance.now() + 300; while (performance.now() < end); }")
        pending = []
        for x, y in ((500, 500), (1100, 250)):
            pending += [self.browser.mouse("mouseMoved", LEFT + x, TOP + y),
                        self.browser.mouse("mousePressed", LEFT + x, TOP + y, "left", 1, 1),
                        self.browser.mouse("mouseReleased", LEFT + x, TOP + y, "left", 0, 1)]
        for id in [hold] + pending:
            self.browser.wait(id)
        self.roots.append((1100, 250))
        self.assertTrue(self.browser.wait_for_uploads(self.browser.uploads() + PASSES + 2))
        self.assertShowsTheRoots()
        self.assertColoursAreDraws()

    def test_removing_every_root_returns_to_black(self):
        self.click(300, 300)
        self.click(700, 500)
        self.click(10, 10, "right")
        self.assertShowsTheRoots()
        self.click(10, 10, "right")
        self.assertBlack()

    def test_right_click_without_roots_does_nothing(self):
        self.click(640, 360, "right", edits=False)
        self.browser.wait_for_uploads(self.browser.uploads() + 5)
        self.assertBlack()
        self.click(640, 360)
        self.assertShowsTheRoots()


class HighDensity(Viewer):
    """Two device pixels to a CSS pixel each way, as on a high-density display."""

    scale = 2

    def test_a_click_adds_its_root_at_the_point_under_the_pointer(self):
        self.click(250, 600)
        self.click(1030, 140)
        self.assertShowsTheRoots()


class Zip(Viewer):
    """The zip as a user gets it, unpacked into an empty folder and served from there."""

    def folder(self):
        zips = glob.glob(os.path.join(WEB_BUILD, "zerolume-*-web.zip"))
        self.assertEqual(len(zips), 1, "one zip in %s" % WEB_BUILD)
        unpacked = tempfile.TemporaryDirectory()
        self.addCleanup(unpacked.cleanup)
        with zipfile.ZipFile(zips[0]) as z:
            page = ["index.html", "manifest.webmanifest", "sw.js", "zerolume.js", "zerolume.wasm"]
            icons = ["icons/zerolume-%d.png" % size for size in (48, 64, 128, 256)]
            self.assertEqual(sorted(z.namelist()), sorted(["LICENSE", "README.md", "icons/"] + icons + page + [
                name + suffix for name in page for suffix in (".gz", ".br")]))
            z.extractall(unpacked.name)
        source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
        for name in ("README.md", "LICENSE"):
            with open(os.path.join(unpacked.name, name), "rb") as a, open(os.path.join(source, name), "rb") as b:
                self.assertEqual(a.read(), b.read(), name)
        return unpacked.name

    def test_holds_the_page_the_program_the_readme_and_the_licence_and_runs_from_there(self):
        self.assertTrue(self.started, "no frame drawn")
        self.click(500, 400)
        self.assertShowsTheRoots()


class NoWebGL(Viewer):
    flags = ("--disable-webgl",)
    draws = False

    def test_the_renderers_error_shows_in_the_page_and_on_the_console_and_nothing_is_drawn(self):
        deadline = time.monotonic() + 30
        message = ""
        while not message and time.monotonic() < deadline:
            message = self.browser.evaluate("document.getElementById('message').textContent")
            time.sleep(0.1)
        self.assertRegex(message, r"^Error in CSDL::CreateRenderer : [^\n]+\n$")
        self.assertIn(message.rstrip("\n"), self.browser.console())
        self.assertEqual(self.browser.uploads(), 0)
        # The page's own background where the canvas is: no frame reached it.
        background = self.browser.screenshot(LEFT - 8, TOP - 8, 4, 4).getpixel((0, 0))
        self.assertEqual(set(self.browser.screenshot(LEFT, TOP, WIDTH, HEIGHT).getdata()), {background})


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], defaultTest=sys.argv[1:] or None, verbosity=2)
