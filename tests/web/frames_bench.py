#!/usr/bin/python3
"""Frame times in the browser: level 1 autoplayed in a phone-sized headless Chromium (360 x 740 CSS
pixels at ratio 3), with the drawing buffer kept to the 1080 x 1920 reference's pixels and, for
comparison, at the device's full ratio (?full-ratio=1). Headless Chromium draws WebGL in software
here (SwiftShader), so the figures are this machine's software rendering, not a phone's GPU.

    tests/web/frames_bench.py --site build-web/site [--seconds 8]

Prints, for each, the canvas's pixels and the median and 95th percentile of the frame intervals.
"""
import argparse
import json
import sys

from harness import Browser, serve

RECORD = r"""
new Promise(function (done) {
  var times = [], end = performance.now() + %d;
  function frame(t) {
    times.push(t);
    if (t < end) requestAnimationFrame(frame); else done(JSON.stringify({
      times: times, pixels: document.getElementById('canvas').width * document.getElementById('canvas').height }));
  }
  requestAnimationFrame(frame);
})
"""


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--site", required=True)
    ap.add_argument("--seconds", type=float, default=8)
    a = ap.parse_args()
    httpd, url = serve(a.site)
    url += "?level=1&autoplay=1&seed=7&no-sw=1"
    figures = {}
    try:
        for name, extra in (("kept to 1080 x 1920", ""), ("full device ratio", "&full-ratio=1")):
            with Browser() as browser:
                page = browser.page(360, 740, 3, touch=True)
                page.goto(url + extra)
                page.wait_console("GAME START", timeout=120)
                page.idle(2)
                r = json.loads(page.eval(RECORD % int(a.seconds * 1000)))
                page.close()
            t = r["times"]
            gaps = sorted(b - a_ for a_, b in zip(t, t[1:]))
            med = gaps[len(gaps) // 2]
            p95 = gaps[min(len(gaps) - 1, int(len(gaps) * 0.95))]
            figures[name] = {"pixels": r["pixels"], "median_ms": round(med, 1), "p95_ms": round(p95, 1),
                             "frames": len(gaps)}
            print(f"{name}: {r['pixels']} pixels, frame median {med:.1f} ms, 95th percentile {p95:.1f} ms "
                  f"({len(gaps)} frames)", flush=True)
    finally:
        httpd.shutdown()
    print("figures:", json.dumps(figures))
    return 0


if __name__ == "__main__":
    sys.exit(main())
