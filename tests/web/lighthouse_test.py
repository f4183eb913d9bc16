#!/usr/bin/python3
"""Lighthouse 12.2.3 (mobile) on the web build, with Debian's chromium.

    tests/web/lighthouse_test.py --site build-web/site [--report out/web/lighthouse.json]

Lighthouse comes from npm, pinned (`npm i -E lighthouse@12.2.3`), installed once into
$FIZZ_WEB_CACHE (default ~/.cache/fizzlebrook-web)/lighthouse-12.2.3. Checks: best practices 1.0,
accessibility at least 0.9, SEO 1.0, and the payload audit ("Avoid enormous network payloads")
passed. Prints every category's score and the payload's bytes.

Exit status 0 when every check passed, 1 otherwise, 77 (skipped) when npm or Lighthouse cannot be
installed here (no npm, no network).
"""
import argparse
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

from harness import ROOT, find_chromium, serve

VERSION = "12.2.3"
GOALS = {"best-practices": 1.0, "accessibility": 0.9, "seo": 1.0}


def skip(why):
    print("lighthouse test skipped: " + why, flush=True)
    sys.exit(77)


def lighthouse():
    """The pinned Lighthouse's command, installed when missing."""
    cache = pathlib.Path(os.environ.get("FIZZ_WEB_CACHE") or
                         pathlib.Path(os.environ.get("XDG_CACHE_HOME") or pathlib.Path.home() / ".cache") /
                         "fizzlebrook-web")
    where = cache / f"lighthouse-{VERSION}"
    cli = where / "node_modules" / "lighthouse" / "cli" / "index.js"
    if cli.is_file():
        return cli
    if not shutil.which("npm") or not shutil.which("node"):
        skip("no npm or node on PATH (scripts/install_web_deps.sh installs Debian's)")
    where.mkdir(parents=True, exist_ok=True)
    print(f"lighthouse test: installing lighthouse@{VERSION} into {where}", flush=True)
    r = subprocess.run(["npm", "i", "-E", "--no-audit", "--no-fund", "--loglevel=error", "--prefix", str(where),
                        f"lighthouse@{VERSION}"], capture_output=True, text=True)
    if r.returncode != 0 or not cli.is_file():
        skip(f"npm could not install lighthouse@{VERSION}: {(r.stderr or r.stdout).strip()[-300:]}")
    return cli


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--site", required=True)
    ap.add_argument("--report", default=str(ROOT / "out/web/lighthouse.json"))
    a = ap.parse_args()
    cli = lighthouse()
    chromium = find_chromium()
    if not chromium:
        skip("no chromium on PATH")
    httpd, url = serve(a.site)
    report = pathlib.Path(a.report)
    report.parent.mkdir(parents=True, exist_ok=True)
    try:
        with tempfile.TemporaryDirectory(prefix="fizz-lighthouse-") as profile:
            env = dict(os.environ, CHROME_PATH=chromium)
            r = subprocess.run(
                ["node", str(cli), url, "--quiet", "--output=json", f"--output-path={report}",
                 "--only-categories=performance,accessibility,best-practices,seo",
                 f"--chrome-flags=--headless=new --no-sandbox --disable-gpu --user-data-dir={profile}"],
                env=env, capture_output=True, text=True, timeout=300)
    finally:
        httpd.shutdown()
    if r.returncode != 0 or not report.is_file():
        print("lighthouse test: lighthouse failed: " + (r.stderr or r.stdout)[-2000:])
        return 1
    lhr = json.loads(report.read_text())
    failed = []
    scores = {k: v["score"] for k, v in lhr["categories"].items()}
    print("lighthouse scores: " + ", ".join(f"{k} {v}" for k, v in scores.items()), flush=True)
    for cat, goal in GOALS.items():
        ok = scores.get(cat) is not None and scores[cat] >= goal
        print(("ok    " if ok else "FAIL  ") + f"{cat} {scores.get(cat)} (goal {goal})", flush=True)
        if not ok:
            failed.append(cat)
            for audit in lhr["categories"][cat]["auditRefs"]:
                res = lhr["audits"][audit["id"]]
                if audit["weight"] > 0 and res["score"] is not None and res["score"] < 1:
                    print(f"      {audit['id']}: {res['score']} {res['title']}", flush=True)
    payload = lhr["audits"]["total-byte-weight"]
    ok = payload["score"] is not None and payload["score"] >= 0.9
    print(("ok    " if ok else "FAIL  ") + f"the payload audit passed: {payload['displayValue']} "
          f"(score {payload['score']})", flush=True)
    if not ok:
        failed.append("payload")
    if failed:
        print("lighthouse test: failed: " + ", ".join(failed))
        return 1
    print("lighthouse test: every check passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
