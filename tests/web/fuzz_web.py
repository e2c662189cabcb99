#!/usr/bin/python3
"""The page's input fuzzed: random sequences of 1 to 12 actions in Chromium and in Firefox, in random
viewports and device scales, with mobile emulation on and off (Chromium); clicks on the picture, on
its first and last rows and columns and just off it, taps and holds on and off it (well clear of
the hold's time), moving touches, touches of two or three fingers anywhere, resizes between actions.
A model keeps the roots that each action should leave; after each sequence every pixel of the
picture must equal the native renderer's for them.

Usage: fuzz_web.py [--seed N] [--seconds S] [--browsers chromium,firefox] [--replay BROWSER:SEED]
The seed and the time are printed first; each failing sequence is printed with the command that
replays it alone. ZEROLUME_WEB_BUILD and ZEROLUME_REFERENCE name the build and the renderer, as for
the tests."""

import argparse
import math
import os
import random
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import firefox_test  # noqa: E402
import viewer_test  # noqa: E402
from browser import Browser, Server  # noqa: E402
from firefox import Firefox  # noqa: E402
from viewer_test import HEIGHT, WIDTH  # noqa: E402

TAP_S = (0.02, 0.15)  # a tap lasts this long, a hold
HOLD_S = (0.8, 1.0)  # this long: both well clear of the page's 0.5 s


def sequence(seed, browser):
    """The viewport and the actions of one sequence, drawn from its own seed."""
    rng = random.Random(seed)
    scale = rng.choice((1, 1.5, 2, 2.5, 3) if browser == "chromium" else (1, 2))
    mobile = browser == "chromium" and rng.random() < 0.5
    # Firefox's window must fit its X screen, 1600x1000 CSS pixels, and is never narrower than 500
    # (its toolbar's least width).
    narrowest, widest, tallest = (320, 1920, 1200) if browser == "chromium" else (600, 1600, 950)

    def viewport():
        return rng.randint(narrowest, widest), rng.randint(300, tallest)

    actions = []
    for _ in range(rng.randint(1, 12)):
        kind = rng.choice(("click", "click", "edge click", "off click", "tap", "hold", "off tap", "moving touch",
                           "fingers", "resize"))
        if kind == "resize":
            actions.append(("resize", viewport()))
        elif kind in ("click", "edge click"):
            x, y = rng.randrange(WIDTH), rng.randrange(HEIGHT)
            if kind == "edge click":
                x, y = rng.choice(((0, y), (WIDTH - 1, y), (x, 0), (x, HEIGHT - 1)))
            actions.append(("click", rng.choice(("left", "left", "right")), (x, y)))
        elif kind == "off click":
            actions.append(("off click", rng.choice(("left", "right")), rng.choice(("left", "top", "right", "bottom")),
                            round(rng.uniform(0.2, 3), 2)))
        elif kind in ("tap", "hold"):
            actions.append((kind, (rng.randrange(WIDTH), rng.randrange(HEIGHT)), round(rng.uniform(*TAP_S if kind == "tap" else HOLD_S), 2)))
        elif kind == "off tap":
            actions.append(("off tap", rng.choice(("left", "top", "right", "bottom")), round(rng.uniform(0.2, 3), 2),
                            round(rng.uniform(*rng.choice((TAP_S, HOLD_S))), 2)))
        elif kind == "moving touch":
            # Towards the middle, so that the moves stay in the viewport.
            x, y = rng.randrange(WIDTH), rng.randrange(HEIGHT)
            actions.append(("moving touch", (x, y), ((1 if x < WIDTH / 2 else -1) * rng.randint(30, 120),
                                                     (1 if y < HEIGHT / 2 else -1) * rng.randint(30, 120))))
        else:
            # The first finger on the picture, the others anywhere in the viewport (fractions of it).
            actions.append(("fingers", (rng.randrange(WIDTH), rng.randrange(HEIGHT)),
                            [(round(rng.random(), 3), round(rng.random(), 3)) for _ in range(rng.randint(1, 2))],
                            round(rng.uniform(*rng.choice((TAP_S, HOLD_S))), 2)))
    return {"viewport": viewport(), "scale": scale, "mobile": mobile, "actions": actions}


class Page(viewer_test.Viewer):
    """The page as the tests open it, kept open across sequences: each loads it anew."""

    def runTest(self):
        """Not a test of its own: the fuzzer calls its steps."""

    def setUp(self):
        self.server = Server(self.folder())
        self.addCleanup(self.server.stop)
        self.browser = None

    def start(self, scale):
        """A browser that can show the sequence's device scale."""
        if self.browser is None or not self.rescales and self.scale != scale:
            if self.browser:
                self.browser.stop()
            self.scale = scale
            self.browser = self.launch()

    def load(self, drawn):
        self.start(drawn["scale"])
        self.viewport(drawn)
        self.browser.open(self.server.url)
        self.assertTrue(self.browser.wait_for_uploads(1), "no frame drawn")
        self.roots = []
        self.measure()

    def settle(self):
        """Waits for frames enough that the viewer has taken what the page handed it."""
        self.assertTrue(self.browser.wait_for_uploads(self.browser.uploads() + 3), "no frames")

    def in_view(self, point):
        width, height = self.browser.evaluate("[innerWidth, innerHeight]")
        return 0 <= point[0] < width and 0 <= point[1] < height

    def off(self, side, by):
        return {"left": (self.left - by, self.top + self.height / 2),
                "top": (self.left + self.width / 3, self.top - by),
                "right": (self.left + self.width + by, self.top + self.height / 3),
                "bottom": (self.left + self.width / 2, self.top + self.height + by)}[side]

    def touch_for(self, points, seconds, moves=()):
        self.browser.touch("touchStart", *points)
        for move in moves:
            self.browser.touch("touchMove", *move)
        time.sleep(seconds)
        self.browser.touch("touchEnd")

    def aim(self, x, y):
        """Where to point for a picture pixel, and the pixel that the page should take there."""
        return self.at(x, y), (x, y)

    def land(self, pixel, adds):
        """The model after a press on pixel (None off the picture): a root added, or the newest removed."""
        if pixel and adds:
            self.roots.append(pixel)
        elif pixel and self.roots:
            self.roots.pop()

    def act(self, action):
        """Performs one action; the model's roots follow what it should do."""
        kind = action[0]
        if kind == "resize":
            self.resize(*action[1])
            return
        if kind == "click":
            _, button, (x, y) = action
            point, pixel = self.aim(x, y)
            self.browser.click(*point, button)
            self.land(pixel, button == "left")
        elif kind == "off click":
            point = self.off(action[2], action[3])
            if not self.in_view(point):
                return
            self.browser.click(*point, action[1])
        elif kind in ("tap", "hold"):
            _, (x, y), seconds = action
            point, pixel = self.aim(x, y)
            self.touch_for([point], seconds)
            self.land(pixel, kind == "tap")
        elif kind == "off tap":
            point = self.off(action[1], action[2])
            if not self.in_view(point):
                return
            self.touch_for([point], action[3])
        elif kind == "moving touch":
            _, (x, y), (dx, dy) = action
            start = self.at(x, y)
            steps = [(start[0] + dx * i / 4, start[1] + dy * i / 4) for i in range(1, 5)]
            self.touch_for([start], 0, [[p] for p in steps])
        else:
            _, (x, y), others, seconds = action
            width, height = self.browser.evaluate("[innerWidth, innerHeight]")
            points = [self.at(x, y)] + [(fx * (width - 1), fy * (height - 1)) for fx, fy in others]
            self.browser.touch("touchStart", points[0])
            self.browser.touch("touchStart", *points)
            time.sleep(seconds)
            self.browser.touch("touchEnd")
        self.settle()

    def check(self):
        """Every pixel as the renderer's for the model's roots, once the last edit's passes are done."""
        self.assertTrue(self.browser.wait_for_uploads(viewer_test.PASSES + 5, since=self.since), "the passes did not finish")
        self.assertShowsTheRoots()


class InChromium(Page):
    rescales = True

    def launch(self):
        return Browser(["--force-device-scale-factor=1"])

    def viewport(self, drawn):
        self.mobile = drawn["mobile"]
        self.emulate(*drawn["viewport"], drawn["scale"], self.mobile)
        # Touch on either way, so that both kinds of input reach a page with or without a phone's.
        self.browser.page("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def resize(self, width, height):
        self.emulate(width, height, self.scale, self.mobile)
        self.browser.evaluate("new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))")
        self.measure()

    def picture(self):
        # Read at 1:1, where a screenshot's pixels are the canvas's own.
        self.browser.page("Emulation.setDeviceMetricsOverride", width=1400, height=900, deviceScaleFactor=1, mobile=False)
        self.scale = 1
        self.browser.evaluate("new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))")
        self.measure()
        return super().picture()


class InFirefox(firefox_test.InAWindow, Page):
    rescales = False

    def launch(self):
        return Firefox(self.scale)

    def viewport(self, drawn):
        self.browser.resize(*drawn["viewport"])

    def aim(self, x, y):
        # Firefox puts WebDriver's pointer on whole CSS pixels: at the pixel's middle, but a whole
        # one, whose picture pixel the page's own mapping gives (off the picture, none).
        point = tuple(math.floor(c) for c in self.at(x, y))
        pixel = (math.floor((point[0] - self.left) * WIDTH / self.width),
                 math.floor((point[1] - self.top) * HEIGHT / self.height))
        return point, pixel if 0 <= pixel[0] < WIDTH and 0 <= pixel[1] < HEIGHT else None

    def resize(self, width, height):
        self.browser.resize(width, height)
        self.measure()

    def off(self, side, by):
        # Rounded outwards to the whole CSS pixel that Firefox puts the pointer on.
        x, y = super().off(side, by)
        out = math.ceil if side in ("right", "bottom") else math.floor
        return (out(x), math.floor(y)) if side in ("left", "right") else (math.floor(x), out(y))


def run(page, name, seed):
    """One sequence from its seed; the failure's text, or None."""
    drawn = sequence(seed, name)
    try:
        page.load(drawn)
        page.since = page.browser.evaluate("performance.now()")
        for action in drawn["actions"]:
            page.act(action)
            if action[0] in ("click", "tap", "hold"):
                page.since = page.browser.evaluate("performance.now()")
        page.check()
        return None
    except (AssertionError, RuntimeError) as error:
        return "%s; viewport %s at scale %s%s; actions %s" % (
            str(error).splitlines()[0], drawn["viewport"], drawn["scale"], ", mobile" if drawn["mobile"] else "",
            drawn["actions"])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--seconds", type=float, default=300)
    parser.add_argument("--browsers", default="chromium,firefox")
    parser.add_argument("--replay", default=None, help="BROWSER:SEED, one sequence")
    args = parser.parse_args()
    kinds = {"chromium": InChromium, "firefox": InFirefox}
    if args.replay:
        name, seed = args.replay.split(":")
        plan = [(name, [int(seed)])]
        print("replaying %s sequence %s" % (name, seed), flush=True)
    else:
        seed = args.seed if args.seed is not None else random.SystemRandom().randrange(1 << 32)
        print("seed %d, %g seconds, %s" % (seed, args.seconds, args.browsers), flush=True)
        rng = random.Random(seed)
        names = args.browsers.split(",")
        plan = [(name, None) for name in names]
    failures = 0
    for index, (name, seeds) in enumerate(plan):
        page = kinds[name]()
        page.setUp()
        try:
            deadline = time.monotonic() + args.seconds / len(plan)
            count = 0
            while seeds is None and time.monotonic() < deadline or seeds and count < len(seeds):
                one = seeds[count] if seeds else rng.randrange(1 << 32)
                count += 1
                failure = run(page, name, one)
                if failure:
                    failures += 1
                    print("FAIL %s sequence %d: %s\n  replay: %s --replay %s:%d" % (
                        name, one, failure, " ".join([sys.executable] + sys.argv[:1]), name, one), flush=True)
            print("%s: %d sequences" % (name, count), flush=True)
        finally:
            if page.browser:
                page.browser.stop()
            page.doCleanups()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
