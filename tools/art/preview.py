"""Contact sheet of every generated sprite, on the night-sky tone and on a
checkerboard strip, so the whole set can be reviewed at a glance.

usage: preview.py [out.png] [glob ...]      (default: tools/art/preview.png, all)
"""
import glob
import os
import sys

from PIL import Image, ImageDraw, ImageFont

from common import FONT_BOLD, RES, ROOT

CELL = 220
COLS = 8


def thumb(im, box):
    s = min(box / im.width, box / im.height, 1.0)
    return im.resize((max(1, int(im.width * s)), max(1, int(im.height * s))), Image.LANCZOS)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "tools", "art", "preview.png")
    pats = sys.argv[2:] or ["Atlas/**/*.png", "Texture/*.png"]
    files = []
    for p in pats:
        files += sorted(glob.glob(os.path.join(RES, p), recursive=True))
    rows = (len(files) + COLS - 1) // COLS
    sheet = Image.new("RGBA", (COLS * CELL, rows * (CELL + 24)), "#24164f")
    d = ImageDraw.Draw(sheet)
    f = ImageFont.truetype(FONT_BOLD, 12)
    for i, fn in enumerate(files):
        im = Image.open(fn).convert("RGBA")
        x, y = (i % COLS) * CELL, (i // COLS) * (CELL + 24)
        # left half of each cell is checkered so transparency shows
        for cy in range(0, CELL, 16):
            for cx in range(0, CELL // 2, 16):
                if (cx // 16 + cy // 16) % 2 == 0:
                    d.rectangle([x + cx, y + cy, x + cx + 15, y + cy + 15], fill="#2e1e5e")
        t = thumb(im, CELL - 12)
        sheet.alpha_composite(t, (x + (CELL - t.width) // 2, y + (CELL - t.height) // 2))
        name = os.path.relpath(fn, RES).replace("Atlas/", "")
        d.text((x + 4, y + CELL + 3), "%s %dx%d" % (name, im.width, im.height), font=f, fill="#d8d0ff")
    sheet.save(out)
    print("  wrote", os.path.relpath(out, ROOT), sheet.size)


if __name__ == "__main__":
    main()
