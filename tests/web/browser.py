"""Headless Chromium for the playground's tests, driven over the DevTools protocol.

The browser talks through a pipe (--remote-debugging-pipe: commands on its descriptor 3,
replies and events on 4, each message JSON ended by a NUL byte), so nothing listens on a
port and no WebSocket client is needed. WebGL 2 is drawn on the CPU by SwiftShader.
"""

import json
import os
import select
import subprocess
import tempfile
import time


class BrowserError(RuntimeError):
    pass


class Browser:
    """One Chromium with one page; start() and stop() around the tests that share it."""

    def __init__(self, executable="chromium", flags=()):
        self.executable = executable
        self.extra_flags = list(flags)
        self.process = None
        self.next_id = 0
        self.buffer = b""
        self.session = None
        self.problems = []  # console errors, uncaught exceptions and failed loads, as text
        self.warnings = []  # console and browser warnings (WebGL's among them), as text

    def start(self):
        self.profile = tempfile.TemporaryDirectory(prefix="knt-chromium-")
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()
        flags = ["--headless=new", "--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                 "--disable-quic", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--disable-extensions",
                 "--remote-debugging-pipe", "--user-data-dir=" + self.profile.name] + self.extra_flags + ["about:blank"]

        def hand_over_pipes():
            os.dup2(to_browser_r, 3)
            os.dup2(from_browser_w, 4)

        self.process = subprocess.Popen([self.executable] + flags, preexec_fn=hand_over_pipes, pass_fds=(3, 4),
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, close_fds=True)
        os.close(to_browser_r)
        os.close(from_browser_w)
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        for domain in ("Page", "Runtime", "Log"):
            self.call(domain + ".enable", session=self.session)

    def stop(self):
        if self.process:
            try:
                self.call("Browser.close", timeout=5)
            except BrowserError:
                pass
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
            os.close(self.to_browser)
            os.close(self.from_browser)
            self.process = None
            self.profile.cleanup()

    # ---- the protocol -------------------------------------------------------------------

    def call(self, method, params=None, session=None, timeout=30):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        while True:
            reply = self._receive(deadline)
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise BrowserError(method + ": " + reply["error"].get("message", "failed"))
                return reply.get("result", {})
            self._note(reply)

    def _receive(self, deadline):
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.from_browser], [], [], left)[0]:
                raise BrowserError("the browser did not answer in time")
            chunk = os.read(self.from_browser, 1 << 20)
            if not chunk:
                raise BrowserError("the browser closed its pipe")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def _note(self, event):
        method, params = event.get("method"), event.get("params", {})
        if method == "Runtime.exceptionThrown":
            details = params["exceptionDetails"]
            self.problems.append("exception: " + details.get("exception", {}).get("description", details["text"]))
        elif method == "Runtime.consoleAPICalled" and params["type"] in ("error", "assert"):
            self.problems.append("console: " + " ".join(str(a.get("value", a.get("description")))
                                                        for a in params["args"]))
        elif method == "Runtime.consoleAPICalled" and params["type"] == "warning":
            self.warnings.append("console: " + " ".join(str(a.get("value", a.get("description")))
                                                        for a in params["args"]))
        elif method == "Log.entryAdded" and params["entry"]["level"] == "error":
            self.problems.append("log: " + params["entry"]["text"])
        elif method == "Log.entryAdded" and params["entry"]["level"] == "warning":
            self.warnings.append("log: " + params["entry"]["text"])

    # ---- the page -----------------------------------------------------------------------

    def evaluate(self, expression, timeout=30, gesture=False):
        """The value of a JavaScript expression in the page (awaited when it is a promise); with
        `gesture`, run as if the user had just clicked (what fullscreen and sound ask for)."""
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True, "awaitPromise": True,
                                                "userGesture": gesture},
                           session=self.session, timeout=timeout)
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            raise BrowserError("evaluating failed: " + details.get("exception", {}).get("description", details["text"]))
        return result["result"].get("value")

    def open(self, url, ready, timeout=60):
        """Loads `url` afresh and waits until the expression `ready` is true."""
        self.call("Page.navigate", {"url": "about:blank"}, session=self.session)
        self.call("Page.navigate", {"url": url}, session=self.session)
        self.wait_for(ready, timeout)

    def wait_for(self, expression, timeout=60):
        deadline = time.monotonic() + timeout
        while True:
            try:
                if self.evaluate("Boolean(" + expression + ")"):
                    return
            except BrowserError as error:  # a page still loading may refuse to evaluate
                last = str(error)
            else:
                last = "still false"
            if time.monotonic() > deadline:
                raise BrowserError("timed out waiting for " + expression + " (" + last + ")")
            time.sleep(0.05)

    def press(self, key):
        """A key pressed and released on the page, as the user types it."""
        for kind in ("keyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", {"type": kind, "key": key, "text": key if kind == "keyDown" else "",
                                                 "code": "Key" + key.upper() if key.isalpha() else "Digit" + key,
                                                 "windowsVirtualKeyCode": ord(key.upper())},
                      session=self.session)

    def on_new_pages(self, source):
        """Runs `source` in every page opened from now on, before the page's own scripts; returns
        the handle that forget_script takes."""
        return self.call("Page.addScriptToEvaluateOnNewDocument", {"source": source},
                         session=self.session)["identifier"]

    def forget_script(self, handle):
        self.call("Page.removeScriptToEvaluateOnNewDocument", {"identifier": handle}, session=self.session)

    def take_problems(self):
        # Events that arrived since the last reply are collected by one more round trip.
        self.evaluate("0")
        problems, self.problems = self.problems, []
        return problems

    def take_warnings(self):
        self.evaluate("0")
        warnings, self.warnings = self.warnings, []
        return warnings
