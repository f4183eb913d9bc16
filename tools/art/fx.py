"""Particles, glows, the line-blast beam, pop words and the ribbon banner."""
import numpy as np

from common import (Canvas, INK, WHITE, outlined_text, smoothstep, sparkle, sphere, tones)


def spark():
    # Four-pointed white-hot twinkle with a warm halo; tints well.
    c = Canvas(64, 64)
    c.add(c.layer(np.clip(1 - np.hypot(c.xx - 32, c.yy - 32) / 30, 0, 1) ** 2.2, "#fff2c0", 0.7))
    sparkle(c, 32, 32, 30, WHITE, thin=0.13)
    c.save("Atlas/fx/spark.png")


def star():
    c = Canvas(96, 96)
    m = c.star(48, 50, 42, 19, rounding=3.5)
    c.shadow(c.grow(m, 3), 0, 3, 3, INK, 0.4)
    c.fill(c.grow(m, 3), WHITE)
    c.candy(m, "#ffd23f", bevel=10, dark="#f08a00", light="#fff6b8", gloss=0.55)
    c.save("Atlas/fx/star.png")


def puff():
    c = Canvas(128, 128)
    m = c.blank()
    for (x, y, r) in [(64, 70, 34), (42, 62, 24), (86, 60, 26), (58, 44, 24), (78, 84, 22), (44, 86, 18)]:
        m = np.maximum(m, c.ellipse(x, y, r))
    m = c.blur(m, 3)
    col = c.vgrad([(0, "#ffffff"), (1, "#dcd6ff")], 20, 110)
    c.paint(np.clip(m * 1.3, 0, 1), col, 0.92)
    # soft inner shading so the puff has volume
    c.add(c.layer(c.blur(c.offset(m, 5, 7), 6) * m, "#b8acf0", 0.35))
    c.add(c.layer(c.blur(c.offset(m, -4, -6), 4) * m, WHITE, 0.5))
    c.save("Atlas/fx/puff.png")


def ring():
    c = Canvas(128, 128)
    d = np.hypot(c.xx - 64, c.yy - 64)
    core = np.clip(1 - np.abs(d - 52) / 5.0, 0, 1) ** 1.5
    halo = np.clip(1 - np.abs(d - 52) / 12.0, 0, 1) ** 2
    c.add(c.layer(halo, "#ffffff", 0.55))
    c.add(c.layer(core, "#ffffff", 1.0))
    c.save("Atlas/fx/ring.png")


def glow():
    c = Canvas(128, 128, ss=2)
    d = np.hypot(c.xx - 64, c.yy - 64) / 64
    a = np.clip(1 - d, 0, 1) ** 2.4
    c.add(c.layer(a, WHITE, 1.0))
    c.save("Atlas/fx/glow.png")


def orb(path, core, halo):
    c = Canvas(64, 64)
    d = np.hypot(c.xx - 32, c.yy - 32)
    c.add(c.layer(np.clip(1 - d / 32, 0, 1) ** 2.0, halo, 0.85))
    sphere(c, 32, 32, 14, core, gloss=0.9, spec=1.0, rim_white=1.5)
    c.add(c.layer(np.clip(1 - d / 10, 0, 1) ** 1.5, WHITE, 0.55), "add")
    sparkle(c, 32, 32, 26, WHITE, alpha=0.7, thin=0.09)
    c.save(path)


def trigger_line():
    c = Canvas(1024, 64, ss=2)
    y = np.abs(c.yy - 32)
    ends = smoothstep(0, 90, c.xx) * smoothstep(1024, 934, c.xx)
    halo = np.exp(-(y / 17.0) ** 2)
    mid = np.exp(-(y / 8.5) ** 2)
    core = np.exp(-(y / 3.6) ** 2) * 1.2
    # a gentle ripple along the beam keeps it from looking like a flat bar
    ripple = 0.85 + 0.15 * np.sin(c.xx / 23.0) * np.sin(c.xx / 61.0 + 1.0)
    c.add(c.layer(halo * ends * ripple, "#ff4fc8", 0.9))
    c.add(c.layer(mid * ends, "#ffc4f2", 0.9))
    c.add(c.layer(mid * ends * 0.6, "#7fe8ff", 0.6))
    c.add(c.layer(core * ends, WHITE, 1.0))
    c.save("Atlas/game/trigger_line.png")


def word(path, text, stops, outline, w=700, h=220, size=150):
    c = Canvas(w, h, ss=3)
    size = Canvas.fit_size(text, w - 70, h - 60, stroke=size * 0.12, start=size)
    outlined_text(c, text, size, w / 2, h / 2 - 4, stops, outline=outline, stroke=size * 0.11,
                  white_rim=size * 0.055, gloss=0.5, bevel=size * 0.07)
    tw, _ = Canvas.text_size(text, size)
    sparkle(c, w / 2 - tw / 2 - 6, h / 2 - size * 0.42, 22, WHITE)
    sparkle(c, w / 2 + tw / 2 + 4, h / 2 + size * 0.3, 17, WHITE)
    sparkle(c, w / 2 + tw / 2 - 20, h / 2 - size * 0.5, 12, "#fff6c0")
    c.save(path)


def banner(path="Atlas/fx/banner.png", color="#ff5d8f", w=1000, h=260):
    c = Canvas(w, h, ss=2)
    d, b, l = tones(color)
    top, bot = 56, 196       # the main band
    tail_w, fold = 150, 34
    # tails behind the band (darker), with swallow-tail notches
    lt = c.poly([(8, top + 40), (tail_w + fold, top + 40), (tail_w + fold, bot + 34), (8, bot + 34),
                 (60, (top + bot) / 2 + 37)])
    rt = c.poly([(w - 8, top + 40), (w - tail_w - fold, top + 40), (w - tail_w - fold, bot + 34),
                 (w - 8, bot + 34), (w - 60, (top + bot) / 2 + 37)])
    tails = np.maximum(lt, rt)
    # folds connecting band to tails
    lf = c.poly([(tail_w, bot), (tail_w + fold, bot + 34), (tail_w + fold, bot)])
    rf = c.poly([(w - tail_w, bot), (w - tail_w - fold, bot + 34), (w - tail_w - fold, bot)])
    # band with a gentle upward arch
    pts = []
    xs = np.linspace(tail_w, w - tail_w, 60)
    arch = lambda x: -14 * np.sin(np.pi * (x - tail_w) / (w - 2 * tail_w))
    for x in xs:
        pts.append((x, top + arch(x)))
    for x in xs[::-1]:
        pts.append((x, bot + arch(x)))
    band = c.poly(pts)
    allm = np.maximum(np.maximum(tails, band), np.maximum(lf, rf))
    c.shadow(c.grow(allm, 5), 0, 8, 8, INK, 0.5)
    c.fill(c.grow(allm, 5), WHITE)
    c.candy(tails, d, bevel=10, gloss=0.15, spec=0.2)
    c.fill(np.maximum(lf, rf), tuple(v * 0.6 for v in d))
    c.candy(band, color, bevel=16, gloss=0.4, gloss_h=0.45)
    # stitched lines along the band
    for yy in (top + 14, bot - 14):
        for x in np.arange(tail_w + 24, w - tail_w - 24, 22):
            m = c.rrect(x, yy + arch(x) - 1.6, x + 11, yy + arch(x) + 1.6, 1.6)
            c.fill(m, WHITE, 0.55)
    c.save(path)


if __name__ == "__main__":
    spark()
    star()
    puff()
    ring()
    glow()
    orb("Atlas/fx/energy_point.png", "#ffc23d", "#ffae2a")
    orb("Atlas/fx/step_point.png", "#45d8ff", "#3fb8ff")
    trigger_line()
    word("Atlas/fx/word_nice.png", "Nice!", [(0, "#c8ff7a"), (0.55, "#59d85a"), (1, "#1fa85a")], "#0d4a35")
    word("Atlas/fx/word_great.png", "Great!", [(0, "#fff36b"), (0.55, "#ffb52e"), (1, "#ff7a1a")], "#6a2a05")
    word("Atlas/fx/word_wonderful.png", "Wonderful!", [(0, "#ffd0f4"), (0.5, "#ff6fd2"), (1, "#b53cff")], "#4a0f63",
         size=130)
    banner()
