"""Number balls, collectable veggies, the chocolate bomb and the wind puff."""
import numpy as np

from common import Canvas, INK, WHITE, outlined_text, smoothstep, sparkle, sphere, tones

SIZE = 160
R = 76.0          # visible sphere radius inside the 160 px cell (2 px white rim outside it)
RIM = 2.5

# Ball colours by label.  Hues walk round the wheel so neighbours in the
# merge chain never look alike; 2K is the golden jackpot ball.
BALLS = [
    ("2", "#ff7eb6"),
    ("4", "#ff9a4d"),
    ("8", "#ffd93d"),
    ("16", "#8fdc4f"),
    ("32", "#3fd6a8"),
    ("64", "#45b8ff"),
    ("128", "#5b7bff"),
    ("256", "#9a6bff"),
    ("512", "#e35ee8"),
    ("1K", "#ff4f5e"),
    ("2K", "#ffc21a"),
]
COLORS = dict(BALLS)


def number_ink(base):
    d = tones(base)[0]
    return tuple(v * 0.72 for v in d)


def draw_ball(c, cx, cy, r, label, base, with_number=True):
    gold = label == "2K"
    if gold:
        m = sphere(c, cx, cy, r, base, dark="#b35a00", light="#fff3b0", rim_white=RIM * r / R,
                   spec=1.0, bounce=0.5)
        # soft inner star-burst pattern to make it feel precious
        ang = np.arctan2(c.yy - cy, c.xx - cx)
        rays = (0.5 + 0.5 * np.cos(ang * 12)) ** 6
        dist = np.hypot(c.xx - cx, c.yy - cy) / r
        c.add(c.layer(m * rays * smoothstep(0.15, 0.6, dist) * (1 - smoothstep(0.8, 1.0, dist)),
                      "#fff6c8", 0.18))
    else:
        m = sphere(c, cx, cy, r, base, rim_white=RIM * r / R)
    if with_number:
        n = len(label)
        size = {1: 1.22, 2: 1.02, 3: 0.76}[n] * r
        stroke = {1: 0.13, 2: 0.12, 3: 0.1}[n] * r
        ink = "#7a3a00" if gold else number_ink(base)
        maxw = 1.5 * r
        w, _ = Canvas.text_size(label, size, stroke=stroke)
        if w > maxw:
            size *= maxw / w
            stroke *= maxw / w
        fill = [(0, "#fffbea"), (1, "#ffe9a8")] if gold else [(0, WHITE), (1, "#f4f0ff")]
        outlined_text(c, label, size, cx, cy + 0.04 * r, fill, outline=ink, stroke=stroke,
                      gloss=0.0, bevel=size * 0.05)
    if gold:
        for (dx, dy, s) in [(-0.55, -0.55, 0.26), (0.62, -0.38, 0.2), (0.5, 0.62, 0.17),
                            (-0.66, 0.42, 0.13)]:
            sparkle(c, cx + dx * r, cy + dy * r, s * r, WHITE)
    return m


def make_balls():
    for label, col in BALLS:
        c = Canvas(SIZE, SIZE)
        draw_ball(c, SIZE / 2, SIZE / 2, R, label, col)
        c.save("Atlas/ball/%s.png" % label)


# ---------------------------------------------------------------- veggies
def leaves(c, cx, top, spread, length, color="#5fcf4a", n=3, width=None):
    width = length * 0.42 if width is None else width
    ms = []
    for i in range(n):
        a = np.radians(-90 + (i - (n - 1) / 2) * spread)
        tip = (cx + np.cos(a) * length, top + np.sin(a) * length)
        # a leaf is a lens between base and tip
        pts = []
        for k in range(25):
            t = k / 24
            x = cx + (tip[0] - cx) * t
            y = top + (tip[1] - top) * t
            off = np.sin(np.pi * t) ** 0.8 * width / 2
            pts.append((x - np.sin(a) * off, y + np.cos(a) * off))
        for k in range(24, -1, -1):
            t = k / 24
            x = cx + (tip[0] - cx) * t
            y = top + (tip[1] - top) * t
            off = np.sin(np.pi * t) ** 0.8 * width / 2
            pts.append((x + np.sin(a) * off, y - np.cos(a) * off))
        ms.append(c.poly(pts))
    return ms


def cute_face(c, cx, cy, s, blush="#ff6f91"):
    for dx in (-1, 1):
        ex = cx + dx * 0.36 * s
        c.fill(c.ellipse(ex, cy, 0.11 * s, 0.14 * s), "#2a1336")
        c.fill(c.ellipse(ex - 0.035 * s, cy - 0.05 * s, 0.04 * s), WHITE)
        c.fill(c.blur(c.ellipse(cx + dx * 0.6 * s, cy + 0.2 * s, 0.14 * s, 0.08 * s), 0.5), blush, 0.55)
    # tiny smile
    pts = [(cx + 0.14 * s * np.cos(a), cy + 0.12 * s + 0.1 * s * np.sin(a))
           for a in np.linspace(0.15 * np.pi, 0.85 * np.pi, 12)]
    c.fill(c.line(pts, 0.055 * s), "#2a1336")


def veggie(kind):
    c = Canvas(SIZE, SIZE)
    cx = SIZE / 2
    if kind == "radish2":
        # round red radish with a white root tip
        body = c.ellipse(cx, 92, 54, 50)
        tail = c.poly([(cx - 16, 128), (cx + 16, 128), (cx + 2, 156), (cx - 1, 157)])
        body = c.round(np.maximum(body, tail), 3)
        lv = leaves(c, cx, 50, 38, 46, n=3)
        shadow_m = np.maximum(body, np.max(lv, axis=0))
        c.shadow(c.grow(shadow_m, 3), 0, 4, 4, INK, 0.45)
        c.fill(c.grow(shadow_m, 3), WHITE)
        for i, l in enumerate(lv):
            c.candy(l, "#5fd24a" if i != 1 else "#72e05a", bevel=6, gloss=0.25, spec=0.3)
            vein = c.line([(cx, 50), (cx + (i - 1) * 22, 50 - 30)], 1.6)
            c.fill(vein * l, "#3a9a35", 0.6)
        # red top fading to white tip
        ys = c.yy
        col_top = "#ff3f6a"
        c.candy(body, col_top, bevel=22, gloss=0.0, spec=0.6, vert=0.0)
        tipfade = smoothstep(112, 140, ys) * body
        c.add(c.layer(tipfade, "#fff2f4", 0.95))
        # gloss
        g = c.ellipse(cx - 18, 70, 20, 11) * body
        c.add(c.layer(c.blur(g, 1.5), WHITE, 0.6))
        cute_face(c, cx, 96, 48)
    elif kind == "radish3":
        # chubby carrot
        pts = []
        for k in range(41):
            t = k / 40
            y = 58 + t * 96
            w = 40 * (1 - t) ** 0.85 + 4
            pts.append((cx + w, y))
        for k in range(40, -1, -1):
            t = k / 40
            y = 58 + t * 96
            w = 40 * (1 - t) ** 0.85 + 4
            pts.append((cx - w, y))
        body = c.round(np.maximum(c.poly(pts), c.ellipse(cx, 62, 40, 16)), 4)
        lv = leaves(c, cx, 52, 30, 44, n=4, width=16)
        shadow_m = np.maximum(body, np.max(lv, axis=0))
        c.shadow(c.grow(shadow_m, 3), 0, 4, 4, INK, 0.45)
        c.fill(c.grow(shadow_m, 3), WHITE)
        for i, l in enumerate(lv):
            c.candy(l, "#4fcf58" if i % 2 else "#6fe06a", bevel=5, gloss=0.2, spec=0.3)
        c.candy(body, "#ff8c2a", bevel=20, gloss=0.0, spec=0.6, vert=0.2)
        for y, w in [(96, 14), (116, 10), (134, 7)]:
            ring = c.line([(cx - w, y), (cx - w + 9, y + 2)], 2.2)
            c.fill(ring * body, "#c85a12", 0.75)
            ring = c.line([(cx + w - 4, y + 8), (cx + w + 4, y + 6)], 2.2)
            c.fill(ring * body, "#c85a12", 0.75)
        g = c.ellipse(cx - 18, 74, 10, 14) * body
        c.add(c.layer(c.blur(g, 1.5), WHITE, 0.55))
        cute_face(c, cx, 84, 40)
    else:
        # purple turnip: wide, violet crown fading to cream bottom
        body = c.ellipse(cx, 96, 60, 48)
        top = c.ellipse(cx, 62, 22, 12)
        tail = c.poly([(cx - 12, 136), (cx + 12, 136), (cx + 1, 158), (cx - 1, 158)])
        body = c.round(np.maximum(np.maximum(body, tail), top), 5)
        lv = leaves(c, cx, 54, 44, 42, n=3, width=24)
        shadow_m = np.maximum(body, np.max(lv, axis=0))
        c.shadow(c.grow(shadow_m, 3), 0, 4, 4, INK, 0.45)
        c.fill(c.grow(shadow_m, 3), WHITE)
        for i, l in enumerate(lv):
            c.candy(l, "#58c85a" if i != 1 else "#73dc60", bevel=6, gloss=0.25, spec=0.3)
        c.candy(body, "#b05cff", bevel=24, gloss=0.0, spec=0.6, vert=0.0)
        low = smoothstep(92, 124, c.yy) * body
        c.add(c.layer(low, "#fff0f8", 0.92))
        g = c.ellipse(cx - 24, 74, 20, 10) * body
        c.add(c.layer(c.blur(g, 1.5), WHITE, 0.6))
        cute_face(c, cx, 100, 50, blush="#ff7fb0")
    c.save("Atlas/ball/%s.png" % kind)


# ---------------------------------------------------------------- chocolate bomb
def chocolate():
    c = Canvas(SIZE, SIZE)
    cx, cy, r = 76, 100, 56
    # fuse: a candy-striped wick curling out of the top
    fuse_pts = [(cx + 4 + 26 * t + 6 * np.sin(t * 3.2), cy - r + 6 - 32 * t ** 0.9) for t in np.linspace(0, 1, 20)]
    fuse = c.line(fuse_pts, 9)
    c.shadow(c.grow(fuse, 2.5), 0, 3, 3, INK, 0.4)
    c.fill(c.grow(fuse, 2.5), WHITE)
    c.candy(fuse, "#f2d6a8", bevel=4, gloss=0.3)
    for k in range(1, 6):
        t = k / 6
        x, y = fuse_pts[int(t * 19)]
        c.fill(c.ellipse(x, y, 4.5, 2.2) * fuse, "#e0455e", 0.85)
    # bonbon
    body = c.ellipse(cx, cy, r, r * 0.96)
    c.shadow(c.grow(body, 3), 0, 4, 5, INK, 0.5)
    c.fill(c.grow(body, 3), WHITE)
    sphere(c, cx, cy, r, "#6e3a22", dark="#2a120a", light="#c07a4e", gloss=0.0, spec=0.7)
    # white-chocolate drizzle stripes
    for k, yo in enumerate([-20, 2, 24]):
        pts = [(x, cy + yo + 7 * np.sin((x - cx) / 13.0 + k)) for x in np.linspace(cx - r, cx + r, 40)]
        stripe = c.line(pts, 6) * body
        c.fill(stripe, "#ffe7c8", 0.95)
        c.fill(c.offset(stripe, 0, 1.5) * (1 - stripe), "#5a2a16", 0.5)
    # collar where the fuse goes in
    collar = c.rrect(cx - 16, cy - r - 6, cx + 16, cy - r + 12, 6)
    c.fill(c.grow(collar, 2), WHITE)
    c.candy(collar, "#ff5d7a", bevel=5, gloss=0.4)
    # gloss over the drizzle
    gx, gy = cx - 6, cy - r * 0.5
    e = ((c.xx - gx) / (0.58 * r)) ** 2 + ((c.yy - gy) / (0.32 * r)) ** 2
    c.add(c.layer(np.clip((1 - e) * 10, 0, 1) * body * (0.75 - 0.6 * np.clip((c.yy - (gy - 0.32 * r)) / (0.64 * r), 0, 1)), WHITE))
    # spark at the fuse tip
    tx, ty = fuse_pts[-1]
    c.glow(c.ellipse(tx, ty, 9), 6, "#ff9a2b", 0.9)
    c.glow(c.ellipse(tx, ty, 5), 2.5, "#fff1a0", 1.0)
    sparkle(c, tx, ty, 13, "#fff7c0")
    for a, l in [(20, 14), (100, 11), (200, 12), (290, 10)]:
        ax, ay = np.cos(np.radians(a)), np.sin(np.radians(a))
        m = c.line([(tx + ax * 7, ty + ay * 7), (tx + ax * l * 1.2, ty + ay * l * 1.2)], 2.2)
        c.fill(m, "#ffe27a")
    c.save("Atlas/game/chocolate.png")


def wind_ball():
    c = Canvas(96, 96)
    cx = cy = 48
    body = c.ellipse(cx, cy, 44)
    d = np.hypot(c.xx - cx, c.yy - cy) / 44
    # translucent bubble: clear centre, brighter rim
    a = 0.3 + 0.6 * smoothstep(0.5, 1.0, d) ** 1.4
    c.paint(body, c.rgrad(cx, cy, 44, [(0, "#e8fbff"), (0.7, "#a9ecff"), (1, "#6fd2ff")]), 1.0)
    c.px *= a[..., None]
    # swirling streaks
    for k in range(3):
        r0 = 14 + k * 9
        ang = np.linspace(np.radians(-200 + k * 70), np.radians(20 + k * 70), 40)
        pts = [(cx + (r0 + 4 * t) * np.cos(q), cy + (r0 + 4 * t) * np.sin(q) * 0.9)
               for t, q in zip(np.linspace(0, 1, 40), ang)]
        m = c.line(pts, 4.2 - k * 0.6)
        c.glow(m, 2, "#ffffff", 0.5)
        c.fill(m, WHITE, 0.85)
    g = c.ellipse(cx - 12, cy - 24, 16, 8)
    c.fill(c.blur(g, 1.0), WHITE, 0.7)
    c.fill(c.ellipse(cx + 24, cy + 18, 3.5), WHITE, 0.8)
    c.save("Atlas/game/wind_ball.png")


if __name__ == "__main__":
    make_balls()
    for k in ("radish2", "radish3", "radish4"):
        veggie(k)
    chocolate()
    wind_ball()
