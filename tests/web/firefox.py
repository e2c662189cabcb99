"""Debian's Firefox ESR in an Xvfb of its own (headless Firefox finds no WebGL on Mesa's software
GL), with a fresh profile, driven through Marionette: Firefox's own remote protocol, JSON over a
plain TCP connection on 127.0.0.1. Started for a test and stopped again, also when it fails. Its
methods are those of browser.Browser that the viewer's tests use."""

import base64
import ctypes
import io
import json
import math
import os
import shutil
import socket
import subprocess
import tempfile
import time

from browser import BUSY, PROBE, Probed, _die_with_parent

FIREFOX = "/usr/bin/firefox-esr"

# No first-run pages, no telemetry, no updates, and no connection but to 127.0.0.1: every other
# address goes to a proxy that is not there. Marionette on a free port, which it writes into the
# profile as MarionetteActivePort.
PREFS = {
    "marionette.port": 0,
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.startup.page": 0,
    "browser.aboutwelcome.enabled": False,
    "browser.sessionstore.resume_from_crash": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "datareporting.healthreport.uploadEnabled": False,
    "toolkit.telemetry.enabled": False,
    "app.update.disabledForTesting": True,
    "app.normandy.enabled": False,
    "extensions.update.enabled": False,
    "network.proxy.type": 1,
    "network.proxy.http": "127.0.0.1",
    "network.proxy.http_port": 9,
    "network.proxy.ssl": "127.0.0.1",
    "network.proxy.ssl_port": 9,
    "network.proxy.no_proxies_on": "127.0.0.1",
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
}


class Xvfb:
    """An X server of its own, on a display number that it picks itself."""

    def __init__(self, width=1600, height=1000):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % (width, height), "-nolisten", "tcp",
             "-noreset"], pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=_die_with_parent)
        os.close(write)
        with os.fdopen(read) as pipe:
            number = pipe.readline().strip()  # written once it accepts clients
        if not number:
            self.stop()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number

    def stop(self):
        self.process.terminate()
        self.process.wait()


class Firefox(Probed):
    """One Firefox window in its own X server, its one tab attached through Marionette, with `scale`
    device pixels to a CSS pixel each way, whatever the X server's DPI."""

    def __init__(self, scale=1, timeout=60):
        self.next_id = 0
        self.scale = scale
        self.fingers = 0  # touch sources down
        self.connection = None
        self.process = None
        self.x = Xvfb(1600 * scale, 1000 * scale)
        self.profile = tempfile.mkdtemp(prefix="zerolume-firefox-")
        try:
            with open(os.path.join(self.profile, "user.js"), "w") as f:
                for name, value in {**PREFS, "layout.css.devPixelsPerPx": "%.1f" % scale}.items():
                    f.write("user_pref(%s, %s);\n" % (json.dumps(name), json.dumps(value)))
            environment = dict(os.environ, DISPLAY=self.x.display, MOZ_CRASHREPORTER_DISABLE="1")
            environment.pop("WAYLAND_DISPLAY", None)
            self.process = subprocess.Popen(
                [FIREFOX, "--marionette", "--no-remote", "--profile", self.profile, "--width", str(1400 * scale),
                 "--height", str(900 * scale), "about:blank"], env=environment, stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=_die_with_parent)
            self._connect(time.monotonic() + timeout)
            self.call("WebDriver:NewSession", capabilities={"alwaysMatch": {"pageLoadStrategy": "normal"}})
        except BaseException:
            self.stop()
            raise

    def _connect(self, deadline):
        port_file = os.path.join(self.profile, "MarionetteActivePort")
        while True:
            if self.process.poll() is not None:
                raise RuntimeError("Firefox ended with status %d" % self.process.returncode)
            if time.monotonic() > deadline:
                raise RuntimeError("Marionette did not start in time")
            try:
                with open(port_file) as f:
                    port = int(f.read())
                self.connection = socket.create_connection(("127.0.0.1", port), timeout=5)
                break
            except (OSError, ValueError):
                time.sleep(0.1)
        self.connection.settimeout(None)
        self.buffer = b""
        self.answers = {}
        hello = self._read(deadline)
        if hello.get("marionetteProtocol") != 3:
            raise RuntimeError("not Marionette's protocol 3: %s" % hello)

    def stop(self):
        if self.process and self.process.poll() is None:
            try:
                if self.connection:
                    self.call("Marionette:Quit", timeout=10)
                self.process.wait(timeout=20)
            except (RuntimeError, OSError, subprocess.TimeoutExpired):
                self.process.kill()
                self.process.wait()
        if self.connection:
            self.connection.close()
        self.x.stop()
        shutil.rmtree(self.profile, ignore_errors=True)

    def _read(self, deadline):
        """The next message: its length in decimal digits, a colon, then as many bytes of JSON."""
        while True:
            head, colon, rest = self.buffer.partition(b":")
            if colon and len(rest) >= int(head):
                self.buffer = rest[int(head):]
                return json.loads(rest[:int(head)])
            left = deadline - time.monotonic()
            if left <= 0:
                raise RuntimeError("Firefox did not answer in time")
            self.connection.settimeout(left)
            try:
                chunk = self.connection.recv(1 << 20)
            except socket.timeout:
                raise RuntimeError("Firefox did not answer in time") from None
            if not chunk:
                raise RuntimeError("Firefox closed its connection")
            self.buffer += chunk

    def send(self, command, **params):
        """Sends a command and returns its id without waiting for the reply."""
        self.next_id += 1
        data = json.dumps([0, self.next_id, command, params]).encode()
        self.connection.sendall(b"%d:%s" % (len(data), data))
        return self.next_id

    def wait(self, id, timeout=30):
        """The result of command `id`; the replies that come before it are kept."""
        deadline = time.monotonic() + timeout
        while id not in self.answers:
            _, answer_id, error, result = self._read(deadline)
            self.answers[answer_id] = (error, result)
        error, result = self.answers.pop(id)
        if error:
            raise RuntimeError("%s: %s" % (error.get("error"), error.get("message")))
        return result

    def call(self, command, timeout=30, **params):
        return self.wait(self.send(command, **params), timeout)

    def evaluate(self, expression):
        """The value of a JavaScript expression in the page, awaited if it is a promise."""
        script = "const [done] = arguments; Promise.resolve(%s).then(done, (e) => done({error: String(e)}));" % expression
        value = self.call("WebDriver:ExecuteAsyncScript", script=script, args=[])["value"]
        if isinstance(value, dict) and set(value) == {"error"}:
            raise RuntimeError(value["error"])
        return value

    def busy(self, ms):
        """Holds the page busy for that long from now; the id of the command to wait for."""
        return self.send("WebDriver:ExecuteScript", script=BUSY % ms, args=[])

    def open(self, url, timeout=30):
        """Navigates to the url once it has loaded, its scripts included; then the probe counts from
        there (Marionette runs nothing before the page's own scripts)."""
        self.call("WebDriver:Navigate", url=url, timeout=timeout)
        self.evaluate("(() => { %s })()" % PROBE)

    def pointer(self, *steps):
        """Sends a mouse's moves, presses and releases, (x, y) in CSS pixels of the viewport or a
        button (0 left, 2 right) for a press and its release, as one sequence of WebDriver actions;
        returns the command's id."""
        actions = []
        for step in steps:
            if isinstance(step, tuple):
                actions.append(self._move(step))
            else:
                actions += [{"type": "pointerDown", "button": step}, {"type": "pointerUp", "button": step}]
        return self.send("WebDriver:PerformActions", actions=[
            {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": actions}])

    def touch(self, kind, *points, wait=True):
        """Touches as browser.Browser.touch takes them, each a WebDriver touch source (finger i
        for the point at i): touchStart puts down the fingers that are not yet down, touchMove moves
        them, touchEnd lifts every finger."""
        ids = []
        sources = []
        if kind == "touchEnd":
            sources = [{"type": "pointer", "id": "finger%d" % i, "parameters": {"pointerType": "touch"},
                        "actions": [{"type": "pointerUp", "button": 0}]} for i in range(self.fingers)]
            self.fingers = 0
        else:
            for i, (x, y) in enumerate(points):
                actions = [{"type": "pointerMove", "x": x, "y": y, "origin": "viewport", "duration": 0}]
                if kind == "touchStart" and i >= self.fingers:
                    actions.append({"type": "pointerDown", "button": 0})
                sources.append({"type": "pointer", "id": "finger%d" % i, "parameters": {"pointerType": "touch"},
                                "actions": actions})
            self.fingers = max(self.fingers, len(points))
        if sources:
            ids.append(self.send("WebDriver:PerformActions", actions=sources))
        if kind == "touchEnd":
            ids.append(self.send("WebDriver:ReleaseActions"))
        if not wait:
            return ids[-1]
        for id in ids:
            self.wait(id)

    def resize(self, width, height):
        """The viewport made that size in CSS pixels, the window around it growing to fit."""
        chrome = self.evaluate("[outerWidth - innerWidth, outerHeight - innerHeight]")
        self.call("WebDriver:SetWindowRect", width=width + chrome[0], height=height + chrome[1])
        deadline = time.monotonic() + 10
        while self.evaluate("[innerWidth, innerHeight]") != [width, height]:
            if time.monotonic() > deadline:
                raise RuntimeError("the viewport did not become %dx%d" % (width, height))
            time.sleep(0.05)
        # The page fits the canvas on its resize event, before the next frame.
        self.evaluate("new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))")

    def viewport_on_screen(self):
        """Where the viewport's top left corner is on the X screen."""
        return self.evaluate("[mozInnerScreenX, mozInnerScreenY]")

    def x_clicks(self, origin, *points):
        """Left clicks at points of the viewport (CSS pixels, one to a device pixel; `origin` is
        viewport_on_screen()) from the X server's own test pointer (XTest), as a mouse makes them:
        events that Firefox reads from its X connection, here all sent at once, so that it takes
        them in together, where it hands WebDriver's actions on one at a time."""
        left, top = origin
        x11, xtest = ctypes.CDLL("libX11.so.6"), ctypes.CDLL("libXtst.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        display = ctypes.c_void_p(x11.XOpenDisplay(self.x.display.encode()))
        if not display:
            raise RuntimeError("cannot open the X display " + self.x.display)
        try:
            for x, y in points:
                xtest.XTestFakeMotionEvent(display, -1, int(left + x), int(top + y), 0)
                xtest.XTestFakeButtonEvent(display, 1, True, 0)
                xtest.XTestFakeButtonEvent(display, 1, False, 0)
            x11.XSync(display, False)
        finally:
            x11.XCloseDisplay(display)

    def _move(self, point):
        """The mouse's move to a point: Firefox puts it on the nearest whole device pixel, so here
        the one that holds the point."""
        x, y = (math.floor(c * self.scale) / self.scale for c in point)
        return {"type": "pointerMove", "x": x, "y": y, "origin": "viewport", "duration": 0}

    def chord(self, start, end):
        """As browser.Browser.chord: left pressed at `start`, dragged to `end`, right clicked there."""
        self.call("WebDriver:PerformActions", actions=[{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": [
            self._move(start), {"type": "pointerDown", "button": 0}, self._move(end), {"type": "pointerDown", "button": 2},
            {"type": "pointerUp", "button": 2}, {"type": "pointerUp", "button": 0}]}])
        self.call("WebDriver:ReleaseActions")

    def click(self, x, y, button):
        self.wait(self.pointer((x, y), {"left": 0, "middle": 1, "right": 2}[button]))
        self.call("WebDriver:ReleaseActions")

    def screenshot(self, x, y, width, height, scale=1):
        """The pixels shown in that rectangle of CSS pixels, as a Pillow image of the screen's
        device pixels, cut from a screenshot of the viewport; `scale` must be 1, for Firefox
        captures only the device pixels that it shows."""
        if scale != 1:
            raise ValueError("Firefox captures the screen's own pixels only")
        from PIL import Image  # Pillow, for the tests alone

        data = self.call("WebDriver:TakeScreenshot", full=False, hash=False)["value"]
        image = Image.open(io.BytesIO(base64.b64decode(data))).convert("RGB")
        device = image.width / self.evaluate("window.innerWidth")
        return image.crop((round(x * device), round(y * device), round((x + width) * device),
                           round((y + height) * device)))
