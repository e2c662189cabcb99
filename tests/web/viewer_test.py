#!/usr/bin/python3
"""The browser build's viewer end to end, as a person uses it: the page served on 127.0.0.1,
opened in headless Chromium, clicked with real input events, and every pixel of the finished
picture read back from the screen and compared with the native renderer's picture for the same
roots (ZEROLUME_REFERENCE). Run one case as `viewer_test.py Class.test_name`."""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import BUSY, Browser, Server  # noqa: E402

WEB_BUILD = os.environ.get("ZEROLUME_WEB_BUILD", "build/web")
NODE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake", "node.sh")
REFERENCE = os.environ.get("ZEROLUME_REFERENCE", "build/tests/web/reference_picture")
WIDTH, HEIGHT = 1280, 720
PASSES = 64


def rand_draws(seed, count):
    """The first draws of the browser's C library generator after srand(seed), printed by
    tests/kit/RandDraws.cpp built for the browser and run under node."""
    out = subprocess.run(["sh", NODE, os.path.join(WEB_BUILD, "tests", "kit", "rand_draws.js"),
                          str(seed), str(count)], capture_output=True, text=True, check=True).stdout
    return [int(line) for line in out.split()]


class Viewer(unittest.TestCase):
    """A fresh browser on the page, showing the viewer's first frame."""

    flags = ()
    scale = 1
    metrics = None  # a viewport to emulate: width, height, device scale and whether it is a phone's
    draws = True  # whether the viewer gets as far as its first frame
    injected = None  # a script that the server adds into the page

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
        self.addCleanup(self.assertNothingRefused)
        if self.metrics:
            self.emulate(*self.metrics)
        self.prepare()
        # The viewer seeds its generator with the time, somewhere between these two.
        self.opened = int(time.time())
        self.browser.open(self.server.url)
        self.started = self.draws and self.browser.wait_for_uploads(1)
        self.shown = int(time.time())
        self.roots = []
        self.measure()

    def prepare(self):
        """What a case does to the browser before the page opens."""

    def emulate(self, width, height, scale, mobile):
        """A viewport of that size in CSS pixels, `scale` device pixels to each, a phone's with touch."""
        self.scale = scale
        self.browser.page("Emulation.setDeviceMetricsOverride", width=width, height=height,
                          deviceScaleFactor=scale, mobile=mobile)
        if mobile:
            self.browser.page("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def measure(self):
        """Where the canvas is shown, in CSS pixels of the page."""
        self.left, self.top, self.width, self.height = self.browser.evaluate(
            "(() => { const r = document.getElementById('canvas').getBoundingClientRect();"
            " return [r.left, r.top, r.width, r.height]; })()")

    def at(self, x, y):
        """The point of the page at the middle of a canvas pixel."""
        return self.left + (x + 0.5) * self.width / WIDTH, self.top + (y + 0.5) * self.height / HEIGHT

    def picture(self):
        """The canvas, one (red, green, blue) triple a canvas pixel, row after row, as bytes: read
        back at the canvas's own size, or, where each canvas pixel is a block of device pixels, the
        pixel at the top left of each block."""
        shown = self.scale * self.width / WIDTH  # device pixels to a canvas pixel
        blocks = max(1, round(shown))
        image = self.browser.screenshot(self.left, self.top, self.width, self.height, blocks / shown)
        self.assertEqual(image.size, (WIDTH * blocks, HEIGHT * blocks))
        if blocks != 1:
            image = image.resize((WIDTH, HEIGHT), resample=0, reducing_gap=None)  # nearest
        return image.tobytes()

    def passes(self, before):
        self.assertTrue(self.browser.wait_for_uploads(before + PASSES + 2), "the passes did not finish")

    def click(self, x, y, button="left", edits=True):
        """Clicks at a pixel of the canvas and, if the click edits, waits for the 64 passes."""
        before = self.browser.uploads()
        self.browser.click(*self.at(x, y), button)
        if button == "left":
            self.roots.append((x, y))
        elif button == "right" and self.roots:
            self.roots.pop()
        if edits:
            self.passes(before)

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

    def assertNothingRefused(self):
        """The page ran under its policy and the policy refused it nothing."""
        if self.injected is None:
            self.assertEqual(self.browser.evaluate("window.probe ? window.probe.refused : []"), [])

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
        size = self.browser.evaluate("[canvas.width, canvas.height]")
        self.assertEqual([self.width, self.height] + size, [WIDTH, HEIGHT, WIDTH, HEIGHT])
        hint = self.browser.evaluate("document.getElementById('hint').innerText")
        self.assertIn("Left click", hint)
        self.assertIn("Right click", hint)
        self.assertNotIn("Tap", hint)
        self.assertBlack()
        for line in ("message", "status", "sorry"):
            self.assertEqual(self.browser.evaluate("document.getElementById('%s').innerText" % line), "", line)

    def test_says_what_it_shows_and_has_an_icon(self):
        canvas = self.browser.evaluate("[canvas.getAttribute('role'), canvas.getAttribute('aria-label')]")
        self.assertEqual(canvas[0], "img")
        self.assertIn("Newton fractal", canvas[1])
        icon = self.browser.evaluate(
            "fetch(document.querySelector('link[rel=icon]').href).then(async (r) =>"
            " [r.status, r.headers.get('content-type'), (await r.arrayBuffer()).byteLength])")
        source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging", "icons", "zerolume-48.png")
        self.assertEqual(icon, [200, "image/png", os.path.getsize(source)])

    def test_a_lost_context_says_so_and_once_restored_shows_the_same_picture_and_goes_on(self):
        self.click(300, 200)
        self.click(900, 500)
        before = self.picture()
        status = "document.getElementById('status').innerText"
        self.browser.evaluate("(window.lose = canvas.getContext('webgl').getExtension('WEBGL_lose_context')).loseContext()")
        self.assertIn("lost", self.browser.evaluate(status))
        time.sleep(5.5)
        self.assertIn("reload", self.browser.evaluate(status))
        uploads = self.browser.uploads()
        self.browser.evaluate("lose.restoreContext()")
        self.assertTrue(self.browser.wait_for_uploads(uploads + 3), "no frame after the restore")
        self.assertEqual(self.browser.evaluate(status), "")
        self.assertTrue(self.picture() == before, "the picture after the restore differs")
        self.click(640, 100)
        self.assertShowsTheRoots()
        self.assertColoursAreDraws()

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
        hold = self.browser.busy(300)
        pending = []
        for x, y in (self.at(500, 500), self.at(1100, 250)):
            pending += [self.browser.mouse("mouseMoved", x, y),
                        self.browser.mouse("mousePressed", x, y, "left", 1, 1),
                        self.browser.mouse("mouseReleased", x, y, "left", 0, 1)]
        for id in [hold] + pending:
            self.browser.wait(id)
        self.roots.append((1100, 250))
        self.passes(self.browser.uploads())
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


class Window(Viewer):
    """A laptop's window, 1280x800, then one smaller than the picture."""

    metrics = (1280, 800, 1, False)

    def resize(self, width, height):
        """The window made that size, once the page has fitted the canvas to it (its resize event
        comes with the next frame) and shown a frame since."""
        self.emulate(width, height, 1, False)
        self.browser.evaluate("new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))")
        self.measure()

    def test_the_canvas_fits_unscaled_and_then_scaled_and_clicks_land_on_their_pixels(self):
        self.assertEqual([self.left, self.top, self.width, self.height], [0, 0, WIDTH, HEIGHT])
        self.assertEqual(self.browser.evaluate("document.documentElement.scrollWidth"), 1280)
        self.click(0, 0)
        self.click(1279, 719)
        self.click(641, 359)
        self.assertShowsTheRoots()
        self.resize(700, 500)
        self.assertLessEqual(self.left + self.width, 700)
        self.assertLessEqual(self.top + self.height, 500)
        self.assertAlmostEqual(self.width / self.height, WIDTH / HEIGHT, places=2)
        self.assertEqual(self.browser.evaluate("document.documentElement.scrollWidth"), 700)
        # At this size a CSS pixel covers two picture pixels: the root is the one under the pointer.
        self.click(1001, 333)
        self.resize(1280, 800)
        self.assertShowsTheRoots()


class Phone(Viewer):
    """A phone held upright, 390x844 CSS pixels at three device pixels each, touched."""

    metrics = (390, 844, 3, True)

    def tap(self, x, y):
        point = self.at(x, y)
        self.browser.touch("touchStart", point)
        self.browser.touch("touchEnd")

    def hold(self, x, y):
        self.browser.touch("touchStart", self.at(x, y))
        time.sleep(0.8)
        self.browser.touch("touchEnd")

    def test_the_canvas_fills_the_width_and_the_hint_names_the_touches(self):
        # The widest multiple of 16 by 9 CSS pixels that fits.
        self.assertEqual([self.left, self.top, self.width, self.height], [3, 0, 384, 216])
        self.assertEqual(self.browser.evaluate("document.documentElement.scrollWidth"), 390)
        self.assertEqual(self.browser.evaluate("visualViewport.scale"), 1)
        hint = self.browser.evaluate("document.getElementById('hint').innerText")
        self.assertIn("Tap", hint)
        self.assertIn("hold", hint)
        self.assertNotIn("click", hint)
        self.assertGreaterEqual(self.browser.evaluate("parseFloat(getComputedStyle(hint).fontSize)"), 14)

    def test_taps_add_roots_at_their_pixels_holds_remove_the_newest_and_nothing_else_acts(self):
        # A hold with no roots, then a pinch: nothing changes, the page keeps its scale.
        self.hold(640, 360)
        self.browser.touch("touchStart", self.at(500, 300), self.at(700, 400))
        for step in range(1, 6):
            self.browser.touch("touchMove", self.at(500 - 40 * step, 300 - 20 * step), self.at(700 + 40 * step, 400 + 20 * step))
        self.browser.touch("touchEnd")
        self.browser.wait_for_uploads(self.browser.uploads() + 5)
        self.assertBlack()
        self.assertEqual(self.browser.evaluate("[visualViewport.scale, scrollX, scrollY]"), [1, 0, 0])
        # Pixels that no whole CSS pixel's position would reach through SDL's own scaling. Each edit is
        # made when the finger lifts: the passes are counted from after it.
        for root in ((101, 77), (1278, 2), (643, 500)):
            self.tap(*root)
            self.roots.append(root)
            self.passes(self.browser.uploads())
        self.assertShowsTheRoots()
        self.assertColoursAreDraws()
        # A double tap is two taps: two roots at one point, of which the hold then removes one. (With
        # both, the root's own pixel has no derivative to divide by and shows no root's colour.)
        self.tap(900, 150)
        time.sleep(0.15)
        self.tap(900, 150)
        self.roots.append((900, 150))
        self.hold(10, 10)
        self.passes(self.browser.uploads())
        self.assertShowsTheRoots()
        self.assertColoursAreDraws()
        self.assertNotIn(True, self.browser.evaluate("window.probe.menus"), "the browser's menu would open")
        self.assertEqual(self.browser.evaluate("getSelection().toString()"), "")
        self.assertEqual(self.browser.evaluate("visualViewport.scale"), 1, "a double tap zoomed the page")


class Edges(Viewer):
    """Input at the edges of the picture and of a gesture. Chromium hands the canvas events a little
    beside its box: up to a CSS pixel at device scales above 1, a few pixels for a finger."""

    sides = ("left", "top", "right", "bottom")

    def settle(self, before):
        """Waits for frames enough that the viewer has taken what the page handed it."""
        self.assertTrue(self.browser.wait_for_uploads(before + 3), "no frames")

    def off(self, side, by):
        """A point `by` CSS pixels off the picture on that side."""
        return {"left": (self.left - by, self.top + self.height / 2),
                "top": (self.left + self.width / 3, self.top - by),
                "right": (self.left + self.width + by, self.top + self.height / 3),
                "bottom": (self.left + self.width / 2, self.top + self.height + by)}[side]

    def tap(self, point, seconds=0.05):
        before = self.browser.uploads()
        self.browser.touch("touchStart", point)
        time.sleep(seconds)
        self.browser.touch("touchEnd")
        self.settle(before)


class MouseEdges(Edges):
    metrics = (1440, 759, 2, False)

    def test_a_click_off_the_picture_does_nothing_and_its_edge_pixels_take_theirs(self):
        self.click(640, 360)
        for button, side in ((button, side) for button in ("left", "right") for side in self.sides):
            with self.subTest(button=button, side=side):
                before = self.browser.uploads()
                self.browser.click(*self.off(side, 0.5), button)
                self.settle(before)
                self.assertShowsTheRoots()
        # The pointer is the canvas's while a button is held, off the picture as well: a left press on
        # it adds a root, a right press off it nothing.
        before = self.browser.uploads()
        self.browser.chord(self.at(900, 700), self.off("bottom", 5))
        self.roots.append((900, 700))
        self.passes(before)
        self.assertShowsTheRoots()
        for root in ((0, 0), (1279, 719), (0, 719), (1279, 0)):
            self.click(*root)
        self.assertShowsTheRoots()


class TouchEdges(Edges):
    metrics = (556, 1007, 1.5, True)
    busy_from = ("before the touch", "after it")

    def setUp(self):
        super().setUp()
        self.tap(self.at(300, 200))
        self.roots.append((300, 200))
        self.passes(self.browser.uploads())

    def test_a_tap_or_hold_off_the_picture_does_nothing(self):
        for side in self.sides:
            for seconds in (0.05, 0.8):
                with self.subTest(side=side, seconds=seconds):
                    self.tap(self.off(side, 2.2), seconds)
                    self.assertShowsTheRoots()

    def test_a_second_finger_anywhere_on_the_page_makes_the_touch_nothing(self):
        hint = self.browser.evaluate("(() => { const r = document.getElementById('hint').getBoundingClientRect();"
                                     " return [r.left + 20, r.top + r.height / 2]; })()")
        elsewhere = [("the hint", tuple(hint)), ("the margin", (1, self.top + 100)), ("below it all", (200, self.browser.evaluate("innerHeight") - 5)),
                     ("the canvas", self.at(1000, 600))]
        for where, second in elsewhere:
            for seconds in (0.05, 0.8):  # a tap's time and a hold's
                with self.subTest(second=where, seconds=seconds):
                    before = self.browser.uploads()
                    first = self.at(640, 360)
                    self.browser.touch("touchStart", first)
                    self.browser.touch("touchStart", first, second)
                    time.sleep(seconds)
                    self.browser.touch("touchEnd")
                    self.settle(before)
                    self.assertShowsTheRoots()

    def test_a_hold_is_a_hold_when_the_page_was_too_busy_to_time_it(self):
        # The finger lifts 0.7 s after it went down, while the page is busy: from before the touch (it
        # takes both events at once) or from 0.1 s after it (it takes the lift when a timer started
        # with the touch is due as well, and takes input first).
        for busy in self.busy_from:
            with self.subTest(busy=busy):
                ids = []
                before = self.browser.uploads()
                if busy == "before the touch":
                    ids.append(self.browser.busy(1200))
                    time.sleep(0.1)
                else:
                    self.browser.evaluate("addEventListener('pointerdown', () => setTimeout(() => { %s }, 100),"
                                          " { once: true })" % (BUSY % 1200))
                ids.append(self.browser.touch("touchStart", self.at(640, 360), wait=False))
                time.sleep(0.7)
                ids.append(self.browser.touch("touchEnd", wait=False))
                for id in ids:
                    self.browser.wait(id)
                self.settle(before)
                self.roots.pop()
                self.passes(self.browser.uploads())
                self.assertBlack()
                self.tap(self.at(300, 200))
                self.roots.append((300, 200))
                self.passes(self.browser.uploads())


class Injected(Viewer):
    """The page served with a script that the server added into it, as one that nobody checks might."""

    injected = "<script>window.injected = 'by the server';</script>"

    def folder(self):
        copy = tempfile.TemporaryDirectory()
        self.addCleanup(copy.cleanup)
        for name in glob.glob(os.path.join(WEB_BUILD, "*.*")):
            if not os.path.basename(name).startswith("index.html"):  # the copies are of the page unchanged
                shutil.copy(name, copy.name)
        shutil.copytree(os.path.join(WEB_BUILD, "icons"), os.path.join(copy.name, "icons"))
        with open(os.path.join(WEB_BUILD, "index.html")) as f:
            page = f.read()
        with open(os.path.join(copy.name, "index.html"), "w") as f:
            f.write(page.replace("</head>", self.injected + "\n</head>"))
        return copy.name

    def test_an_inline_script_is_refused_and_reported_and_the_viewer_runs(self):
        self.assertTrue(self.started, "no frame drawn")
        # One more, added by a script of the page's own world, as a compromised library would.
        self.browser.evaluate("(() => { const s = document.createElement('script');"
                              " s.textContent = \"window.injected = 'in the page'\"; document.body.append(s); })()")
        self.assertIsNone(self.browser.evaluate("window.injected ?? null"))
        refused = self.browser.evaluate("window.probe.refused")
        self.assertIn(["script-src-elem", "inline"], refused)
        self.assertEqual({tuple(r) for r in refused}, {("script-src-elem", "inline")}, "nothing else refused")
        self.click(700, 300)
        self.assertShowsTheRoots()


class Loading(Viewer):
    """The program held back on its way, as on a slow network."""

    draws = False

    def prepare(self):
        self.browser.page("Fetch.enable", patterns=[{"urlPattern": "*zerolume.wasm"}])

    def test_a_progress_line_shows_while_the_program_loads_and_goes_with_the_first_frame(self):
        deadline = time.monotonic() + 30
        while not any(e["method"] == "Fetch.requestPaused" for e in self.browser.events):
            self.browser._take(deadline)
        paused = next(e for e in self.browser.events if e["method"] == "Fetch.requestPaused")
        self.assertEqual(self.browser.uploads(), 0)
        self.assertEqual(self.browser.evaluate("document.getElementById('status').innerText"), "Loading the viewer…")
        self.browser.page("Fetch.continueRequest", requestId=paused["params"]["requestId"])
        self.assertTrue(self.browser.wait_for_uploads(1), "no frame drawn")
        self.assertEqual(self.browser.evaluate("document.getElementById('status').innerText"), "")


class NoScripts(Viewer):
    """The page with JavaScript turned off."""

    draws = False

    def prepare(self):
        self.browser.page("Emulation.setScriptExecutionDisabled", value=True)

    def test_asks_for_scripts_and_shows_no_loading_line(self):
        text = self.browser.evaluate("document.body.innerText")
        self.assertIn("turn JavaScript on", text)
        self.assertNotIn("Loading", text)


class Zip(Viewer):
    """The zip as a user gets it, unpacked into an empty folder and served from there."""

    def folder(self):
        zips = glob.glob(os.path.join(WEB_BUILD, "zerolume-*-web.zip"))
        self.assertEqual(len(zips), 1, "one zip in %s" % WEB_BUILD)
        unpacked = tempfile.TemporaryDirectory()
        self.addCleanup(unpacked.cleanup)
        with zipfile.ZipFile(zips[0]) as z:
            page = ["index.html", "page.js", "page.css", "manifest.webmanifest", "sw.js", "zerolume.js", "zerolume.wasm"]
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
        self.assertIn("needs WebGL", self.browser.evaluate("document.getElementById('sorry').innerText"))
        self.assertEqual(self.browser.uploads(), 0)
        # The page's own background where the canvas is: no frame reached it.
        background = self.browser.screenshot(0, self.top + 10, 4, 4).getpixel((0, 0))
        self.assertEqual(set(self.browser.screenshot(self.left, self.top, WIDTH, HEIGHT).getdata()), {background})


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], defaultTest=sys.argv[1:] or None, verbosity=2)
