#!/usr/bin/python3
"""Stages the web page next to the linked game: stage.py WEB_DIR SITE_DIR RESOURCES_DIR ART_CACHE.

- The code: fizzlebrook.js and .wasm get their content's hash in their names.
- The resources go out in packs of at most 512 KiB, each named by its content's hash, in three
  groups: "launch" (fetched with the code, before main runs: every text, the font and the launch
  screen's pictures), "startup" (the menu's and the first level's pictures and the sounds,
  fetched while the launch screen shows) and "later" (the music, the pictures of later levels and
  of the shop, fetched once the rest is in).
- Each picture goes out as the smallest of its PNG, an 8-bit palette PNG (pngquant) and a lossy
  WebP (cwebp) whose pixels stay within LIMITS of the PNG's (art.json lists each choice and its
  figures).
- index.html gets the build's file list (code, packs, the bytes of each), sw.js its version and
  file list; compressible files get a brotli (.br) and a gzip (.gz) copy for transfer; sizes.json
  holds the bytes of every file as stored and as sent.
Runs with Debian's /usr/bin/python3 (python3-pil); needs cwebp, pngquant and brotli.
"""
import concurrent.futures
import fnmatch
import gzip
import hashlib
import io
import json
import os
import pathlib
import shutil
import subprocess
import sys
import threading

from PIL import Image, ImageChops

PACK_LIMIT = 512 * 1024
# What a smaller copy of a picture may change: the mean difference of its pixels (0..255 on each
# of premultiplied red, green, blue and alpha) and the difference that 99.9 % of them stay within.
# A palette that bands a gradient fails the mean; a lossy copy that smears an edge fails the tail.
LIMITS = {"mean": 1.2, "p999": 28}
# Fetched after the menu takes input (the end screens' titles and sounds, the music, later levels' guides,
# the shop's pictures), in this order.
LATER = ["Atlas/ui/end/*_title.png", "Music/success.ogg", "Music/defeat.ogg", "Music/star*.ogg", "Music/main.ogg", "Music/game.ogg", "Atlas/guide/*", "Atlas/ui/shop/*"]
# Needed before the menu after all (the guide card's template picture, the first level's lesson
# hand).
NOT_LATER = ["Atlas/guide/level1guide.png", "Atlas/guide/hand.png"]
# Never read by the browser build: the font used only where Fonts/Game.ttf is missing.
LEFT_OUT = ["README.md", "Fonts/Fallback.ttf"]
LAUNCH_TEMPLATE = "Prefab/LaunchScreen.json"
COMPRESSIBLE = (".js", ".wasm", ".html", ".json", ".webmanifest", ".pack")


def matches(path, patterns):
    return any(fnmatch.fnmatch(path, p) for p in patterns)


def short_hash(data):
    return hashlib.sha256(data).hexdigest()[:12]


def premultiplied(img):
    """RGBA as premultiplied RGB plus alpha, as the screen blends it."""
    rgba = img.convert("RGBA")
    alpha = rgba.getchannel("A")
    black = Image.new("RGBA", rgba.size, (0, 0, 0, 255))
    rgb = Image.alpha_composite(black, rgba).convert("RGB")
    return Image.merge("RGBA", (*rgb.split(), alpha))


def difference(a, b):
    """Mean and 99.9th percentile of the per-channel difference of two pictures."""
    diff = ImageChops.difference(premultiplied(a), premultiplied(b))
    hist = [0] * 256
    for band in diff.split():
        for v, n in enumerate(band.histogram()):
            hist[v] += n
    total = sum(hist)
    mean = sum(v * n for v, n in enumerate(hist)) / total
    seen, p999 = 0, 255
    for v, n in enumerate(hist):
        seen += n
        if seen >= total * 0.999:
            p999 = v
            break
    return round(mean, 3), p999


def encode_picture(src, cache):
    """The bytes to send for one PNG, its extension and the figures of every candidate."""
    raw = src.read_bytes()
    key = short_hash(raw)
    cache.mkdir(parents=True, exist_ok=True)
    webp, palette = cache / (key + ".webp"), cache / (key + ".pq.png")
    # Two pictures with the same bytes may be encoded at once on two threads: each writes its own
    # temporary file and moves it into place whole.
    tmp = ".%d.%d.tmp" % (os.getpid(), threading.get_ident())
    if not webp.exists():
        subprocess.run(["cwebp", "-quiet", "-q", "90", "-alpha_q", "100", "-m", "6", "-sharp_yuv",
                        str(src), "-o", str(webp) + tmp], check=True)
        os.replace(str(webp) + tmp, webp)
    if not palette.exists():
        r = subprocess.run(["pngquant", "--speed", "1", "--strip", "--force", "--output",
                            str(palette) + tmp, "256", "--", str(src)])
        if r.returncode != 0:
            pathlib.Path(str(palette) + tmp).write_bytes(raw)  # pngquant declined: the PNG stands in
        os.replace(str(palette) + tmp, palette)
    original = Image.open(io.BytesIO(raw))
    figures = {"png": {"bytes": len(raw)}}
    best = (len(raw), raw, ".png", "png")
    for name, path, ext in (("palette", palette, ".png"), ("webp", webp, ".webp")):
        data = path.read_bytes()
        mean, p999 = difference(original, Image.open(io.BytesIO(data)))
        ok = mean <= LIMITS["mean"] and p999 <= LIMITS["p999"]
        figures[name] = {"bytes": len(data), "mean": mean, "p999": p999, "within": ok}
        if ok and len(data) < best[0]:
            best = (len(data), data, ext, name)
    figures["chosen"] = best[3]
    return best[1], best[2], original.size, figures


def compressed(data, name):
    """(brotli, gzip) copies of a file worth compressing, else (None, None)."""
    if not name.endswith(COMPRESSIBLE):
        return None, None
    br = subprocess.run(["brotli", "-c", "-q", "11", "-w", "24"], input=data, capture_output=True,
                        check=True).stdout
    gz = gzip.compress(data, compresslevel=9, mtime=0)
    return (br if len(br) < len(data) else None), (gz if len(gz) < len(data) else None)


def main():
    web, site, res, art = (pathlib.Path(p) for p in sys.argv[1:5])
    site.mkdir(parents=True, exist_ok=True)
    for old in list(site.glob("fizzlebrook.*.js*")) + list(site.glob("fizzlebrook.*.wasm*")):
        if old.name not in ("fizzlebrook.js", "fizzlebrook.wasm"):
            old.unlink()
    for old in list(site.glob("fizzlebrook.*.gz")) + list(site.glob("fizzlebrook.data*")):
        old.unlink()  # and the single data file of earlier builds
    shutil.rmtree(site / "data", ignore_errors=True)
    (site / "data").mkdir()
    sizes = {"files": {}}

    def publish(name, data):
        """Writes one file of the site with its compressed copies; its bytes as sent."""
        path = site / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
        br, gz = compressed(data, name)
        for suffix, copy in ((".br", br), (".gz", gz)):
            target = pathlib.Path(str(path) + suffix)
            if copy:
                target.write_bytes(copy)
            elif target.exists():
                target.unlink()
        sent = len(br) if br else len(gz) if gz else len(data)
        sizes["files"][name] = {"bytes": len(data), "sent": sent}
        return sent

    # The code, renamed by its hash (the page asks for the new names).
    code = {}
    for kind in ("js", "wasm"):
        linked = site / ("fizzlebrook." + kind)
        data = linked.read_bytes()
        name = "fizzlebrook.%s.%s" % (short_hash(data), kind)
        code[kind] = {"url": name, "bytes": len(data), "sent": publish(name, data)}

    # The resources: pictures re-encoded, then grouped and packed.
    launch_pictures = set()
    template = json.loads((res / LAUNCH_TEMPLATE).read_text())

    def walk(node):
        if isinstance(node, dict):
            for k, v in node.items():
                if k == "sprite" and isinstance(v, str):
                    launch_pictures.add(v)
                walk(v)
        elif isinstance(node, list):
            for v in node:
                walk(v)
    walk(template)

    art_report = {}
    entries = {"launch": [], "startup": [], "later": []}
    sources = sorted(p for p in res.rglob("*") if p.is_file() and not matches(p.relative_to(res).as_posix(), LEFT_OUT))
    # The encoders run side by side (a first build encodes every picture; later ones find them in
    # the cache).
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        encoded = dict(zip([p for p in sources if p.suffix == ".png"],
                           pool.map(lambda p: encode_picture(p, art), [p for p in sources if p.suffix == ".png"])))
    for src in sources:
        rel = src.relative_to(res).as_posix()
        width = height = 0
        if rel.endswith(".png"):
            data, ext, (width, height), figures = encoded[src]
            art_report[rel] = figures
            rel = rel[:-4] + ext
        else:
            data = src.read_bytes()
        if rel.endswith((".png", ".webp")):
            group = "launch" if rel.rsplit(".", 1)[0] in launch_pictures else "startup"
        elif rel.endswith(".ogg"):
            group = "startup"
        else:
            group = "launch"  # texts, templates, data and the font
        src_rel = src.relative_to(res).as_posix()
        if matches(src_rel, LATER) and not matches(src_rel, NOT_LATER):
            group = "later"
        if len(data) > PACK_LIMIT:
            sys.exit(f"stage: {rel} is {len(data)} bytes, over a pack's {PACK_LIMIT}")
        entries[group].append((rel, data, width, height))

    packs = []
    for group, files in entries.items():
        # Big files first into the first pack with room, so that few packs carry everything; the
        # later ones in the order of LATER (their packs are fetched one after another).
        def tier(rel):
            return next((i for i, p in enumerate(LATER) if fnmatch.fnmatch(rel, p.rsplit(".", 1)[0] + "*")), 0)
        bins = []
        for rel, data, w, h in sorted(files, key=lambda f: (tier(f[0]), -len(f[1]))):
            for b in bins:
                if b["size"] + len(data) <= PACK_LIMIT:
                    break
            else:
                b = {"size": 0, "files": []}
                bins.append(b)
            b["files"].append((rel, data, w, h))
            b["size"] += len(data)
        for b in bins:
            b["files"].sort(key=lambda f: f[0])
            blob = b"".join(f[1] for f in b["files"])
            listing, offset = [], 0
            for rel, data, w, h in b["files"]:
                listing.append([rel, offset, len(data), w, h])
                offset += len(data)
            name = "data/%s.%s.pack" % (group, short_hash(blob))
            packs.append({"url": name, "group": group, "bytes": len(blob),
                          "sent": publish(name, blob), "files": listing})

    build = {"js": code["js"], "wasm": code["wasm"], "packs": packs}
    # The icons and the manifest get their hash in their names too; the page and the manifest
    # name them so.
    shutil.rmtree(site / "icons", ignore_errors=True)
    for old in site.glob("manifest*.webmanifest*"):
        old.unlink()
    renamed = {}
    for icon in ("icons/icon-192.png", "icons/icon-512.png"):
        data, _, _, _ = encode_picture(web / icon, art)
        if data[:4] != b"\x89PNG":
            data = (web / icon).read_bytes()
        renamed[icon] = "icons/%s.%s.png" % (pathlib.Path(icon).stem, short_hash(data))
        publish(renamed[icon], data)

    def rename(text):
        for old, new in renamed.items():
            text = text.replace(old, new)
        return text
    manifest = rename((web / "manifest.webmanifest").read_text()).encode()
    renamed["manifest.webmanifest"] = "manifest.%s.webmanifest" % short_hash(manifest)
    publish(renamed["manifest.webmanifest"], manifest)
    html = rename((web / "index.html").read_text())
    html = html.replace("@BUILD@", json.dumps(build, separators=(",", ":")))
    html = html.replace("@JS@", code["js"]["url"])
    publish("index.html", html.encode())
    # The example host page frames index.html (not cached by the worker: a host serves its own).
    publish("host_example.html", (web / "host_example.html").read_bytes())

    hashed = [code["js"]["url"], code["wasm"]["url"]] + [p["url"] for p in packs] + list(renamed.values())
    digest = hashlib.sha256("\n".join(hashed + [html]).encode()).hexdigest()[:16]
    sw = (web / "sw.js").read_text()
    sw = sw.replace("@VERSION@", digest).replace("@FILES@", json.dumps(["./"] + hashed))
    publish("sw.js", sw.encode())

    files = sizes["files"]
    first = ["index.html", code["js"]["url"], code["wasm"]["url"], renamed["icons/icon-192.png"],
             renamed["manifest.webmanifest"]] + \
        [p["url"] for p in packs if p["group"] != "later"]
    sizes["version"] = digest
    sizes["code_sent"] = code["js"]["sent"] + code["wasm"]["sent"]
    sizes["before_menu_sent"] = sum(files[n]["sent"] for n in first)
    sizes["total_bytes"] = sum(e["bytes"] for e in files.values())
    sizes["total_sent"] = sum(e["sent"] for e in files.values())
    sizes["largest_data_file"] = max(p["bytes"] for p in packs)
    sizes["groups"] = {g: sum(p["sent"] for p in packs if p["group"] == g) for g in entries}
    (site / "sizes.json").write_text(json.dumps(sizes, indent=2) + "\n")
    (site.parent / "art.json").write_text(json.dumps(art_report, indent=1) + "\n")
    chosen = {}
    for f in art_report.values():
        chosen[f["chosen"]] = chosen.get(f["chosen"], 0) + 1
    print("web page in %s: %.2f MB sent in all, %.2f MB before the menu (code %.2f MB), "
          "largest data file %d KiB; pictures: %s" %
          (site, sizes["total_sent"] / 1e6, sizes["before_menu_sent"] / 1e6, sizes["code_sent"] / 1e6,
           sizes["largest_data_file"] // 1024, ", ".join("%d %s" % (n, k) for k, n in sorted(chosen.items()))))


if __name__ == "__main__":
    main()
