#!/usr/bin/env python3
"""Stages the web page next to the linked game: stage.py WEB_DIR SITE_DIR.

Copies the page (index.html, manifest, icons), writes the service worker with this build's
version and file list, keeps a gzip copy of each compressible file for transfer (the server sends
NAME.gz with Content-Encoding: gzip), and writes sizes.json (bytes as stored and as sent).
"""
import gzip
import hashlib
import json
import pathlib
import shutil
import sys

web, site = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
site.mkdir(parents=True, exist_ok=True)
for name in ("index.html", "manifest.webmanifest", "host_example.html"):
    shutil.copy2(web / name, site / name)
shutil.copytree(web / "icons", site / "icons", dirs_exist_ok=True)

game = ["fizzlebrook.js", "fizzlebrook.wasm", "fizzlebrook.data"]
page = ["index.html", "manifest.webmanifest", "icons/icon-192.png", "icons/icon-512.png"]
digest = hashlib.sha256()
for name in game + page:
    digest.update((site / name).read_bytes())
version = digest.hexdigest()[:16]
sw = (web / "sw.js").read_text()
sw = sw.replace("@VERSION@", version).replace("@FILES@", json.dumps(["./"] + game + page))
(site / "sw.js").write_text(sw)

sizes = {"version": version, "files": {}}
for name in game + page + ["sw.js"]:
    path = site / name
    raw = path.read_bytes()
    entry = {"bytes": len(raw), "sent": len(raw)}
    if not name.endswith(".png"):
        packed = gzip.compress(raw, compresslevel=9, mtime=0)
        if len(packed) < len(raw):
            (site / (name + ".gz")).write_bytes(packed)
            entry["sent"] = len(packed)
    sizes["files"][name] = entry
sizes["total_bytes"] = sum(e["bytes"] for e in sizes["files"].values())
sizes["total_sent"] = sum(e["sent"] for e in sizes["files"].values())
(site / "sizes.json").write_text(json.dumps(sizes, indent=2) + "\n")
print("web page in %s: %.2f MB, %.2f MB sent compressed" %
      (site, sizes["total_bytes"] / 1e6, sizes["total_sent"] / 1e6))
