"""A headless Chromium driven over its DevTools protocol (Debian's chromium and python3-websocket).

    with Browser() as b:
        page = b.page(width=360, height=740, scale=3, touch=True)
        page.goto("http://127.0.0.1:8080/")
        page.wait_console("GAME BEGIN", timeout=60)
        png = page.screenshot()
"""
import base64
import json
import os
import pathlib
import shutil
import subprocess
import tempfile
import time
import urllib.request

import websocket


def find_chromium():
    """The browser named by $FIZZ_CHROMIUM, else chromium (or chromium-browser) on PATH; or None."""
    for name in (os.environ.get("FIZZ_CHROMIUM"), "chromium", "chromium-browser"):
        if name and shutil.which(name):
            return shutil.which(name)
    return None


class Page:
    def __init__(self, ws_url):
        self.ws = websocket.create_connection(ws_url, timeout=30, suppress_origin=True)
        self.next_id = 1
        self.console = []  # (seconds since the page object was made, text)
        self.events = []
        self.t0 = time.monotonic()
        self.send("Runtime.enable")
        self.send("Page.enable")

    def _pump(self, timeout):
        self.ws.settimeout(max(0.01, timeout))
        try:
            msg = json.loads(self.ws.recv())
        except websocket.WebSocketTimeoutException:
            return None
        if msg.get("method") == "Runtime.consoleAPICalled":
            p = msg["params"]
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in p.get("args", []))
            self.console.append((time.monotonic() - self.t0, text))
            if os.environ.get("FIZZ_WEB_VERBOSE"):
                print("  console:", text[:300], flush=True)
        elif msg.get("method") == "Runtime.exceptionThrown":
            d = msg["params"]["exceptionDetails"]
            text = "exception: " + d.get("exception", {}).get("description", d.get("text", ""))
            self.console.append((time.monotonic() - self.t0, text))
            print("  page", text[:500], flush=True)
        elif "method" in msg:
            self.events.append(msg)
        return msg

    def send(self, method, timeout=60, **params):
        return self.send_all([(method, params)], timeout)[0]

    def send_all(self, commands, timeout=60):
        """Sends every (method, params) at once, then waits for all the answers (in order)."""
        ids = []
        for method, params in commands:
            ids.append(self.next_id)
            self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
            self.next_id += 1
        answers = {}
        end = time.monotonic() + timeout
        while len(answers) < len(ids) and time.monotonic() < end:
            msg = self._pump(end - time.monotonic())
            if msg and msg.get("id") in ids:
                answers[msg["id"]] = msg
        results = []
        for mid, (method, _) in zip(ids, commands):
            if mid not in answers:
                raise TimeoutError(f"{method} got no answer in {timeout} s")
            if "error" in answers[mid]:
                raise RuntimeError(f"{method}: {answers[mid]['error']}")
            results.append(answers[mid].get("result", {}))
        return results

    def idle(self, seconds):
        """Lets the page run for `seconds`, collecting its console."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self._pump(end - time.monotonic())

    def wait_console(self, needle, timeout, start=0):
        """The first console line (from index `start`) containing `needle`; raises on timeout."""
        end = time.monotonic() + timeout
        while True:
            for i in range(start, len(self.console)):
                if needle in self.console[i][1]:
                    return i, self.console[i]
            if time.monotonic() >= end:
                raise TimeoutError(f"no console line with {needle!r} within {timeout} s")
            self._pump(min(0.5, end - time.monotonic()))

    def saw(self, needle, timeout, start=0):
        """True once a console line (from index `start`) contains `needle`; False after `timeout` s."""
        try:
            self.wait_console(needle, timeout, start)
            return True
        except TimeoutError:
            return False

    def emulate_phone(self, width, height, scale, touch):
        """A phone's screen (CSS pixels); wider than tall is the phone turned on its side."""
        turned = width > height
        self.send("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=scale, mobile=True,
                  screenOrientation={"type": "landscapePrimary" if turned else "portraitPrimary",
                                     "angle": 90 if turned else 0})
        if touch:
            self.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
            self.send("Emulation.setEmitTouchEventsForMouse", enabled=True, configuration="mobile")

    def before_load(self, script):
        self.send("Page.addScriptToEvaluateOnNewDocument", source=script)

    def goto(self, url):
        self.t0 = time.monotonic()
        self.console.clear()
        self.send("Page.navigate", url=url)

    def reload(self):
        self.t0 = time.monotonic()
        self.console.clear()
        self.send("Page.reload", ignoreCache=False)

    def eval(self, expression):
        r = self.send("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in r:
            raise RuntimeError(f"{expression}: {r['exceptionDetails']}")
        return r["result"].get("value")

    def tap(self, x, y, hold=0.12):
        """A one-finger tap at CSS pixel (x, y), the finger down for `hold` seconds; with hold=0
        the touchstart and touchend go out back to back, before the page draws another frame."""
        pt = [{"x": x, "y": y, "radiusX": 4, "radiusY": 4, "force": 1, "id": 0}]
        down = ("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": pt})
        up = ("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
        if hold <= 0:
            self.send_all([down, up])
            return
        self.send_all([down])
        self.idle(hold)
        self.send_all([up])

    def key(self, key, code, key_code):
        """A key pressed and let go (e.g. "Escape", "Escape", 27)."""
        for kind in ("rawKeyDown", "keyUp"):
            self.send("Input.dispatchKeyEvent", type=kind, key=key, code=code,
                      windowsVirtualKeyCode=key_code, nativeVirtualKeyCode=key_code)

    def screenshot(self):
        return base64.b64decode(self.send("Page.captureScreenshot", format="png")["data"])

    def close(self):
        try:
            self.ws.close()
        except Exception:
            pass


class Browser:
    """One headless Chromium with an empty profile of its own."""

    def __init__(self, chromium=None):
        self.chromium = chromium or find_chromium()
        if not self.chromium:
            raise FileNotFoundError("chromium not found (set FIZZ_CHROMIUM)")
        self.profile = tempfile.mkdtemp(prefix="fizz-chromium-")
        flags = [
            "--headless=new", "--disable-gpu", "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
            "--disable-quic", "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--disable-extensions", "--mute-audio",
            "--disable-features=Translate,MediaRouter", "--remote-debugging-port=0",
            f"--user-data-dir={self.profile}", "about:blank",
        ]
        if os.geteuid() == 0:  # Chromium's sandbox refuses root; elsewhere it stays on
            flags.insert(0, "--no-sandbox")
        self.proc = subprocess.Popen([self.chromium] + flags, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        port_file = pathlib.Path(self.profile) / "DevToolsActivePort"
        end = time.monotonic() + 30
        while not port_file.exists() or not port_file.read_text().strip():
            if self.proc.poll() is not None or time.monotonic() > end:
                err = self.proc.stderr.read().decode(errors="replace")[-2000:] if self.proc.poll() is not None else ""
                self.close()
                raise RuntimeError("chromium did not start: " + err)
            time.sleep(0.1)
        self.port = int(port_file.read_text().split()[0])

    def page(self, width=360, height=740, scale=3, touch=True):
        with urllib.request.urlopen(f"http://127.0.0.1:{self.port}/json/list") as r:
            targets = [t for t in json.load(r) if t.get("type") == "page"]
        p = Page(targets[0]["webSocketDebuggerUrl"])
        p.emulate_phone(width, height, scale, touch)
        return p

    def close(self):
        if getattr(self, "proc", None) and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
