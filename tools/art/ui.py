"""Buttons, panels, icons and every other interface piece.

Nine-slice pieces keep their middle plain so any stretch looks right; the
border sizes are listed in NINE_SLICE and in tools/README.md.
"""
import numpy as np

from common import (Canvas, INK, WHITE, candy_plate, inner_shadow, outlined_text, smoothstep,
                    sparkle, sphere)

# Border widths (px) that must not stretch, as (left, top, right, bottom).
# Buttons and tabs carry a darker lip along the bottom, hence the taller
# bottom border.  Keep tools/README.md in step when changing shapes.
NINE_SLICE = {
    "button_green/orange/blue/red": (66, 64, 66, 80),
    "panel": (96, 190, 96, 110),
    "panel_small": (80, 80, 80, 90),
    "tip_back": (56, 56, 56, 56),
    "tab_on/tab_off": (56, 52, 56, 62),
    "score_preview_back": (45, 45, 45, 45),
}

PANEL_CREAM = "#fff4fb"
PANEL_FRAME = "#8f6bff"


# ---------------------------------------------------------------- glyphs
def glyph_play(c, cx, cy, s):
    return c.round(c.poly([(cx - 0.36 * s, cy - 0.46 * s), (cx + 0.5 * s, cy), (cx - 0.36 * s, cy + 0.46 * s)]), 0.09 * s)


def glyph_close(c, cx, cy, s):
    a = c.line([(cx - 0.34 * s, cy - 0.34 * s), (cx + 0.34 * s, cy + 0.34 * s)], 0.22 * s)
    b = c.line([(cx + 0.34 * s, cy - 0.34 * s), (cx - 0.34 * s, cy + 0.34 * s)], 0.22 * s)
    return np.maximum(a, b)


def glyph_back(c, cx, cy, s):
    head = c.round(c.poly([(cx - 0.5 * s, cy), (cx - 0.02 * s, cy - 0.42 * s), (cx - 0.02 * s, cy + 0.42 * s)]), 0.06 * s)
    shaft = c.rrect(cx - 0.1 * s, cy - 0.15 * s, cx + 0.46 * s, cy + 0.15 * s, 0.13 * s)
    return np.maximum(head, shaft)


def glyph_pause(c, cx, cy, s):
    a = c.rrect(cx - 0.3 * s, cy - 0.36 * s, cx - 0.07 * s, cy + 0.36 * s, 0.08 * s)
    b = c.rrect(cx + 0.07 * s, cy - 0.36 * s, cx + 0.3 * s, cy + 0.36 * s, 0.08 * s)
    return np.maximum(a, b)


def glyph_share(c, cx, cy, s):
    p = [(cx + 0.3 * s, cy - 0.32 * s), (cx - 0.3 * s, cy), (cx + 0.3 * s, cy + 0.32 * s)]
    m = np.maximum(c.line([p[0], p[1]], 0.11 * s), c.line([p[1], p[2]], 0.11 * s))
    for (x, y) in p:
        m = np.maximum(m, c.ellipse(x, y, 0.17 * s))
    return m


def glyph_tick(c, cx, cy, s):
    return c.line([(cx - 0.36 * s, cy + 0.02 * s), (cx - 0.1 * s, cy + 0.28 * s), (cx + 0.4 * s, cy - 0.3 * s)], 0.2 * s)


def white_glyph(c, m, rim=None, shadow=True):
    """White candy glyph with a deep outline so it reads on any button."""
    s = c.w
    rim = s * 0.035 if rim is None else rim
    o = c.grow(m, rim)
    if shadow:
        c.shadow(o, 0, s * 0.03, s * 0.025, INK, 0.45)
    c.fill(o, INK, 0.85)
    c.candy(m, "#f4efff", bevel=s * 0.05, dark="#b9a9e8", light=WHITE, gloss=0.0, spec=0.3)


def heart_mask(c, cx, cy, s):
    t = np.linspace(0, 2 * np.pi, 120)
    x = 16 * np.sin(t) ** 3
    y = -(13 * np.cos(t) - 5 * np.cos(2 * t) - 2 * np.cos(3 * t) - np.cos(4 * t))
    return c.poly([(cx + xi * s / 34, cy + yi * s / 34) for xi, yi in zip(x, y)])


# ---------------------------------------------------------------- buttons
def button(path, color, w=420, h=150):
    c = Canvas(w, h)
    m = c.rrect(14, 10, w - 14, h - 24, 52)
    candy_plate(c, m, color, rim=6, lip=9, shadow=(0, 6, 5, 0.45), bevel=16, gloss=0.5, gloss_h=0.5)
    c.save(path)


def button_round(path="Atlas/ui/main/button_round.png", color="#ff6fae", size=150):
    c = Canvas(size, size)
    r = size / 2 - 14
    m = c.ellipse(size / 2, size / 2 - 4, r)
    candy_plate(c, m, color, rim=6, lip=7, shadow=(0, 5, 4, 0.45), bevel=20, gloss=0.5, gloss_h=0.5)
    c.save(path)


def pause():
    c = Canvas(120, 120)
    m = c.ellipse(60, 56, 46)
    candy_plate(c, m, "#8f6bff", rim=5, lip=6, shadow=(0, 4, 4, 0.45), bevel=16, gloss=0.45)
    white_glyph(c, glyph_pause(c, 60, 56, 54), rim=3)
    c.save("Atlas/ui/game/pause.png")


# ---------------------------------------------------------------- icons
def icon(path, kind, size=128):
    c = Canvas(size, size)
    s = size
    cx, cy = s / 2, s / 2
    if kind == "play":
        white_glyph(c, glyph_play(c, cx + 4, cy, s * 0.7))
    elif kind == "close":
        white_glyph(c, glyph_close(c, cx, cy, s * 0.8))
    elif kind == "back":
        white_glyph(c, glyph_back(c, cx, cy, s * 0.8))
    elif kind == "share":
        white_glyph(c, glyph_share(c, cx - 2, cy, s * 0.8))
    elif kind == "shop":
        # candy shopping bag
        bag = c.rrect(s * 0.18, s * 0.34, s * 0.82, s * 0.88, s * 0.1)
        handle = c.line([(s * 0.36, s * 0.42), (s * 0.36 + 2, s * 0.24), (s * 0.5, s * 0.14),
                         (s * 0.64 - 2, s * 0.24), (s * 0.64, s * 0.42)], s * 0.075)
        allm = np.maximum(bag, handle)
        c.shadow(c.grow(allm, 5), 0, 4, 4, INK, 0.45)
        c.fill(c.grow(allm, 5), WHITE)
        c.candy(handle, "#ffd23f", bevel=4, gloss=0.2)
        c.candy(bag, "#ff6fae", bevel=12, gloss=0.45)
        st = c.star(cx, s * 0.63, s * 0.17, s * 0.08, rounding=1.5)
        c.fill(c.grow(st, 2.5), WHITE)
        c.candy(st, "#ffd23f", bevel=5, gloss=0.4, dark="#f08a00")
    elif kind == "signin":
        # calendar with a ring binding and a tick
        body = c.rrect(s * 0.14, s * 0.2, s * 0.86, s * 0.88, s * 0.12)
        c.shadow(c.grow(body, 5), 0, 4, 4, INK, 0.45)
        c.fill(c.grow(body, 5), WHITE)
        c.candy(body, "#fff4fb", bevel=8, gloss=0.0, dark="#d9c8f0")
        top = body * (c.yy < s * 0.42)
        c.candy(top, "#ff5d6c", bevel=6, gloss=0.45)
        for x in (0.34, 0.66):
            ring = c.rrect(s * x - 5, s * 0.1, s * x + 5, s * 0.3, 5)
            c.fill(c.grow(ring, 2.5), WHITE)
            c.candy(ring, "#8f6bff", bevel=3, gloss=0.3)
        t = glyph_tick(c, cx, s * 0.64, s * 0.5)
        c.candy(t, "#3fcf6a", bevel=4, gloss=0.3)
    elif kind == "rate":
        st = c.star(cx, cy + 4, s * 0.44, s * 0.2, rounding=4)
        c.shadow(c.grow(st, 5), 0, 4, 4, INK, 0.45)
        c.fill(c.grow(st, 5), WHITE)
        c.candy(st, "#ffd23f", bevel=12, dark="#f08a00", light="#fff6b8", gloss=0.5)
        hm = heart_mask(c, cx, cy + 8, s * 0.3)
        c.fill(c.grow(hm, 2.5), WHITE)
        c.candy(hm, "#ff5d8f", bevel=5, gloss=0.5)
    c.save(path)


def item_icon(path, kind, size=128):
    c = Canvas(size, size)
    s = size
    if kind == "bomber":
        r = s * 0.33
        cx, cy = s * 0.46, s * 0.57
        fuse = c.line([(cx + r * 0.45, cy - r * 0.8), (cx + r * 0.75, cy - r * 1.2), (s * 0.8, s * 0.16)], 7)
        body = c.ellipse(cx, cy, r)
        cap = c.rrect(cx + r * 0.2, cy - r * 1.08, cx + r * 0.78, cy - r * 0.62, 4)
        allm = np.maximum(np.maximum(fuse, body), cap)
        c.shadow(c.grow(allm, 5), 0, 4, 4, INK, 0.45)
        c.fill(c.grow(allm, 5), WHITE)
        c.candy(fuse, "#f2d6a8", bevel=3, gloss=0.2)
        sphere(c, cx, cy, r, "#5b4bc4", dark="#201a55", light="#a99cff")
        c.candy(cap, "#ff5d8f", bevel=4, gloss=0.4)
        c.glow(c.ellipse(s * 0.8, s * 0.16, 8), 6, "#ffb13b", 0.9)
        sparkle(c, s * 0.8, s * 0.16, 16, "#fff7c0")
    elif kind == "force":
        # gust of wind: three streaks, the outer two ending in curls
        def curl(x0, x1, y, r, down):
            pts = [(s * (x0 + (x1 - x0) * t), s * y) for t in np.linspace(0, 1, 12)]
            sgn = 1 if down else -1
            ccx, ccy = s * x1, s * (y + sgn * r)
            for k, a in enumerate(np.linspace(0, np.radians(250), 40)):
                rr = s * r * (1 - 0.35 * k / 39)
                ang = -sgn * np.pi / 2 + sgn * a
                pts.append((ccx + rr * np.cos(ang), ccy + rr * np.sin(ang)))
            return c.line(pts, s * 0.075)
        ms = [curl(0.1, 0.56, 0.34, 0.11, False),
              c.line([(s * 0.06, s * 0.52), (s * 0.84, s * 0.52)], s * 0.075),
              curl(0.2, 0.64, 0.68, 0.1, True)]
        allm = np.max(ms, axis=0)
        c.shadow(c.grow(allm, 5), 0, 4, 4, INK, 0.45)
        c.fill(c.grow(allm, 5), WHITE)
        c.candy(allm, "#45c8ff", bevel=5, gloss=0.35, light="#d8f6ff")
    elif kind == "score_up":
        st = c.star(s * 0.42, s * 0.55, s * 0.36, s * 0.16, rounding=3)
        ar = np.maximum(c.round(c.poly([(s * 0.74, s * 0.1), (s * 0.94, s * 0.36), (s * 0.54, s * 0.36)]), 2),
                        c.rrect(s * 0.66, s * 0.3, s * 0.82, s * 0.6, 4))
        allm = np.maximum(st, ar)
        c.shadow(c.grow(allm, 5), 0, 4, 4, INK, 0.45)
        c.fill(c.grow(allm, 5), WHITE)
        c.candy(st, "#ffd23f", bevel=10, dark="#f08a00", light="#fff6b8", gloss=0.5)
        c.fill(c.grow(ar, 3), WHITE)
        c.candy(ar, "#4fd86a", bevel=6, gloss=0.45)
    c.save(path)


def item_back():
    c = Canvas(180, 180)
    m = c.rrect(16, 12, 164, 158, 40)
    candy_plate(c, m, "#b89cff", rim=6, lip=8, shadow=(0, 6, 5, 0.45), bevel=14, gloss=0.4)
    well = c.rrect(30, 26, 150, 140, 30)
    c.fill(well, "#5a3fb8", 0.55)
    inner_shadow(c, well, 0, 5, 4, INK, 0.55)
    c.save("Atlas/ui/game/item_back.png")


def multiplier(path, text, color):
    c = Canvas(160, 100)
    m = c.rrect(14, 12, 146, 80, 34)
    candy_plate(c, m, color, rim=5, lip=6, shadow=(0, 5, 4, 0.45), bevel=12, gloss=0.45)
    outlined_text(c, text, 52, 80, 44, [(0, WHITE), (1, "#fff3c8")], outline=INK, stroke=6, shadow=False,
                  gloss=0.0)
    sparkle(c, 136, 20, 10, WHITE)
    c.save(path)


# ---------------------------------------------------------------- bars
def bar(path_back, path_fill, w, h, fill_stops, back="#2a1a63"):
    c = Canvas(w, h)
    m = c.rrect(3, 3, w - 3, h - 3, (h - 6) / 2)
    c.fill(m, WHITE)
    well = c.rrect(7, 7, w - 7, h - 7, (h - 14) / 2)
    c.fill(well, back)
    inner_shadow(c, well, 0, 4, 3, "#000000", 0.55)
    c.save(path_back)
    c = Canvas(w, h)
    f = c.rrect(9, 9, w - 9, h - 9, (h - 18) / 2)
    col = c.vgrad(fill_stops, 9, h - 9)
    c.paint(f, col)
    c.add(c.layer(f * smoothstep(h * 0.55, h * 0.25, c.yy) * c.grow(f, -3), WHITE, 0.45))
    # candy stripes
    stripes = (np.sin((c.xx + c.yy) * 2 * np.pi / 34.0) > 0.35).astype(np.float32)
    c.add(c.layer(stripes * f, WHITE, 0.13))
    c.save(path_fill)


def star_icons():
    c = Canvas(96, 96)
    m = c.star(48, 51, 42, 19, rounding=3.5)
    c.shadow(c.grow(m, 4), 0, 3, 3, INK, 0.45)
    c.fill(c.grow(m, 4), WHITE)
    c.candy(m, "#ffd23f", bevel=11, dark="#f08a00", light="#fff6b8", gloss=0.55)
    sparkle(c, 76, 20, 11, WHITE)
    c.save("Atlas/ui/game/star_on.png")
    c = Canvas(96, 96)
    c.fill(c.grow(m, 4), "#cfc4f0", 0.9)
    c.candy(m, "#4a3a8a", bevel=11, gloss=0.2, spec=0.2)
    inner_shadow(c, m, 0, 4, 3, "#000000", 0.5)
    c.save("Atlas/ui/game/star_off.png")


# ---------------------------------------------------------------- panels
def panel_generic(path, w, h, r=64, frame=PANEL_FRAME, body=PANEL_CREAM, header=None, ss=2):
    c = Canvas(w, h, ss=ss)
    outer = c.rrect(16, 14, w - 16, h - 26, r)
    candy_plate(c, outer, frame, rim=6, lip=10, shadow=(0, 10, 9, 0.5), bevel=20, gloss=0.35, gloss_h=0.12)
    inner = c.rrect(16 + 22, 14 + (header or 22), w - 16 - 22, h - 26 - 22, r - 20)
    c.fill(inner, body)
    inner_shadow(c, inner, 0, 6, 6, "#7a5ad0", 0.35)
    c.save(path)


def top_bar():
    w, h = 1080, 300
    c = Canvas(w, h, ss=2)
    m = c.rrect(0, -100, w, h - 30, 70)
    # deep glassy violet bar with a candy-pink rim and soft shadow
    c.shadow(m, 0, 10, 12, "#090420", 0.6)
    c.fill(c.grow(m, 6), WHITE)
    col = c.vgrad([(0, "#3a2185"), (0.75, "#5b37b8"), (1, "#7a52d8")], 0, h - 30)
    c.paint(m, col)
    inner_shadow(c, m, 0, -6, 5, "#b99cff", 0.7)
    # bright lip along the bottom edge
    lip = m * (1 - c.offset(m, 0, -10))
    c.add(c.layer(lip, "#ff8fd0", 0.55))
    # scattered tiny stars in the glass
    rng = np.random.default_rng(7)
    for _ in range(28):
        x, y = rng.uniform(30, w - 30), rng.uniform(14, h - 60)
        sparkle(c, x, y, rng.uniform(3, 7), WHITE, alpha=rng.uniform(0.25, 0.6))
    c.save("Atlas/ui/game/top_bar.png")


def small_back(path, w, h, color, r=None):
    """HUD counter plaque (moves, targets, level number)."""
    c = Canvas(w, h)
    r = h * 0.32 if r is None else r
    m = c.rrect(10, 8, w - 10, h - 18, r)
    candy_plate(c, m, color, rim=5, lip=7, shadow=(0, 5, 5, 0.45), bevel=12, gloss=0.35, gloss_h=0.35)
    well = c.rrect(24, 22, w - 24, h - 32, max(4, r - 14))
    c.fill(well, "#2a1a63", 0.6)
    inner_shadow(c, well, 0, 4, 3, "#000000", 0.5)
    c.save(path)


def level_badge():
    w, h = 260, 120
    c = Canvas(w, h)
    m = c.rrect(14, 10, w - 14, h - 22, 40)
    candy_plate(c, m, "#ff6fae", rim=6, lip=8, shadow=(0, 6, 5, 0.45), bevel=14, gloss=0.45)
    for x in (34, w - 34):
        st = c.star(x, 50, 13, 6, rounding=1)
        c.fill(c.grow(st, 2), WHITE)
        c.candy(st, "#ffd23f", bevel=4, dark="#f08a00")
    c.save("Atlas/ui/game/level_badge.png")


def score_preview():
    w, h = 260, 90
    c = Canvas(w, h)
    m = c.rrect(8, 8, w - 8, h - 8, (h - 16) / 2)
    c.shadow(m, 0, 4, 4, "#000000", 0.4)
    c.fill(c.grow(m, 3.5), WHITE, 0.9)
    col = c.vgrad([(0, "#3b237e"), (1, "#1f1250")], 8, h - 8)
    c.paint(m, col, 0.88)
    c.add(c.layer(c.grow(m, -5) * smoothstep(h * 0.5, h * 0.2, c.yy), WHITE, 0.12))
    c.save("Atlas/ui/game/score_preview_back.png")


def tip_back():
    w, h = 700, 120
    c = Canvas(w, h)
    m = c.rrect(6, 6, w - 6, h - 6, 46)
    c.shadow(m, 0, 4, 5, "#000000", 0.35)
    c.fill(m, "#150b36", 0.78)
    ring = m * (1 - c.grow(m, -3))
    c.fill(ring, "#c8b4ff", 0.55)
    c.save("Atlas/ui/main/tip_back.png")


def dim():
    c = Canvas(16, 16, ss=1)
    c.fill(np.ones((16, 16), np.float32), "#06021a", 0.66)
    c.save("Atlas/ui/main/dim.png")


def progress():
    bar("Atlas/ui/main/progress_back.png", "Atlas/ui/main/progress_fill.png", 800, 60,
        [(0, "#fff08a"), (0.5, "#ffb84a"), (1, "#ff7fa8")])


# ---------------------------------------------------------------- menu bits
def level_backs():
    for path, color in (("Atlas/ui/main/level_back1.png", "#ffb43d"), ("Atlas/ui/main/level_back2.png", "#8f7bff")):
        c = Canvas(140, 140)
        m = c.ellipse(70, 66, 54)
        candy_plate(c, m, color, rim=6, lip=7, shadow=(0, 5, 5, 0.5), bevel=18, gloss=0.5)
        # The stars a won level earned are drawn over it by the level list (star_on / star_off).
        c.save(path)


def chapter_back():
    w, h = 1000, 700
    c = Canvas(w, h, ss=2)
    m = c.rrect(20, 20, w - 20, h - 30, 70)
    c.shadow(m, 0, 10, 10, "#090420", 0.55)
    c.fill(c.grow(m, 6), "#ffffff", 0.85)
    col = c.vgrad([(0, "#5a3cc0"), (1, "#3a2690")], 20, h - 30)
    c.paint(m, col, 0.82)
    inner_shadow(c, m, 0, -6, 6, "#c4a8ff", 0.5)
    # polka-dot candy pattern, very faint
    dots = ((np.mod(c.xx, 56) - 28) ** 2 + (np.mod(c.yy + 14 * (np.floor(c.xx / 56) % 2), 56) - 28) ** 2) < 36
    c.add(c.layer(dots.astype(np.float32) * c.grow(m, -14), WHITE, 0.06))
    # ribbon tab on top for the chapter title
    tab = c.rrect(w / 2 - 220, 2, w / 2 + 220, 86, 40)
    candy_plate(c, tab, "#ff6fae", rim=5, lip=7, shadow=(0, 5, 5, 0.4), bevel=14, gloss=0.45)
    c.save("Atlas/ui/main/chapter_back.png")


def arrow():
    c = Canvas(100, 120)
    m = c.round(np.maximum(c.poly([(50, 112), (8, 62), (92, 62)]), c.rrect(30, 10, 70, 70, 14)), 3)
    c.shadow(c.grow(m, 5), 0, 4, 4, INK, 0.45)
    c.fill(c.grow(m, 5), WHITE)
    c.candy(m, "#ff5d8f", bevel=10, gloss=0.5)
    c.save("Atlas/ui/main/arrow.png")


def coin(path="Atlas/ui/main/coin.png", size=96):
    c = Canvas(size, size)
    s = size / 96
    m = c.ellipse(48 * s, 47 * s, 42 * s)
    c.shadow(c.grow(m, 3 * s), 0, 3 * s, 3 * s, INK, 0.45)
    c.fill(c.grow(m, 3 * s), WHITE)
    sphere(c, 48 * s, 47 * s, 42 * s, "#ffc21a", dark="#c06a00", light="#fff0a0", gloss=0.0, spec=0.6)
    face = c.ellipse(48 * s, 47 * s, 31 * s)
    c.fill(face * (1 - c.grow(face, -3 * s)), "#b86400", 0.5)
    c.candy(c.grow(face, -3 * s), "#ffb81a", bevel=6 * s, dark="#d97800", light="#ffe680", gloss=0.0)
    st = c.star(48 * s, 48 * s, 19 * s, 8.5 * s, rounding=1.4 * s)
    c.fill(c.offset(st, 0, 1.5 * s), "#b86400", 0.7)
    c.candy(st, "#fff2a8", bevel=4 * s, dark="#ffc93d", light=WHITE, gloss=0.0)
    e = ((c.xx - 40 * s) / (26 * s)) ** 2 + ((c.yy - 25 * s) / (13 * s)) ** 2
    c.add(c.layer(np.clip((1 - e) * 6, 0, 1) * m, WHITE, 0.45))
    sparkle(c, 75 * s, 20 * s, 9 * s, WHITE)
    c.save(path)


def gem(path="Atlas/ui/main/gold.png", size=96):
    """The premium currency: a faceted cyan-blue diamond."""
    c = Canvas(size, size)
    s = size / 96
    top, mid, bot = 16 * s, 38 * s, 86 * s
    L, R, cx = 8 * s, 88 * s, 48 * s
    outline = [(L + 14 * s, top), (R - 14 * s, top), (R, mid), (cx, bot), (L, mid)]
    m = c.round(c.poly(outline), 1.5 * s)
    c.shadow(c.grow(m, 3.5 * s), 0, 3 * s, 3 * s, INK, 0.45)
    c.fill(c.grow(m, 3.5 * s), WHITE)
    facets = [
        ([(L + 14 * s, top), (cx - 10 * s, top), (L + 26 * s, mid), (L, mid)], "#9ff0ff"),
        ([(cx - 10 * s, top), (cx + 10 * s, top), (cx + 16 * s, mid), (cx - 16 * s, mid)], "#d8fbff"),
        ([(cx + 10 * s, top), (R - 14 * s, top), (R, mid), (R - 26 * s, mid)], "#6fdcff"),
        ([(L, mid), (L + 26 * s, mid), (cx, bot)], "#3fb4ff"),
        ([(L + 26 * s, mid), (R - 26 * s, mid), (cx, bot)], "#58d0ff"),
        ([(R - 26 * s, mid), (R, mid), (cx, bot)], "#2a86f0"),
        ([(cx - 16 * s, mid), (L + 26 * s, mid), (cx - 10 * s, top)], "#b8f6ff"),
        ([(cx + 16 * s, mid), (R - 26 * s, mid), (cx + 10 * s, top)], "#8fe8ff"),
    ]
    for pts, col in facets:
        c.fill(c.poly(pts) * m, col)
    # thin facet edges
    for a, b in [((L, mid), (R, mid)), ((L + 26 * s, mid), (cx, bot)), ((R - 26 * s, mid), (cx, bot))]:
        c.fill(c.line([a, b], 1.2 * s) * m, WHITE, 0.5)
    sparkle(c, 30 * s, 22 * s, 12 * s, WHITE)
    sparkle(c, 66 * s, 52 * s, 7 * s, WHITE, alpha=0.8)
    c.save(path)


def lock():
    c = Canvas(64, 64)
    shackle = c.line([(20, 32), (20, 20), (26, 11), (38, 11), (44, 20), (44, 32)], 7)
    body = c.rrect(10, 28, 54, 58, 10)
    allm = np.maximum(shackle, body)
    c.shadow(c.grow(allm, 3), 0, 2, 2, INK, 0.5)
    c.fill(c.grow(allm, 3), WHITE)
    c.candy(shackle, "#c9c2e6", bevel=3, dark="#7d74a8", gloss=0.3)
    c.candy(body, "#ffc21a", bevel=7, dark="#c06a00", light="#fff0a0", gloss=0.45)
    hole = np.maximum(c.ellipse(32, 40, 5), c.rrect(29.5, 40, 34.5, 50, 2))
    c.fill(hole, "#7a3a00")
    c.save("Atlas/ui/main/lock.png")


def tick():
    c = Canvas(80, 80)
    m = glyph_tick(c, 40, 42, 64)
    c.shadow(c.grow(m, 5), 0, 3, 3, INK, 0.45)
    c.fill(c.grow(m, 5), WHITE)
    c.candy(m, "#4fd86a", bevel=6, gloss=0.5)
    c.save("Atlas/ui/main/tick.png")


def shine():
    c = Canvas(600, 600, ss=2)
    ang = np.arctan2(c.yy - 300, c.xx - 300)
    d = np.hypot(c.xx - 300, c.yy - 300) / 300
    rays = smoothstep(0.25, 0.75, 0.5 + 0.5 * np.cos(ang * 12))
    fade = np.clip(1 - d, 0, 1) ** 1.3
    core = np.clip(1 - d * 1.8, 0, 1) ** 2
    c.add(c.layer(rays * fade * 0.8, "#fff3b0", 1.0))
    c.add(c.layer(core, WHITE, 0.7))
    c.save("Atlas/ui/main/shine.png")


# ---------------------------------------------------------------- shop / sign-in / pause
def offer_back():
    w, h = 300, 380
    c = Canvas(w, h)
    m = c.rrect(12, 10, w - 12, h - 22, 36)
    candy_plate(c, m, "#8f6bff", rim=6, lip=8, shadow=(0, 6, 6, 0.45), bevel=14, gloss=0.3, gloss_h=0.12)
    inner = c.rrect(28, 26, w - 28, h - 100, 24)
    c.fill(inner, "#fff4fb")
    inner_shadow(c, inner, 0, 5, 4, "#7a5ad0", 0.35)
    c.paint(inner, c.rgrad(w / 2, 150, 120, [(0, "#fff8d8"), (1, "#fff4fb")]), 0.8)
    price = c.rrect(40, h - 90, w - 40, h - 38, 24)
    c.fill(c.grow(price, 3), WHITE)
    c.candy(price, "#4fd86a", bevel=8, gloss=0.45)
    c.save("Atlas/ui/shop/offer_back.png")


def tabs():
    for path, color, glossy in (("Atlas/ui/shop/tab_on.png", "#ff6fae", 0.5), ("Atlas/ui/shop/tab_off.png", "#6a55b8", 0.2)):
        c = Canvas(400, 120)
        m = c.rrect(14, 10, 386, 100, 40)
        if "off" in path:
            c.fill(c.grow(m, 4), "#b9a9e8", 0.8)
            c.candy(m, color, bevel=12, gloss=glossy, spec=0.2)
            inner_shadow(c, m, 0, 4, 3, "#000000", 0.35)
        else:
            candy_plate(c, m, color, rim=5, lip=6, shadow=(0, 5, 5, 0.45), bevel=14, gloss=glossy)
        c.save(path)


def coin_piles():
    from common import load, paste
    base = load("Atlas/ui/main/coin.png")
    layouts = {
        1: [(0, 0)],
        2: [(-18, 6), (18, 2)],
        3: [(-26, 10), (22, 8), (0, -14)],
        4: [(-34, 14), (0, 16), (34, 12), (-14, -14), (18, -16)],
        5: [(-44, 18), (-12, 22), (22, 20), (50, 14), (-28, -8), (8, -6), (38, -12), (-6, -34), (24, -36)],
        6: [(-56, 26), (-24, 30), (10, 30), (44, 26), (-42, 0), (-8, 4), (28, 0), (58, -4), (-26, -26),
            (10, -24), (42, -30), (-8, -50), (24, -52)],
    }
    for n, pts in layouts.items():
        c = Canvas(200, 200)
        for k, (dx, dy) in enumerate(sorted(pts, key=lambda p: p[1])):
            paste(c, base, 100 + dx, 112 + dy, scale=0.95, rot=(k * 37) % 30 - 15)
        if n >= 4:
            sparkle(c, 160, 50, 14, WHITE)
            sparkle(c, 40, 70, 9, WHITE)
        c.save("Atlas/ui/shop/coin_pile_%d.png" % n)


def date_cells():
    w, h = 280, 320
    for path, color, body in (("Atlas/ui/signIn/date_back.png", "#ffb43d", "#fff8e0"),
                              ("Atlas/ui/signIn/outdate_back.png", "#8f7bff", "#efe8ff")):
        c = Canvas(w, h)
        today = "outdate" not in path
        if today:
            halo = c.rrect(6, 6, w - 6, h - 12, 44)
            c.glow(halo, 7, "#ffe38a", 0.9)
        m = c.rrect(16, 14, w - 16, h - 28, 36)
        candy_plate(c, m, color, rim=6, lip=8, shadow=(0, 6, 6, 0.45), bevel=14, gloss=0.35, gloss_h=0.12)
        head = 70
        inner = c.rrect(30, 14 + head, w - 30, h - 44, 24)
        c.fill(inner, body)
        inner_shadow(c, inner, 0, 5, 4, "#7a5ad0", 0.3)
        if today:
            sparkle(c, w - 30, 24, 16, WHITE)
            sparkle(c, 28, h - 50, 11, WHITE)
        c.save(path)


def switch_buttons():
    for kind in ("music", "sound", "hint"):
        for off in (False, True):
            c = Canvas(160, 160)
            m = c.ellipse(80, 76, 60)
            candy_plate(c, m, "#a8a0c8" if off else "#45c8ff", rim=6, lip=7, shadow=(0, 5, 5, 0.45), bevel=20,
                        gloss=0.45 if not off else 0.25)
            if kind == "music":
                n1 = c.ellipse(60, 100, 13, 10)
                n2 = c.ellipse(100, 92, 13, 10)
                st1 = c.rrect(66, 48, 74, 100, 3)
                st2 = c.rrect(106, 40, 114, 92, 3)
                beam = c.poly([(66, 48), (114, 36), (114, 52), (66, 64)])
                g = np.maximum.reduce([n1, n2, st1, st2, beam])
            elif kind == "hint":
                # a light bulb: round glass, a neck, the screw base, and three rays
                bulb = c.ellipse(80, 66, 26)
                neck = c.poly([(66, 80), (94, 80), (90, 98), (70, 98)])
                base = np.maximum(c.rrect(68, 100, 92, 108, 3), c.rrect(71, 111, 89, 118, 3))
                g = np.maximum.reduce([bulb, c.round(neck, 1.5), base])
                for (x0, y0, x1, y1) in ((80, 22, 80, 32), (44, 40, 51, 46), (116, 40, 109, 46)):
                    g = np.maximum(g, c.line([(x0, y0), (x1, y1)], 6))
            else:
                box = c.rrect(42, 62, 64, 92, 4)
                cone = c.poly([(58, 64), (84, 44), (84, 110), (58, 90)])
                g = c.round(np.maximum(box, cone), 1.5)
                d = np.hypot(c.xx - 86, c.yy - 77)
                ang = np.abs(np.arctan2(c.yy - 77, c.xx - 86))
                for r0 in (16, 30):
                    arc = (np.abs(d - r0) < 4) & (ang < 0.85)
                    g = np.maximum(g, c.round(arc.astype(np.float32), 1))
            white_glyph(c, g, rim=3.5)
            if off:
                slash = c.line([(40, 38), (120, 114)], 12)
                c.fill(c.grow(slash, 4), WHITE)
                c.candy(slash, "#ff4f5e", bevel=4, gloss=0.4)
            c.save("Atlas/ui/pause/%s%s.png" % (kind, "_off" if off else ""))


# ---------------------------------------------------------------- end screens
def title_ribbon(path, text, color, stops, outline):
    from fx import banner
    import os
    from common import load, paste
    tmp = "/tmp/_ribbon_%d.png" % os.getpid()
    banner(tmp, color=color, w=900, h=240)
    rib = load(tmp)
    os.remove(tmp)
    c = Canvas(900, 240, ss=3)
    paste(c, rib, 450, 120)
    size = Canvas.fit_size(text, 600, 96, stroke=10, start=100)
    outlined_text(c, text, size, 450, 112, stops, outline=outline, stroke=size * 0.11, gloss=0.35,
                  bevel=size * 0.06)
    c.save(path)


def digits():
    # Rolling counter strip: 64 px wide, ten 96 px cells.  The counter shows
    # digit d at texture offset v = 0.9 - 0.1*d with wrapping, one cell
    # visible, and v = 0 showing the *bottom* cell (v grows upwards, as in
    # OpenGL).  So digit 0 (v = 0.9) is the top cell and digit 9 (v = 0.0)
    # is the bottom cell: top to bottom the cells read 0,1,2,...,9.
    c = Canvas(64, 960)
    for d in range(10):
        cy = d * 96 + 48
        outlined_text(c, str(d), 74, 32, cy, [(0, WHITE), (1, "#fff1b8")], outline=INK, stroke=7,
                      shadow=False, gloss=0.0)
    c.save("Texture/digits.png")


if __name__ == "__main__":
    import sys
    part = sys.argv[1] if len(sys.argv) > 1 else "all"
    if part in ("all", "game"):
        top_bar()
        bar("Atlas/ui/game/energy_bar_back.png", "Atlas/ui/game/energy_bar_fill.png", 600, 48,
            [(0, "#a8fff0"), (0.5, "#3fe0c0"), (1, "#1fb0c8")])
        bar("Atlas/ui/game/score_bar_back.png", "Atlas/ui/game/score_bar_fill.png", 600, 48,
            [(0, "#ffe98a"), (0.5, "#ffb43d"), (1, "#ff7a3d")])
        star_icons()
        pause()
        item_back()
        item_icon("Atlas/ui/game/bomber.png", "bomber")
        item_icon("Atlas/ui/game/force.png", "force")
        item_icon("Atlas/ui/game/score_up.png", "score_up")
        for t, col in (("x2", "#4fd86a"), ("x4", "#45b8ff"), ("x6", "#a66bff"), ("x8", "#ff4f6a")):
            multiplier("Atlas/ui/game/%s.png" % t, t, col)
        small_back("Atlas/ui/game/steps_back.png", 220, 150, "#ff6fae")
        small_back("Atlas/ui/game/target_back.png", 340, 150, "#45b8ff")
        level_badge()
        score_preview()
    if part in ("all", "main"):
        for name, col in (("green", "#4fd86a"), ("orange", "#ffa13d"), ("blue", "#45a8ff"), ("red", "#ff4f6a")):
            button("Atlas/ui/main/button_%s.png" % name, col)
        button_round()
        for k in ("play", "shop", "signin", "share", "rate", "close", "back"):
            icon("Atlas/ui/main/icon_%s.png" % k, k)
        coin()
        gem()
        panel_generic("Atlas/ui/main/panel.png", 900, 1100, header=130)
        panel_generic("Atlas/ui/main/panel_small.png", 700, 500, r=56, header=22)
        dim()
        tip_back()
        progress()
        lock()
        tick()
        shine()
        level_backs()
        chapter_back()
        arrow()
    if part in ("all", "shop"):
        offer_back()
        tabs()
        date_cells()
        switch_buttons()
    if part in ("all", "end"):
        title_ribbon("Atlas/ui/end/success_title.png", "Level Complete!", "#ff5d8f",
                     [(0, "#fffbe0"), (1, "#ffe27a")], "#7a1a3a")
        title_ribbon("Atlas/ui/end/defeat_title.png", "Out Of Moves", "#6a7bd8",
                     [(0, "#ffffff"), (1, "#d8e4ff")], "#1f2566")
        bar("Atlas/ui/end/task_bar_back.png", "Atlas/ui/end/task_bar_fill.png", 600, 48,
            [(0, "#d0ff9a"), (0.5, "#6fdc4f"), (1, "#2fb05a")])
        digits()
    if part in ("all", "piles"):
        coin_piles()
