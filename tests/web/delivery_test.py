#!/usr/bin/python3
"""How the browser build reaches its users: make serve-web's server sending the precompressed
copies to clients that accept them and the files themselves to others, never a file outside its
folder; the page installable as an app; and its service worker starting the viewer offline and
giving way to a new build's. Run one case as `delivery_test.py Class.test_name`."""

import gzip
import hashlib
import http.client
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Server  # noqa: E402
from viewer_test import WEB_BUILD, Viewer  # noqa: E402

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
PAGE = {"index.html": "text/html; charset=utf-8", "page.js": "text/javascript", "page.css": "text/css",
        "zerolume.js": "text/javascript",
        "zerolume.wasm": "application/wasm", "manifest.webmanifest": "application/manifest+json",
        "sw.js": "text/javascript"}
ICONS = ["icons/zerolume-%d.png" % size for size in (48, 64, 128, 256)]


def read(path):
    with open(path, "rb") as f:
        return f.read()


def get(url, path, accept=None, tag=None):
    """The status, headers (lower-case names) and body of one plain GET, the path sent as it is."""
    address = urllib.parse.urlsplit(url)
    connection = http.client.HTTPConnection(address.hostname, address.port, timeout=30)
    try:
        connection.putrequest("GET", path, skip_accept_encoding=True)
        if accept is not None:
            connection.putheader("Accept-Encoding", accept)
        if tag is not None:
            connection.putheader("If-None-Match", tag)
        connection.endheaders()
        response = connection.getresponse()
        return response.status, {k.lower(): v for k, v in response.getheaders()}, response.read()
    finally:
        connection.close()


def decode(encoding, data):
    if encoding == "gzip":
        return gzip.decompress(data)
    if encoding == "br":
        return subprocess.run(["brotli", "-d", "-c"], input=data, capture_output=True, check=True).stdout
    return data


class Served(unittest.TestCase):
    """make serve-web's server on the build's folder, asked by a plain HTTP client."""

    def serve(self, folder):
        server = Server(folder)
        self.addCleanup(server.stop)
        return server

    def test_each_file_goes_in_the_best_encoding_accepted_and_decodes_to_the_file(self):
        server = self.serve(WEB_BUILD)
        cases = [  # Accept-Encoding, the encoding sent
            (None, None), ("identity", None), ("gzip", "gzip"), ("deflate, gzip", "gzip"),
            ("br", "br"), ("gzip, deflate, br", "br"), ("br;q=0, gzip", "gzip"), ("br;q=0, gzip;q=0", None)]
        for name, kind in PAGE.items():
            plain = read(os.path.join(WEB_BUILD, name))
            for accept, encoding in cases:
                with self.subTest(file=name, accept=accept):
                    status, headers, body = get(server.url, "/" + name, accept)
                    self.assertEqual(status, 200)
                    self.assertEqual(headers["content-type"], kind)
                    self.assertEqual(headers.get("content-encoding"), encoding)
                    self.assertEqual(headers["vary"], "Accept-Encoding")
                    self.assertEqual(int(headers["content-length"]), len(body))
                    if encoding:
                        suffix = {"gzip": ".gz", "br": ".br"}[encoding]
                        self.assertEqual(body, read(os.path.join(WEB_BUILD, name + suffix)))
                        self.assertLess(len(body), len(plain))
                    self.assertEqual(decode(encoding, body), plain)
        status, headers, body = get(server.url, "/", "gzip")
        self.assertEqual((status, headers["content-encoding"]), (200, "gzip"))
        self.assertEqual(gzip.decompress(body), read(os.path.join(WEB_BUILD, "index.html")))
        for icon in ICONS:
            status, headers, body = get(server.url, "/" + icon, "gzip, br")
            self.assertEqual((status, headers["content-type"], headers.get("content-encoding")), (200, "image/png", None))
            self.assertEqual(body, read(os.path.join(SOURCE, "packaging", icon)))

    def test_every_answer_carries_the_pages_policy_and_nosniff_as_the_docs_set_up_servers_to(self):
        server = self.serve(WEB_BUILD)
        meta = re.search(r'<meta http-equiv="Content-Security-Policy" content="([^"]+)">',
                         read(os.path.join(WEB_BUILD, "index.html")).decode()).group(1)
        # The same policy, and frame-ancestors, which a meta element cannot carry.
        policy = meta + "; frame-ancestors 'none'"
        tag = get(server.url, "/index.html", "br")[1]["etag"]
        for path, tag_sent, status in [("/" + n, None, 200) for n in list(PAGE) + ICONS] + [
                ("/", None, 200), ("/index.html", tag, 304), ("/missing.js", None, 404)]:
            with self.subTest(path=path, status=status):
                answer = get(server.url, path, "br", tag_sent)
                self.assertEqual(answer[0], status)
                self.assertEqual(answer[1]["content-security-policy"], policy)
                self.assertEqual(answer[1]["x-content-type-options"], "nosniff")
        docs = read(os.path.join(SOURCE, "docs", "web.md")).decode()
        self.assertIn('add_header Content-Security-Policy "%s" always;' % policy, docs)
        self.assertIn('Header always set Content-Security-Policy "%s"' % policy, docs)

    def test_a_file_unchanged_since_the_client_got_it_is_not_sent_again(self):
        server = self.serve(WEB_BUILD)
        for accept in (None, "gzip", "br"):
            with self.subTest(accept=accept):
                headers = get(server.url, "/zerolume.wasm", accept)[1]
                self.assertEqual(get(server.url, "/zerolume.wasm", accept, headers["etag"])[::2], (304, b""))
        # Another encoding's copy is another response, and so is the file once changed.
        headers = get(server.url, "/zerolume.js", "br")[1]
        self.assertEqual(get(server.url, "/zerolume.js", "gzip", headers["etag"])[0], 200)
        copy = tempfile.mkdtemp(prefix="zerolume-site-")
        self.addCleanup(shutil.rmtree, copy)
        with open(os.path.join(copy, "index.html"), "w") as f:
            f.write("page")
        server = self.serve(copy)
        tag = get(server.url, "/")[1]["etag"]
        with open(os.path.join(copy, "index.html"), "w") as f:
            f.write("next")
        self.assertEqual(get(server.url, "/", tag=tag)[::2], (200, b"next"))

    def test_no_path_reaches_outside_the_folder(self):
        site = tempfile.mkdtemp(prefix="zerolume-site-")
        self.addCleanup(shutil.rmtree, site)
        os.mkdir(os.path.join(site, "www"))
        with open(os.path.join(site, "secret"), "w") as f:
            f.write("secret")
        with open(os.path.join(site, "www", "index.html"), "w") as f:
            f.write("page")
        os.symlink("../secret", os.path.join(site, "www", "link"))
        server = self.serve(os.path.join(site, "www"))
        self.assertEqual(get(server.url, "/")[::2], (200, b"page"))
        for path in ("/../secret", "/%2e%2e/secret", "/..%2fsecret", "/www/../../secret", "/link",
                     "/" + os.path.join(site, "secret"), "//" + os.path.join(site, "secret").lstrip("/"),
                     "/.%2e/secret", "/..\\secret", "/%00", "/nothing"):
            with self.subTest(path=path):
                status, _, body = get(server.url, path)
                self.assertEqual(status, 404)
                self.assertNotIn(b"secret", body)


class Installing(Viewer):
    """The page in Chromium, showing its first frame, with its service worker at hand."""

    def setUp(self):
        super().setUp()
        self.assertTrue(self.started, "no frame drawn")

    def installed(self):
        """Waits until the service worker controls the page and returns the caches' names."""
        return self.browser.evaluate(
            "navigator.serviceWorker.ready.then(() => new Promise((done) => {"
            " const check = () => navigator.serviceWorker.controller ? done() : setTimeout(check, 50); check(); }))"
            ".then(() => caches.keys())")

    def cached(self, cache):
        return self.browser.evaluate(
            "caches.open(%s).then((c) => c.keys()).then((keys) => keys.map((k) => new URL(k.url).pathname))"
            % json.dumps(cache))


class Browsed(Installing):
    def test_the_browser_gets_each_file_compressed_and_it_decodes_to_the_file(self):
        self.browser.page("Network.enable")
        # From the server, not from the service worker's cache.
        self.browser.page("Network.setBypassServiceWorker", bypass=True)
        for name in PAGE:
            digest = self.browser.evaluate(
                "fetch(%s, { cache: 'no-store' }).then((r) => r.arrayBuffer()).then((b) => crypto.subtle.digest('SHA-256', b))"
                ".then((d) => Array.from(new Uint8Array(d), (x) => x.toString(16).padStart(2, '0')).join(''))"
                % json.dumps(name))
            self.assertEqual(digest, hashlib.sha256(read(os.path.join(WEB_BUILD, name))).hexdigest(), name)
        self.browser.evaluate("0")  # collects the events that came before it
        events = {}  # the request's id: its events' parameters by method
        for e in self.browser.events:
            if e["method"].startswith("Network."):
                events.setdefault(e["params"]["requestId"], {})[e["method"]] = e["params"]
        sent = {urllib.parse.urlsplit(e["Network.responseReceived"]["response"]["url"]).path: e
                for e in events.values() if "Network.responseReceived" in e}
        for name, kind in PAGE.items():
            headers = {k.lower(): v for k, v in sent["/" + name]["Network.responseReceived"]["response"]["headers"].items()}
            request = sent["/" + name]["Network.requestWillBeSentExtraInfo"]["headers"]
            accept = {k.lower(): v for k, v in request.items()}["accept-encoding"]
            encoding = "br" if "br" in accept else "gzip"
            self.assertIn("gzip", accept)
            self.assertEqual((headers["content-encoding"], headers["content-type"], headers["vary"]),
                             (encoding, kind, "Accept-Encoding"), name)
            suffix = {"gzip": ".gz", "br": ".br"}[encoding]
            self.assertEqual(int(headers["content-length"]), os.path.getsize(os.path.join(WEB_BUILD, name + suffix)))

    def test_chromium_finds_the_page_installable_as_zerolume_with_the_projects_icons(self):
        self.installed()
        self.assertEqual(self.browser.page("Page.getInstallabilityErrors")["installabilityErrors"], [])
        manifest = json.loads(self.browser.page("Page.getAppManifest")["data"])
        self.assertEqual((manifest["name"], manifest["display"]), ("Zerolume", "standalone"))
        background = self.browser.evaluate(
            "(() => { const [r, g, b] = getComputedStyle(document.body).backgroundColor.match(/\\d+/g);"
            " return '#' + [r, g, b].map((x) => (+x).toString(16).padStart(2, '0')).join(''); })()")
        self.assertEqual((manifest["background_color"], manifest["theme_color"]), (background, background))
        self.assertEqual(self.browser.evaluate("document.querySelector('meta[name=theme-color]').content"), background)
        self.assertEqual([icon["src"] for icon in manifest["icons"]], ICONS)
        for icon in manifest["icons"]:
            image = read(os.path.join(SOURCE, "packaging", icon["src"]))
            self.assertEqual(read(os.path.join(WEB_BUILD, icon["src"])), image)
            size = "%dx%d" % (int.from_bytes(image[16:20], "big"), int.from_bytes(image[20:24], "big"))
            self.assertEqual(icon["sizes"], size)

    def test_offline_a_reload_starts_the_viewer_and_a_click_adds_a_root(self):
        caches = self.installed()
        self.assertEqual(len(caches), 1)
        self.assertEqual(sorted(self.cached(caches[0])), sorted(["/"] + ["/" + n for n in PAGE if n != "sw.js"] +
                                                              ["/" + i for i in ICONS]))
        self.server.stop()
        self.browser.page("Network.enable")
        self.browser.page("Network.emulateNetworkConditions", offline=True, latency=0, downloadThroughput=-1,
                          uploadThroughput=-1)
        self.browser.open(self.server.url)
        self.assertTrue(self.browser.wait_for_uploads(1), "no frame drawn offline")
        self.click(600, 300)
        self.assertShowsTheRoots()


class NextBuild(Installing):
    """The page's files served from a copy of the build, into which a next build then comes."""

    def folder(self):
        self.copy = tempfile.mkdtemp(prefix="zerolume-build-")
        self.addCleanup(shutil.rmtree, self.copy)
        for name in list(PAGE) + ICONS:
            os.makedirs(os.path.dirname(os.path.join(self.copy, name)), exist_ok=True)
            shutil.copy(os.path.join(WEB_BUILD, name), os.path.join(self.copy, name))
        return self.copy

    def test_a_new_build_replaces_the_cache_of_the_old_one(self):
        version = re.search(r"project\(zerolume VERSION (\S+)", read(os.path.join(SOURCE, "CMakeLists.txt")).decode())[1]
        old = self.installed()
        self.assertEqual(len(old), 1)
        self.assertTrue(old[0].startswith("zerolume-%s-" % version), old)
        with open(os.path.join(self.copy, "index.html"), "a") as f:
            f.write("<!-- the next build -->\n")
        self.write_service_worker(version)
        self.browser.open(self.server.url)
        deadline = time.monotonic() + 30
        while ((caches := self.installed()) == old or len(caches) != 1) and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertEqual(len(caches), 1, caches)
        self.assertNotEqual(caches, old)
        self.assertTrue(caches[0].startswith("zerolume-%s-" % version), caches)
        page = self.browser.evaluate("caches.open(%s).then((c) => c.match('index.html')).then((r) => r.text())"
                                     % json.dumps(caches[0]))
        self.assertTrue(page.endswith("<!-- the next build -->\n"))
        self.assertTrue(self.browser.wait_for_uploads(1), "no frame drawn")

    def write_service_worker(self, version):
        """The build's own step that writes sw.js for the files in the folder."""
        web = os.path.join(SOURCE, "web")
        files = [n for n in PAGE if n != "sw.js"] + ICONS
        subprocess.run(["cmake", "-DTEMPLATE=" + os.path.join(web, "sw.js.in"), "-DOUTPUT=" + os.path.join(self.copy, "sw.js"),
                        "-DFOLDER=" + self.copy, "-DVERSION=" + version, "-DFILES=" + ";".join(files),
                        "-P", os.path.join(web, "service-worker.cmake")], check=True, capture_output=True)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], defaultTest=sys.argv[1:] or None, verbosity=2)
