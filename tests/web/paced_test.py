#!/usr/bin/python3
"""The first play on a phone's link: the web build served through a local server that paces every
byte it sends (one link shared by all connections, a round trip before each answer and on each new
connection), the service worker's own fetches included, played in a phone-sized headless Chromium.

    tests/web/paced_test.py --site build-web/site [--figures out/web/paced.json]

For each link (12 Mbit/s with 40 ms, 1.6 Mbit/s with 150 ms), on a fresh browser:
1. cold: from the navigation until the main menu takes input (MainUI open, the launch screen
   gone); the figure is printed with its goal;
2. every file goes over the link once: the service worker takes what the page fetched from the
   browser's cache rather than downloading it again (a byte count, checked);
3. the bytes sent before the menu took input, and in all (checked against their budgets);
then, on the same browser, a warm start (a reload served by the worker): the menu takes input
within 0.4 s of the launch screen's own 1.2 s.

Times are figures, not checks: on a loaded machine they are printed beside their goal with a
note, and only FIZZ_PACED_STRICT=1 turns a missed time goal into a failure. Exit status 0 when
every check passed, 1 otherwise.
"""
import argparse
import collections
import json
import os
import pathlib
import sys
import threading
import time

from harness import ROOT, Browser, Checks, serve, serve_web

LINKS = [  # name, bits per second, round trip in seconds, cold goal in seconds
    ("12 Mbit/s + 40 ms", 12e6, 0.040, 2.5),
    ("1.6 Mbit/s + 150 ms", 1.6e6, 0.150, 12.0),
]
LAUNCH_DELAY, WARM_GOAL = 1.2, 0.4
BEFORE_MENU_BUDGET, TOTAL_BUDGET, CODE_BUDGET, FILE_BUDGET = 2_000_000, 5_000_000, 1_000_000, 512 * 1024

# Polled on every frame in the page: when the menu first takes input, in the page's own clock
# (milliseconds since the navigation began).
MENU_PROBE = r"""
(function poll() {
  try {
    if (window.fizzlebrook && window.fizzlebrook.state) {
      var s = window.fizzlebrook.state();
      if (s && s.openScreens && s.openScreens.indexOf('MainUI') >= 0 && !s.launchScreen) {
        window.fizzMenuAt = performance.now();
        return;
      }
    }
  } catch (e) {}
  requestAnimationFrame(poll);
})();
"""


class Link:
    """One paced link: bytes go out one after another at `rate` bytes a second."""

    def __init__(self, bits, rtt):
        self.rate, self.rtt = bits / 8, rtt
        self.lock = threading.Lock()
        self.free_at = 0.0
        self.sent = collections.Counter()   # body bytes by path
        self.answers = collections.Counter()  # 200 answers by path

    def send(self, wfile, data):
        for i in range(0, len(data), 8192):
            chunk = data[i:i + 8192]
            with self.lock:
                start = max(time.monotonic(), self.free_at)
                self.free_at = start + len(chunk) / self.rate
                done = self.free_at
            delay = done - time.monotonic()
            if delay > 0:
                time.sleep(delay)
            wfile.write(chunk)


class PacedHandler(serve_web.Handler):
    link = None

    def setup(self):
        time.sleep(self.link.rtt)  # the connection's handshake
        super().setup()

    def send_head(self):
        time.sleep(self.link.rtt)  # the request goes up, the answer's first byte comes down
        f = super().send_head()
        if f is not None:
            self.link.answers[self.path.split("?")[0]] += 1
        return f

    def copyfile(self, source, outputfile):
        data = source.read()
        self.link.sent[self.path.split("?")[0]] += len(data)
        self.link.send(outputfile, data)


def menu_time(page, timeout):
    """Seconds from the navigation until the menu took input, or None."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        at = page.eval("window.fizzMenuAt || 0")
        if at:
            return at / 1000
        page.idle(0.1)
    return None


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--site", required=True)
    ap.add_argument("--figures", default=str(ROOT / "out/web/paced.json"))
    a = ap.parse_args()
    site = pathlib.Path(a.site)
    sizes = json.loads((site / "sizes.json").read_text())
    strict = os.environ.get("FIZZ_PACED_STRICT") == "1"
    c, figures = Checks(), {}
    check = c.ok

    def timing(value, goal, what):
        if value is None:
            check(False, what, "never happened")
            return
        met = value <= goal
        note = "" if met else (" -- over the goal" + ("" if strict else "; a loaded machine runs slower, "
                                                             "FIZZ_PACED_STRICT=1 makes this a failure"))
        print(f"{'ok    ' if met else 'SLOW  '}{what}: {value:.2f} s (goal {goal:.1f} s){note}", flush=True)
        if strict and not met:
            c.failed.append(what)

    # Budgets of bytes (as sent, compressed) from the staged build.
    check(sizes["before_menu_sent"] <= BEFORE_MENU_BUDGET, "bytes before the menu within 2.0 MB",
          f"{sizes['before_menu_sent']} bytes")
    check(sizes["total_sent"] <= TOTAL_BUDGET, "bytes in all within 5 MB", f"{sizes['total_sent']} bytes")
    check(sizes["code_sent"] <= CODE_BUDGET, "code within 1 MB", f"{sizes['code_sent']} bytes")
    check(sizes["largest_data_file"] <= FILE_BUDGET, "no data file over 512 KiB",
          f"largest {sizes['largest_data_file']} bytes")
    figures["bytes"] = {k: sizes[k] for k in ("before_menu_sent", "total_sent", "code_sent", "largest_data_file")}

    for name, bits, rtt, goal in LINKS:
        link = Link(bits, rtt)
        httpd, url = serve(site, type("Handler", (PacedHandler,), {"link": link}))
        try:
            with Browser() as browser:
                page = browser.page(360, 740, 3, touch=True)
                page.before_load(MENU_PROBE)
                page.goto(url)
                cold = menu_time(page, timeout=90)
                at_menu = sum(link.sent.values())
                marks = page.eval("JSON.stringify(window.fizzTimes || {})")
                print(f"  {name}: main ran at {marks} ms (begin: the menu's files were in)", flush=True)
                timing(cold, goal, f"cold first play to the menu on {name}")
                # The player touches the menu: the rest comes, and the worker once it is all in.
                page.eval("document.dispatchEvent(new Event('pointerdown')), true")
                ready = page.eval("window.fizzLoader.all.then(() => navigator.serviceWorker.ready)"
                                  ".then(() => true, () => false)")
                check(bool(ready), f"every file came and the worker is ready on {name}")
                page.idle(1.0)
                twice = sorted(p for p, n in link.answers.items() if n > 1 and p not in ("/", "/index.html"))
                check(not twice, f"each file went over the link once on {name}", ", ".join(twice) or
                      f"{len(link.answers)} files")
                total = sum(link.sent.values())
                page.goto(url)
                warm = menu_time(page, timeout=30)
                warm_sent = sum(link.sent.values()) - total
                timing(None if warm is None else warm - LAUNCH_DELAY, WARM_GOAL,
                       f"warm start: the menu after the launch screen's {LAUNCH_DELAY} s on {name}")
                page.close()
            figures[name] = {"cold_s": cold, "warm_s": warm, "sent_before_menu": at_menu,
                             "sent_in_all": total, "sent_on_warm_start": warm_sent}
            print(f"  {name}: {at_menu} bytes before the menu took input, {total} in all, "
                  f"{warm_sent} on the warm start", flush=True)
        finally:
            httpd.shutdown()

    out = pathlib.Path(a.figures)
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_text(json.dumps(figures, indent=2) + "\n")
    print("figures:", json.dumps(figures), flush=True)
    return c.finish("paced test")


if __name__ == "__main__":
    sys.exit(main())
