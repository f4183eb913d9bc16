"""Full-screen backgrounds, the jar, the scene-switch curtain and the logo."""
import sys

import numpy as np

from balls import COLORS
from common import (Canvas, INK, WHITE, inner_shadow, mix, rgb, shade_overlay, smoothstep,
                    sparkle, sphere, tones)

W, H = 1080, 1920


def sky(c, stops):
    c.paint(np.ones((c.H, c.W), np.float32), c.vgrad(stops, 0, c.h))


def glow_spot(c, x, y, r, color, alpha):
    d = np.hypot(c.xx - x, c.yy - y) / r
    c.add(c.layer(np.clip(1 - d, 0, 1) ** 2, color, alpha))


def stars(c, rng, n, y0=0, y1=None, big=0.08):
    y1 = c.h if y1 is None else y1
    for _ in range(n):
        x, y = rng.uniform(0, c.w), rng.uniform(y0, y1)
        if rng.random() < big:
            sparkle(c, x, y, rng.uniform(8, 16), WHITE, alpha=rng.uniform(0.5, 0.9))
        else:
            r = rng.uniform(1.0, 2.6)
            c.fill(c.ellipse(x, y, r), mix(WHITE, "#ffe9b0", rng.random()), rng.uniform(0.35, 0.9))


def bokeh(c, rng, n, colors, rmin=30, rmax=110, alpha=(0.04, 0.11), y0=0, y1=None):
    y1 = c.h if y1 is None else y1
    for _ in range(n):
        x, y = rng.uniform(-40, c.w + 40), rng.uniform(y0, y1)
        r = rng.uniform(rmin, rmax)
        col = colors[rng.integers(len(colors))]
        d = np.hypot(c.xx - x, c.yy - y) / r
        m = smoothstep(1.0, 0.55, d) * (0.7 + 0.3 * d)
        c.add(c.layer(m.astype(np.float32), col, rng.uniform(*alpha)))


def cloud_band(c, rng, y, color, alpha, amp=40, count=9, rmin=70, rmax=140):
    m = (c.yy > y + amp).astype(np.float32)
    for i in range(count):
        x = (i + rng.uniform(-0.3, 0.3)) * c.w / (count - 1)
        r = rng.uniform(rmin, rmax)
        m = np.maximum(m, c.ellipse(x, y + rng.uniform(-amp, amp) * 0.5 + r * 0.3, r))
    m = c.blur(m, 2)
    c.fill(m, color, alpha)
    return m


def hills(c, base_y, color, amp, freq, phase, highlight=None):
    y = base_y + amp * np.sin(c.xx / c.w * np.pi * 2 * freq + phase) + amp * 0.4 * np.sin(c.xx / c.w * np.pi * 5.3 * freq + phase * 2)
    m = np.clip((c.yy - y) * c.ss + 0.5, 0, 1).astype(np.float32)
    col = c.vgrad([(0, mix(color, WHITE, 0.12)), (1, tones(color)[0])], base_y - amp, c.h)
    c.paint(m, col)
    if highlight:
        rim = m * (1 - c.offset(m, 0, 6))
        c.add(c.layer(c.blur(rim, 1.5), highlight, 0.7))
    return m


def floating_balls(c, rng, n, rmin, rmax, alpha, blur=0.0, region=None):
    cols = list(COLORS.values())
    x0, y0, x1, y1 = region or (0, 0, c.w, c.h)
    for _ in range(n):
        x, y, r = rng.uniform(x0, x1), rng.uniform(y0, y1), rng.uniform(rmin, rmax)
        lay = Canvas.__new__(Canvas)
        lay.__dict__.update(c.__dict__)
        lay.px = np.zeros_like(c.px)
        sphere(lay, x, y, r, cols[rng.integers(len(cols))], rim_white=0)
        if blur > 0:
            for i in range(4):
                lay.px[..., i] = c.blur(lay.px[..., i], blur * r / rmax)
        c.add(lay.px * alpha)


# ---------------------------------------------------------------- screens
def board_back():
    c = Canvas(W, H, ss=1)
    rng = np.random.default_rng(11)
    sky(c, [(0, "#120a33"), (0.45, "#26185c"), (0.8, "#3b2478"), (1, "#4b2c86")])
    glow_spot(c, W / 2, H * 0.55, 900, "#6a3fc0", 0.35)
    bokeh(c, rng, 26, ["#ff8fd0", "#8fd8ff", "#b89cff", "#ffd98a"], 40, 150)
    stars(c, rng, 140, 0, H * 0.8)
    cloud_band(c, rng, H - 330, "#5b3aa8", 0.55, count=8)
    cloud_band(c, rng, H - 200, "#7048c0", 0.6, count=10, rmin=60, rmax=120)
    c.save("Atlas/game/board_back.png")


def menu_back():
    c = Canvas(W, H, ss=1)
    rng = np.random.default_rng(21)
    sky(c, [(0, "#0f0830"), (0.4, "#2a1a66"), (0.75, "#4a2a8a"), (1, "#6a3aa0")])
    glow_spot(c, W * 0.5, H * 0.28, 700, "#7a4fd8", 0.45)
    bokeh(c, rng, 22, ["#ff8fd0", "#8fd8ff", "#b89cff"], 50, 160)
    stars(c, rng, 170, 0, H * 0.75)
    # crescent moon
    moon = c.ellipse(860, 250, 90)
    bite = c.ellipse(900, 215, 82)
    m = np.clip(moon - bite, 0, 1)
    c.glow(moon, 40, "#ffe9a8", 0.25)
    c.candy(m, "#ffe9a8", bevel=18, dark="#f0b860", light="#fffbe8", gloss=0.0, spec=0.2)
    # floating candy balls, softly out of focus in the distance
    floating_balls(c, rng, 7, 26, 56, 0.55, blur=4, region=(40, 500, W - 40, H - 700))
    hills(c, H - 430, "#7a4fd0", 60, 1.0, 0.5, highlight="#c7a8ff")
    hills(c, H - 300, "#ff7eb6", 45, 1.3, 2.0, highlight="#ffd0e6")
    hills(c, H - 170, "#9a6bff", 40, 0.9, 4.0, highlight="#d8c4ff")
    # lollipops planted on the hills
    for x, y, col, s in [(150, H - 470, "#ffd93d", 1.0), (930, H - 390, "#45b8ff", 0.8), (520, H - 350, "#8fdc4f", 0.7)]:
        stick = c.rrect(x - 6 * s, y, x + 6 * s, y + 170 * s, 6 * s)
        c.fill(c.grow(stick, 3), WHITE, 0.9)
        c.candy(stick, "#fff4fb", bevel=4, gloss=0.0, dark="#d9c8f0")
        head = c.ellipse(x, y - 10 * s, 58 * s)
        c.fill(c.grow(head, 4), WHITE)
        sphere(c, x, y - 10 * s, 58 * s, col, gloss=0.6)
        ang = np.arctan2(c.yy - (y - 10 * s), c.xx - x)
        d = np.hypot(c.xx - x, c.yy - (y - 10 * s)) / (58 * s)
        swirl = (np.sin(ang * 1 + d * 9.0) > 0.2).astype(np.float32) * head
        c.add(c.layer(c.blur(swirl, 1), WHITE, 0.45))
    c.save("Atlas/ui/main/menu_back.png")


def launch_back():
    c = Canvas(W, H, ss=1)
    rng = np.random.default_rng(31)
    sky(c, [(0, "#1a0f45"), (0.5, "#35207a"), (1, "#5a2f92")])
    glow_spot(c, W / 2, H * 0.36, 760, "#ff8fd0", 0.3)
    glow_spot(c, W / 2, H * 0.36, 420, "#ffe3a8", 0.22)
    ang = np.arctan2(c.yy - H * 0.36, c.xx - W / 2)
    rays = smoothstep(0.3, 0.8, 0.5 + 0.5 * np.cos(ang * 10))
    d = np.hypot(c.xx - W / 2, c.yy - H * 0.36) / 1100
    c.add(c.layer((rays * np.clip(1 - d, 0, 1) ** 1.5).astype(np.float32), "#ffe3f4", 0.09))
    bokeh(c, rng, 24, ["#ff8fd0", "#8fd8ff", "#ffd98a", "#b89cff"], 40, 140)
    stars(c, rng, 150)
    floating_balls(c, rng, 9, 24, 60, 0.7, blur=3, region=(30, 1000, W - 30, H - 260))
    cloud_band(c, rng, H - 240, "#6a40b8", 0.7, count=9)
    cloud_band(c, rng, H - 130, "#8a5ad0", 0.75, count=11, rmin=60, rmax=110)
    c.save("Atlas/ui/main/launch_back.png")


def scene_mask():
    """A candy-shop awning curtain that slides over the screen between scenes.
    Opaque from the top down to the scalloped hem, with a soft shadow under it."""
    w, h = 1080, 3000
    c = Canvas(w, h, ss=1)
    stripe_w = 90
    phase = np.mod(c.xx, stripe_w * 2) / (stripe_w * 2)
    # soft edged vertical stripes (rounded look through cosine shading)
    pink = np.array(rgb("#ff7eb6"))
    cream = np.array(rgb("#fff1f7"))
    t = smoothstep(0.46, 0.54, np.abs(phase - 0.5) * 2)
    col = pink * (1 - t[..., None]) + cream * t[..., None]
    across = np.mod(c.xx, stripe_w) / stripe_w
    roll = 0.86 + 0.14 * np.sin(across * np.pi)
    col = col * roll[..., None]
    vshade = c.vgrad([(0, "#8a6ad0"), (0.12, WHITE), (1, WHITE)], 0, h)
    col = col * vshade
    # scalloped hem
    hem_y = h - 130
    k = np.mod(c.xx, stripe_w) - stripe_w / 2
    scallop = hem_y + np.sqrt(np.clip((stripe_w / 2) ** 2 - k ** 2, 0, None)) * 1.1
    body = np.clip((scallop - c.yy) + 0.5, 0, 1).astype(np.float32)
    shadow_m = np.clip((scallop + 30 - c.yy) / 60, 0, 1).astype(np.float32) * (c.yy > hem_y - 40)
    c.add(c.layer(shadow_m * 1.0, INK, 0.45))
    c.paint(body, col)
    # piping along the hem
    pipe = np.clip(1 - np.abs(scallop - 10 - c.yy) / 5, 0, 1).astype(np.float32)
    c.add(c.layer(pipe, WHITE, 0.8))
    c.add(c.layer(body * np.clip(1 - (scallop - c.yy) / 40, 0, 1), "#b0407a", 0.25))
    c.save("Atlas/ui/main/scene_mask.png")


# ---------------------------------------------------------------- jar
# Glass walls span x 22..43 and 716..737, so the opening inside is x 44..715
# (672 px wide); the inner floor is at y 1254 with 98 px rounded corners and
# the rim sits around y 70.  Board walls in the level templates match these.
JAR = dict(w=760, h=1300, wall=22, outer_x0=22, outer_x1=738, top=70, bottom=1276, radius=120)


def jar():
    j = JAR
    w, h = j["w"], j["h"]
    c = Canvas(w, h, ss=2)
    x0, x1, top, bot, wall, r = j["outer_x0"], j["outer_x1"], j["top"], j["bottom"], j["wall"], j["radius"]
    outer = c.rrect(x0, top - 200, x1, bot, r)
    inner = c.rrect(x0 + wall, top - 200, x1 - wall, bot - wall, r - wall)
    glass = np.clip(outer - inner, 0, 1) * (c.yy >= top)
    interior = inner * (c.yy >= top)
    # faint tint inside so the jar reads as glass without hiding the balls
    c.paint(interior, c.hgrad([(0, "#cfe8ff"), (0.5, "#e8f4ff"), (1, "#cfe0ff")], x0, x1), 0.07)
    # inner reflections: a tall soft streak on the left and a thin one on the right
    streak = c.rrect(x0 + wall + 26, top + 60, x0 + wall + 60, bot - 180, 17)
    c.add(c.layer(c.blur(streak, 6) * interior, WHITE, 0.16))
    streak2 = c.rrect(x1 - wall - 44, top + 120, x1 - wall - 32, bot - 260, 6)
    c.add(c.layer(c.blur(streak2, 3) * interior, WHITE, 0.14))
    # glass walls: brighter, slightly cyan, with a white edge line on both sides
    c.paint(glass, c.hgrad([(0, "#d8f0ff"), (0.5, "#f0f8ff"), (1, "#c8e0ff")], x0, x1), 0.42)
    edge_o = outer * (1 - c.grow(outer, -3)) * (c.yy >= top)
    edge_i = c.grow(inner, 2.5) * (1 - inner) * (c.yy >= top)
    c.add(c.layer(edge_o, WHITE, 0.85))
    c.add(c.layer(edge_i, WHITE, 0.55))
    # bright highlight running down the left wall, warm one on the right wall
    hl = c.rrect(x0 + 5, top + 30, x0 + 12, bot - r * 0.6, 3.5) * glass
    c.add(c.layer(c.blur(hl, 1), WHITE, 0.9))
    hr = c.rrect(x1 - 12, top + 80, x1 - 7, bot - r, 2.5) * glass
    c.add(c.layer(c.blur(hr, 1), "#ffe9f6", 0.7))
    # thick lip around the opening
    lip = c.rrect(x0 - 14, top - 22, x1 + 14, top + 22, 22)
    c.shadow(lip, 0, 6, 6, INK, 0.3)
    c.paint(lip, c.vgrad([(0, "#ffffff"), (0.5, "#dff0ff"), (1, "#a8c8f0")], top - 22, top + 22), 0.7)
    c.add(c.layer(lip * (1 - c.grow(lip, -3)), WHITE, 0.9))
    gl = c.rrect(x0 + 10, top - 15, x1 - 10, top - 5, 5)
    c.add(c.layer(c.blur(gl, 1.5), WHITE, 0.7))
    # candy-pink ribbon tied just below the lip
    rib = c.rrect(x0 - 4, top + 34, x1 + 4, top + 62, 8)
    c.shadow(rib, 0, 4, 4, INK, 0.3)
    c.candy(rib, "#ff6fae", bevel=7, gloss=0.4)
    bow_l = c.round(c.poly([(x1 - 130, top + 48), (x1 - 190, top + 14), (x1 - 196, top + 84)]), 4)
    bow_r = c.round(c.poly([(x1 - 130, top + 48), (x1 - 70, top + 14), (x1 - 64, top + 84)]), 4)
    bow = np.maximum(bow_l, bow_r)
    c.fill(c.grow(bow, 4), WHITE)
    c.candy(bow, "#ff6fae", bevel=8, gloss=0.4)
    knot = c.ellipse(x1 - 130, top + 48, 16)
    c.fill(c.grow(knot, 3), WHITE)
    c.candy(knot, "#ff4f9a", bevel=6, gloss=0.5)
    # soft floor reflection
    floor = c.rrect(x0 + wall + 40, bot - wall - 26, x1 - wall - 40, bot - wall - 16, 5)
    c.add(c.layer(c.blur(floor, 4), WHITE, 0.2))
    c.save("Atlas/game/jar.png")


# ---------------------------------------------------------------- logo
def logo():
    w, h = 900, 420
    c = Canvas(w, h, ss=3)
    words = [("Fizzle", 180, 132, -6), ("brook", 180, 296, 6)]
    cols = ["#ff7eb6", "#ff9a4d", "#ffd93d", "#8fdc4f", "#3fd6a8", "#45b8ff", "#5b7bff", "#9a6bff",
            "#e35ee8", "#ff4f5e", "#ff9a4d"]
    ci = 0
    letters = []
    for text, size, cy, slant in words:
        from PIL import ImageFont
        from common import FONT_DISPLAY
        f = ImageFont.truetype(FONT_DISPLAY, int(size * 4))
        advs = [f.getlength(ch) / 4 * 0.93 for ch in text]
        total = sum(advs)
        x = w / 2 - total / 2 + (-36 if text == "Fizzle" else 36)
        for i, ch in enumerate(text):
            lx = x + advs[i] / 2
            ly = cy + (8 if i % 2 else -8) + slant * (i - len(text) / 2) * 0.8
            letters.append((ch, size, lx, ly, cols[ci % len(cols)]))
            ci += 1
            x += advs[i]
    # one merged silhouette for the white rim and outline so letters read as a block
    inners = [c.text(ch, s, lx, ly) for ch, s, lx, ly, _ in letters]
    outers = [c.text(ch, s, lx, ly, stroke=s * 0.1) for ch, s, lx, ly, _ in letters]
    sil = np.max(outers, axis=0)
    # decorative candy balls tucked round the words
    deco = [(78, 318, 46, "#45b8ff"), (840, 112, 42, "#ffd93d"), (812, 352, 28, "#ff7eb6"), (96, 86, 28, "#8fdc4f")]
    for x, y, r, col in deco:
        sil = np.maximum(sil, c.ellipse(x, y, r + 3))
    rim = c.grow(sil, 9)
    c.shadow(rim, 0, 12, 10, "#090420", 0.6)
    c.fill(rim, WHITE)
    inner_shadow(c, rim, 0, -4, 3, "#cbb8f0", 0.8)
    for x, y, r, col in deco:
        sphere(c, x, y, r, col, rim_white=0)
    for (ch, s, lx, ly, col), o in zip(letters, outers):
        c.fill(o, INK)
    for (ch, s, lx, ly, col), m in zip(letters, inners):
        d, b, l = tones(col)
        ys = np.nonzero(m >= 0.5)[0]
        g = c.vgrad([(0, l), (0.45, b), (1, d)], ys.min() / c.ss, ys.max() / c.ss)
        c.paint(m, g)
        shade_overlay(c, m, s * 0.07, gloss=0.5)
    for x, y, r in [(472, 26, 20), (868, 236, 16), (30, 196, 14), (150, 390, 14)]:
        sparkle(c, x, y, r, WHITE)
    c.save("Atlas/ui/main/logo.png")


if __name__ == "__main__":
    jobs = {"board": board_back, "menu": menu_back, "launch": launch_back, "mask": scene_mask,
            "jar": jar, "logo": logo}
    for name in (sys.argv[1:] or jobs):
        jobs[name]()
