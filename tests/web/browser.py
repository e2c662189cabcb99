"""Debian's Chromium, headless, driven through its DevTools protocol on a pair of pipes, and the
page served from a folder on 127.0.0.1: started for a test and stopped again, also when it fails."""

import base64
import ctypes
import io
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

CHROMIUM = "/usr/bin/chromium"

# Before the page's own scripts: every upload of the picture to the GPU (one a frame, SDL's
# UpdateTexture) and every press of a button, timed (the browser's own, not those that the page
# hands on to SDL), whether the browser would show its menu for a right click, that is, whether
# the contextmenu event reached the window undefended, and what the page's policy refused.
PROBE = """
window.probe = { uploads: [], presses: [], menus: [], refused: [] };
addEventListener("securitypolicyviolation", (event) => window.probe.refused.push([event.effectiveDirective, event.blockedURI]));
const upload = WebGLRenderingContext.prototype.texSubImage2D;
WebGLRenderingContext.prototype.texSubImage2D = function (...args) {
  window.probe.uploads.push(performance.now());
  return upload.apply(this, args);
};
addEventListener("mousedown", (event) => { if (event.isTrusted) window.probe.presses.push(performance.now()); }, true);
addEventListener("contextmenu", (event) => window.probe.menus.push(!event.defaultPrevented));
"""


# A script that keeps the page's one thread for the milliseconds given.
BUSY = "{ const end = performance.now() + %d; while (performance.now() < end); }"


def _die_with_parent():
    """In a child before it runs its program: killed when the test's process ends, however it ends
    (CTest kills a test that runs out of time without a chance to clean up)."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


SERVE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web", "serve.py")


class Server:
    """make serve-web's server (web/serve.py) for one folder, on a free port of 127.0.0.1."""

    def __init__(self, folder):
        self.process = subprocess.Popen(
            [sys.executable, SERVE, folder],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, preexec_fn=_die_with_parent)
        line = self.process.stdout.readline()  # "Serving FOLDER on http://127.0.0.1:N/"
        if not line.startswith("Serving "):
            self.stop()
            raise RuntimeError("the HTTP server did not start: " + line)
        self.url = line.split()[-1]

    def stop(self):
        self.process.terminate()
        self.process.wait()
        self.process.stdout.close()


class Probed:
    """The probe's count of frames, in a browser that evaluates JavaScript in the page."""

    def uploads(self, since=None):
        """The frames uploaded in all, or since a time of the page's clock (performance.now())."""
        if since is None:
            return self.evaluate("window.probe.uploads.length")
        return self.evaluate("window.probe.uploads.filter((t) => t > %r).length" % since)

    def wait_for_uploads(self, count, timeout=60, since=None):
        """Waits until the page has uploaded `count` frames, in all or since a time; false if it
        does not in time."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.uploads(since) >= count:
                return True
            time.sleep(0.05)
        return False


class Browser(Probed):
    """One headless Chromium with a fresh profile and one page, attached through the pipe."""

    def __init__(self, flags=()):
        self.profile = tempfile.mkdtemp(prefix="zerolume-chromium-")
        self.next_id = 0
        self.events = []
        self.answers = {}
        self.buffer = b""
        to_browser, self.commands = os.pipe()
        self.replies, from_browser = os.pipe()
        command = [CHROMIUM, "--headless", "--remote-debugging-pipe", "--user-data-dir=" + self.profile,
                   "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
                   "--disable-component-update", "--disable-sync", "--disable-extensions", "--mute-audio",
                   "--hide-scrollbars", "--window-size=1400,1000",
                   # WebGL on the CPU: SwiftShader through ANGLE, as on a machine without a GPU.
                   "--use-angle=swiftshader", "--enable-unsafe-swiftshader"]
        if os.geteuid() == 0:
            command.append("--no-sandbox")
        command += list(flags) + ["about:blank"]
        # The protocol's pipe is file descriptors 3 (commands) and 4 (replies) in the browser.
        self.process = subprocess.Popen(
            ["/bin/sh", "-c", 'exec "$@" 3<&%d 4>&%d' % (to_browser, from_browser), "sh"] + command,
            pass_fds=(to_browser, from_browser), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=_die_with_parent)
        os.close(to_browser)
        os.close(from_browser)
        try:
            targets = self.call("Target.getTargets")["targetInfos"]
            page = next(t for t in targets if t["type"] == "page")
            self.session = self.call("Target.attachToTarget", targetId=page["targetId"], flatten=True)["sessionId"]
            for domain in ("Page", "Runtime"):
                self.call(domain + ".enable", session=self.session)
            self.call("Page.addScriptToEvaluateOnNewDocument", source=PROBE, session=self.session)
        except BaseException:
            self.stop()
            raise

    def stop(self):
        if self.process.poll() is None:
            try:
                self.call("Browser.close", timeout=5)
                self.process.wait(timeout=10)
            except (RuntimeError, OSError, subprocess.TimeoutExpired):
                self.process.kill()
                self.process.wait()
        for fd in (self.commands, self.replies):
            os.close(fd)
        shutil.rmtree(self.profile, ignore_errors=True)

    def _read(self, deadline):
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.replies], [], [], left)[0]:
                raise RuntimeError("Chromium did not answer in time")
            chunk = os.read(self.replies, 1 << 20)
            if not chunk:
                raise RuntimeError("Chromium closed its pipe")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def _take(self, deadline):
        """Reads the next message and keeps it, a reply in `answers` by its id, an event in `events`."""
        message = self._read(deadline)
        if "id" in message:
            self.answers[message["id"]] = message
        else:
            self.events.append(message)

    def send(self, method, session=None, **params):
        """Sends a command and returns its id without waiting for the reply."""
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        data = json.dumps(message).encode() + b"\0"
        while data:
            data = data[os.write(self.commands, data):]
        return self.next_id

    def wait(self, id, timeout=30):
        """The reply to command `id`; what comes before it is kept."""
        deadline = time.monotonic() + timeout
        while id not in self.answers:
            self._take(deadline)
        message = self.answers.pop(id)
        if "error" in message:
            raise RuntimeError("%s" % message["error"])
        return message.get("result", {})

    def call(self, method, session=None, timeout=30, **params):
        return self.wait(self.send(method, session, **params), timeout)

    def page(self, method, **params):
        return self.call(method, session=self.session, **params)

    def evaluate(self, expression):
        result = self.page("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError(result["exceptionDetails"]["text"])
        return result["result"].get("value")

    def busy(self, ms):
        """Holds the page busy for that long from now; the id of the command to wait for."""
        return self.send("Runtime.evaluate", self.session, expression=BUSY % ms)

    def open(self, url, timeout=30):
        """Navigates to the url and waits until the page has loaded, its scripts included."""
        self.events = [e for e in self.events if e["method"] != "Page.loadEventFired"]
        self.page("Page.navigate", url=url)
        deadline = time.monotonic() + timeout
        while not any(e["method"] == "Page.loadEventFired" for e in self.events):
            self._take(deadline)

    def console(self):
        """The lines logged to the console so far, whichever way they were logged."""
        self.evaluate("0")  # collects the events that came before it
        lines = []
        for event in self.events:
            if event["method"] == "Runtime.consoleAPICalled":
                lines.append(" ".join(str(a.get("value", "")) for a in event["params"]["args"]))
        return lines

    def mouse(self, kind, x, y, button="none", buttons=0, click_count=0):
        return self.send("Input.dispatchMouseEvent", self.session, type=kind, x=x, y=y, button=button,
                         buttons=buttons, clickCount=click_count)

    def click(self, x, y, button):
        """A press and a release at (x, y) in CSS pixels of the page, as a hand makes them."""
        mask = {"left": 1, "right": 2, "middle": 4}[button]
        ids = [self.mouse("mouseMoved", x, y), self.mouse("mousePressed", x, y, button, mask, 1),
               self.mouse("mouseReleased", x, y, button, 0, 1)]
        for id in ids:
            self.wait(id)

    def chord(self, start, end):
        """The left button pressed at `start`, the pointer dragged to `end`, the right button
        pressed and released there, then the left released."""
        ids = [self.mouse("mouseMoved", *start), self.mouse("mousePressed", *start, "left", 1, 1),
               self.mouse("mouseMoved", *end, "left", 1), self.mouse("mousePressed", *end, "right", 3, 1),
               self.mouse("mouseReleased", *end, "right", 1, 1), self.mouse("mouseReleased", *end, "left", 0, 1)]
        for id in ids:
            self.wait(id)

    def touch(self, kind, *points, wait=True):
        """A touch event with the fingers at the given points, in CSS pixels of the page; without
        `wait`, the id of the command to wait for."""
        id = self.send("Input.dispatchTouchEvent", self.session, type=kind,
                       touchPoints=[{"x": x, "y": y, "id": i} for i, (x, y) in enumerate(points)])
        return self.wait(id) if wait else id

    def screenshot(self, x, y, width, height, scale=1):
        """The pixels shown in that rectangle of CSS pixels, as a Pillow image of the screen's
        device pixels, times `scale` each way."""
        result = self.page("Page.captureScreenshot", format="png", captureBeyondViewport=False,
                           clip={"x": x, "y": y, "width": width, "height": height, "scale": scale})
        from PIL import Image  # Pillow, for the tests alone

        return Image.open(io.BytesIO(base64.b64decode(result["data"]))).convert("RGB")
