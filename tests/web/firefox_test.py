#!/usr/bin/python3
"""The viewer's cases of viewer_test.py in Debian's Firefox ESR as well: in an X server of its own
with Mesa's software GL, real pointer input through WebDriver actions, and every pixel of the
finished picture read back from the screen and compared with the native renderer's picture. Run one
case as `firefox_test.py Class.test_name`."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import viewer_test  # noqa: E402
from firefox import Firefox  # noqa: E402
from viewer_test import PASSES  # noqa: E402


class FirefoxPage(viewer_test.Page):
    def launch(self):
        return Firefox()

    def test_two_clicks_in_one_frame_add_one_root_where_the_second_was(self):
        self.click(200, 150)
        # WebDriver's actions reach the page one at a time, each once the page has taken the one
        # before, and on a loaded machine a frame falls between two clicks. The X server's own
        # pointer sends both at once while the page is held busy. Whether they fell in one frame
        # shows in the times of the presses and the uploads; if a frame came between them they are
        # tried again elsewhere.
        origin = self.browser.viewport_on_screen()
        for i in range(3):
            a, b = (500 + 20 * i, 500), (1100 - 20 * i, 250)
            presses = len(self.browser.evaluate("window.probe.presses"))
            hold = self.browser.busy(300)
            time.sleep(0.1)  # for the page to be in the hold
            self.browser.x_clicks(origin, self.at(*a), self.at(*b))
            self.browser.wait(hold)
            for _ in range(100):
                pressed = self.browser.evaluate("window.probe.presses")[presses:]
                if len(pressed) == 2:
                    break
                time.sleep(0.05)
            self.assertEqual(len(pressed), 2, "the X server's clicks did not reach the page")
            first, second = pressed
            uploads = self.browser.evaluate("window.probe.uploads")
            if not any(first < t < second for t in uploads):
                self.roots.append(b)
                break
            self.roots += [a, b]
        else:
            self.fail("the two clicks never came in one frame")
        self.assertTrue(self.browser.wait_for_uploads(PASSES + 2, since=second))
        self.assertShowsTheRoots()
        self.assertColoursAreDraws()


class FirefoxHighDensity(viewer_test.HighDensity):
    def launch(self):
        return Firefox(self.scale)


class InAWindow:
    """A Firefox window whose viewport is made the size that a case emulates in Chromium, at the
    case's device scale; its pictures read at 1:1, for Firefox captures only the pixels it shows."""

    def launch(self):
        self.scale = self.metrics[2]
        return Firefox(self.scale)

    def emulate(self, width, height, scale, mobile):
        self.browser.resize(width, height)

    def picture(self):
        size = self.browser.evaluate("[innerWidth, innerHeight]")
        self.browser.resize(1400, 900)
        self.measure()
        picture = super().picture()
        self.browser.resize(*size)
        self.measure()
        return picture


class FirefoxMouseEdges(InAWindow, viewer_test.MouseEdges):
    sides = ("left", "right", "bottom")  # WebDriver moves no pointer above the viewport


class FirefoxTouchEdges(InAWindow, viewer_test.TouchEdges):
    metrics = (556, 900, 1, True)
    sides = ("left", "right", "bottom")
    # WebDriver's actions wait for a busy page: a touch sent while it is busy goes down after.
    busy_from = ("after it",)



class FirefoxInjected(viewer_test.Injected):
    """Marionette's probe comes only once the page has loaded: it sees the refusal of the script
    added in the running page, not that of the server's, which the test finds not run all the same."""

    def launch(self):
        return Firefox()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], defaultTest=sys.argv[1:] or None, verbosity=2)
