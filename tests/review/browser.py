"""A headless Chromium driven through chromedriver's WebDriver protocol,
spoken over plain HTTP on the loopback interface (standard library only).

    with Browser() as browser:
        browser.open("file:///tmp/page.html")
        rows = browser.run("return document.title")
"""

import base64
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request


class BrowserMissing(Exception):
    """Chromium or chromedriver is not installed."""


def find_programs():
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    driver = shutil.which("chromedriver")
    if not chromium or not driver:
        raise BrowserMissing("chromium and chromedriver are needed on PATH "
                             "(Debian packages chromium, chromium-driver)")
    return chromium, driver


def chromium_arguments(profile):
    arguments = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", f"--user-data-dir={profile}"]
    if os.geteuid() == 0:
        arguments.append("--no-sandbox")  # Chromium refuses to run as root otherwise
    return arguments


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Browser:
    def __init__(self, width=1200, height=1600):
        self.chromium, self.driver = find_programs()
        self.width, self.height = width, height

    def __enter__(self):
        self.profile = tempfile.mkdtemp(prefix="quillmark-chromium-")
        self.port = free_port()
        self.process = subprocess.Popen(
            [self.driver, f"--port={self.port}", "--allowed-ips=127.0.0.1"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            self._wait_until_ready()
            capabilities = {
                "browserName": "chrome",
                "goog:chromeOptions": {"binary": self.chromium,
                                       "args": chromium_arguments(self.profile)},
                "goog:loggingPrefs": {"browser": "ALL"},
            }
            answer = self._call("POST", "/session",
                                {"capabilities": {"alwaysMatch": capabilities}})
            self.session = answer["value"]["sessionId"]
            self._call("POST", f"/session/{self.session}/window/rect",
                       {"width": self.width, "height": self.height})
        except BaseException:
            self._stop()
            raise
        return self

    def __exit__(self, *exc):
        try:
            self._call("DELETE", f"/session/{self.session}")
        except Exception:
            pass
        self._stop()

    def open(self, url):
        """Loads `url` and returns the seconds until its load event."""
        start = time.monotonic()
        self._call("POST", f"/session/{self.session}/url", {"url": url})
        return time.monotonic() - start

    def run(self, script, *arguments):
        """Runs `script` (a function body) in the page and returns its value."""
        return self._call("POST", f"/session/{self.session}/execute/sync",
                          {"script": script, "args": list(arguments)})["value"]

    def console(self):
        """The browser's console messages since the last call: level, text."""
        entries = self._call("POST", f"/session/{self.session}/se/log",
                             {"type": "browser"})["value"]
        return [(e.get("level"), e.get("message")) for e in entries]

    def screenshot(self, path):
        data = self._call("GET", f"/session/{self.session}/screenshot")["value"]
        with open(path, "wb") as out:
            out.write(base64.b64decode(data))

    def _wait_until_ready(self):
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            try:
                if self._call("GET", "/status").get("value", {}).get("ready"):
                    return
            except (urllib.error.URLError, ConnectionError):
                pass
            time.sleep(0.1)
        raise RuntimeError("chromedriver did not start")

    def _call(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(f"http://127.0.0.1:{self.port}{path}", data=data,
                                         method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=120) as response:
                answer = json.loads(response.read() or b"{}")
        except urllib.error.HTTPError as error:
            raise RuntimeError(f"{method} {path}: {error.read().decode(errors='replace')}")
        if isinstance(answer.get("value"), dict) and "error" in answer["value"]:
            raise RuntimeError(f"{method} {path}: {answer['value']}")
        return answer

    def _stop(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)
