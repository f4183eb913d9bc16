"""What the browser tests share: the staged page served from a thread, a headless Chromium
(chromium.py), a tally of checks, and the game as the page shows it (fizzlebrook.state(): the open
screens, their buttons in window pixels).

    httpd, url = serve(site)
    with Browser() as browser:
        page = browser.page(CSS_W, CSS_H, SCALE, touch=True)
        page.goto(url)
        page.wait_console("GAME BEGIN", timeout=120)
        c.ok(tap_button(page, "Buttons/Start") and wait_top(page, "ChapterUI", 15), "PLAY opens the list")
"""
import io
import pathlib
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
sys.path.insert(0, str(ROOT / "scripts"))
from chromium import Browser, Page, find_chromium  # noqa: E402
import serve_web  # noqa: E402

__all__ = ["ROOT", "CSS_W", "CSS_H", "SCALE", "READ_IDB", "Browser", "Page", "find_chromium", "serve_web", "serve",
           "Checks", "shot", "game_state", "find_button", "wait_state", "top_screen", "wait_top", "wait_open",
           "tap_button"]

# The phone the tests play on: CSS pixels and the device's pixel ratio.
CSS_W, CSS_H, SCALE = 360, 740, 3

# The saved prefs.json as IndexedDB holds it ('' when missing), read from any page of the origin.
READ_IDB = r"""
new Promise((done) => {
  const req = indexedDB.open('/data');
  req.onerror = () => done('error ' + req.error);
  req.onsuccess = () => {
    const db = req.result;
    if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); return done(''); }
    const get = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').get('/data/fizzlebrook/prefs.json');
    get.onsuccess = () => { db.close(); done(get.result ? new TextDecoder().decode(get.result.contents) : ''); };
    get.onerror = () => { db.close(); done('error'); };
  };
})
"""


def serve(site, handler=serve_web.Handler):
    """Serves the staged page in `site` as scripts/serve_web.py does, on a free port of 127.0.0.1,
    from a thread: (server, its address)."""
    return serve_web.serve_in_background(site, handler)


class Checks:
    def __init__(self):
        self.failed = []

    def ok(self, cond, what, detail=""):
        print(("PASS " if cond else "FAIL ") + what + (f": {detail}" if detail else ""), flush=True)
        if not cond:
            self.failed.append(what)
        return cond

    def finish(self, name):
        """Says how the run went; the exit status (0 when every check passed)."""
        if self.failed:
            print(f"{name}: {len(self.failed)} check(s) failed: " + "; ".join(self.failed))
            return 1
        print(f"{name}: every check passed")
        return 0


def shot(page):
    """The page's screenshot as an RGB picture (python3-pil)."""
    from PIL import Image

    return Image.open(io.BytesIO(page.screenshot())).convert("RGB")


def game_state(page):
    """The game's state dump as the page offers it, or None before the game runs."""
    return page.eval("(window.fizzlebrook && window.fizzlebrook.state) ? window.fizzlebrook.state() : null")


def find_button(state, suffix):
    for screen in state.get("screens", []):
        for b in screen["buttons"]:
            if b["path"].endswith(suffix):
                return b
    return None


def wait_state(page, pred, timeout):
    """The first state dump for which pred(state) holds, polled every quarter second; or None."""
    end = time.monotonic() + timeout
    while True:
        state = game_state(page)
        if state and pred(state):
            return state
        if time.monotonic() >= end:
            return None
        page.idle(0.25)


def top_screen(state):
    return state["openScreens"][-1] if state and state["openScreens"] else None


def wait_top(page, name, timeout):
    return wait_state(page, lambda s: top_screen(s) == name, timeout) is not None


def wait_open(page, name, timeout):
    return wait_state(page, lambda s: name in s["openScreens"], timeout) is not None


def tap_button(page, suffix, timeout=10, settle=0.8):
    """A quick tap on the centre of the open button whose path ends with `suffix` (found in the
    state dump, its window pixels turned into CSS pixels), once its screen has settled: `settle`
    seconds, then until the button has kept its place for three looks in a row (a seeded page
    runs 1/60 s of game time a frame, so a screen's entrance takes longer than natively)."""
    if not wait_state(page, lambda s: find_button(s, suffix), timeout):
        return False
    page.idle(settle)
    seen, state, end = [], None, time.monotonic() + timeout
    while time.monotonic() < end:
        state = game_state(page)
        b = find_button(state, suffix) if state else None
        if not b:
            return False
        seen.append(b["rect"])
        if len(seen) >= 3 and seen[-1] == seen[-2] == seen[-3]:
            break
        page.idle(0.3)
    x, y, w, h = seen[-1]
    k = page.eval("innerWidth") / state["window"][0]
    page.tap((x + w / 2) * k, (y + h / 2) * k, hold=0)
    return True
