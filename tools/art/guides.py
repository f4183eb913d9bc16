"""Tutorial cards shown on the first levels that introduce a mechanic.
Built from the finished ball / fx sprites, so run after balls.py and fx.py."""
import numpy as np

from common import (Canvas, INK, WHITE, candy_plate, load, outlined_text, paste, save, smoothstep,
                    sparkle)

W, H = 800, 600
BALL = 160.0


def card(c):
    m = c.rrect(8, 8, W - 8, H - 8, 48)
    c.shadow(m, 0, 6, 6, "#000000", 0.35)
    c.fill(c.grow(m, 0), WHITE)
    inner = c.rrect(16, 16, W - 16, H - 16, 40)
    c.paint(inner, c.vgrad([(0, "#34207a"), (0.7, "#23145a"), (1, "#1a0f45")], 16, H - 16))
    rng = np.random.default_rng(3)
    for _ in range(40):
        x, y = rng.uniform(30, W - 30), rng.uniform(30, H - 160)
        c.fill(c.ellipse(x, y, rng.uniform(0.8, 2.0)), WHITE, rng.uniform(0.2, 0.6))
    # caption strip
    strip = c.rrect(16, H - 150, W - 16, H - 16, 40) * inner
    c.fill(strip * (c.yy > H - 150), "#120a33", 0.55)
    return inner


def caption(c, line1, line2=None):
    if line2 is None:
        size = Canvas.fit_size(line1, W - 90, 70, stroke=6, start=48)
        outlined_text(c, line1, size, W / 2, H - 84, [(0, WHITE), (1, "#ffe9a8")], outline=INK, stroke=6,
                      gloss=0.0, shadow=True)
    else:
        s1 = Canvas.fit_size(line1, W - 90, 54, stroke=6, start=44)
        s2 = Canvas.fit_size(line2, W - 120, 40, stroke=5, start=32)
        outlined_text(c, line1, s1, W / 2, H - 104, [(0, WHITE), (1, "#ffe9a8")], outline=INK, stroke=6,
                      gloss=0.0)
        outlined_text(c, line2, s2, W / 2, H - 50, [(0, "#c8f4ff"), (1, "#8fd8ff")], outline=INK, stroke=5,
                      gloss=0.0)


def hand_image():
    """A cartoon glove with a pointing index finger; tip at the top centre."""
    c = Canvas(140, 180)
    fx = 58
    finger = c.rrect(fx - 15, 8, fx + 15, 100, 15)
    palm = c.rrect(30, 70, 122, 156, 34)
    knuckles = [c.ellipse(x, 84, 15, 17) for x in (86, 106)]
    thumb = c.rrect(10, 82, 50, 112, 16)
    cuff = c.rrect(40, 140, 118, 176, 12)
    body = np.maximum.reduce([finger, palm, knuckles[0], knuckles[1], thumb])
    allm = np.maximum(body, cuff)
    c.shadow(c.grow(allm, 4), 4, 6, 5, "#000000", 0.4)
    c.fill(c.grow(allm, 4), INK)
    c.candy(cuff, "#ff6fae", bevel=6, gloss=0.4)
    c.candy(body, "#ffffff", bevel=12, dark="#b9a9e8", light="#ffffff", gloss=0.0, spec=0.2)
    for m in knuckles:
        c.fill(m * (1 - c.grow(m, -2.2)) * (c.yy > 84), "#9a8ad0", 0.8)
    c.fill(c.line([(fx - 6, 30), (fx - 6, 70)], 3), WHITE, 0.6)
    return c.image()


def link_line(c, pts, color="#ff8fd0", d=100):
    """The drag link, drawn under the chosen balls: it shows between them as a
    glowing cord, and each chosen ball gets a halo."""
    m = c.line(pts, 18)
    c.glow(m, 10, color, 0.9)
    c.fill(m, color, 0.95)
    c.fill(c.line(pts, 7), WHITE, 0.95)
    for x, y in pts:
        ring = c.ellipse(x, y, d / 2 + 9)
        c.glow(ring, 6, color, 0.9)
        c.fill(ring, color, 0.9)
        c.fill(c.ellipse(x, y, d / 2 + 4), WHITE)


def fat_arrow(c, x0, y, x1, color="#ffd23f"):
    head = 48
    m = c.round(np.maximum(c.rrect(x0, y - 20, x1 - head + 8, y + 20, 20),
                           c.poly([(x1, y), (x1 - head, y - 44), (x1 - head, y + 44)])), 4)
    c.shadow(c.grow(m, 5), 0, 5, 4, "#000000", 0.4)
    c.fill(c.grow(m, 5), WHITE)
    c.candy(m, color, bevel=10, dark="#f08a00", light="#fff6b8", gloss=0.5)


def burst(c, x, y, r, color="#fff3b0"):
    ang = np.arctan2(c.yy - y, c.xx - x)
    d = np.hypot(c.xx - x, c.yy - y) / r
    rays = smoothstep(0.35, 0.8, 0.5 + 0.5 * np.cos(ang * 10))
    c.add(c.layer((rays * np.clip(1 - d, 0, 1) ** 1.2).astype(np.float32), color, 0.55))
    c.add(c.layer((np.clip(1 - d * 1.4, 0, 1) ** 2).astype(np.float32), WHITE, 0.35))


def ball(c, name, x, y, d=100, alpha=1.0):
    paste(c, load("Atlas/ball/%s.png" % name), x, y, scale=d / BALL, alpha=alpha)


def plus_score(c, text, x, y, size=40):
    outlined_text(c, text, size, x, y, [(0, "#fffbe0"), (1, "#ffd23f")], outline="#7a3a00", stroke=5,
                  gloss=0.0, white_rim=3)


def guide1():
    c = Canvas(W, H, ss=2)
    card(c)
    hand = hand_image()
    # a little heap of balls; the two touching "2"s are linked
    ball(c, "8", 130, 380, 100, alpha=0.5)
    ball(c, "4", 70, 276, 92, alpha=0.5)
    ball(c, "16", 322, 380, 90, alpha=0.5)
    pts = [(150, 176), (236, 262)]
    link_line(c, pts)
    for x, y in pts:
        ball(c, "2", x, y, 100)
    paste(c, hand, pts[-1][0] + 62, pts[-1][1] + 76, scale=0.8, rot=24)
    outlined_text(c, "Drag!", 40, 120, 70, [(0, WHITE), (1, "#ffd0ea")], outline=INK, stroke=5, gloss=0.0)
    fat_arrow(c, 390, 260, 520)
    burst(c, 650, 255, 150)
    ball(c, "4", 650, 255, 150)
    sparkle(c, 582, 170, 18, WHITE)
    sparkle(c, 724, 322, 14, WHITE)
    sparkle(c, 730, 176, 10, "#fff3b0")
    caption(c, "Drag through touching equal balls", "They merge into a bigger ball!")
    c.save("Atlas/guide/level1guide.png")


def guide3():
    c = Canvas(W, H, ss=2)
    card(c)
    hand = hand_image()
    pts = [(70, 150), (165, 120), (150, 228), (245, 262), (300, 168)]
    link_line(c, pts, "#7fe8ff", d=88)
    for x, y in pts:
        ball(c, "8", x, y, 88)
    paste(c, hand, pts[-1][0] + 56, pts[-1][1] + 70, scale=0.75, rot=24)
    # "5+" badge
    b = c.ellipse(78, 330, 44)
    candy_plate(c, b, "#ff5d8f", rim=5, lip=5, shadow=(0, 4, 4, 0.45), bevel=14, gloss=0.5)
    outlined_text(c, "5+", 44, 78, 326, [(0, WHITE), (1, "#ffe9a8")], outline=INK, stroke=5, gloss=0.0,
                  shadow=False)
    fat_arrow(c, 380, 250, 480)
    # result: a ball firing a line blast across the row
    beam = load("Atlas/game/trigger_line.png")
    paste(c, beam, 640, 250, scale=0.3)
    paste(c, beam.resize((beam.width, beam.height * 2)), 640, 250, scale=0.3, alpha=0.5)
    ball(c, "64", 560, 250, 90, alpha=0.6)
    ball(c, "16", 730, 250, 90, alpha=0.6)
    burst(c, 645, 250, 120)
    ball(c, "32", 645, 250, 120)
    plus_score(c, "+850", 645, 150, 46)  # five 8s: 3 x 200 + 5 x 50
    sparkle(c, 700, 108, 14, WHITE)
    caption(c, "Link 3 or more to fire a line blast!", "Link 5 or more for two blasts and bigger scores")
    c.save("Atlas/guide/level3guide.png")


def guide6():
    c = Canvas(W, H, ss=2)
    card(c)
    beam = load("Atlas/game/trigger_line.png")
    # a row of balls with a radish in it, hit by the blast
    y = 330
    for x, n in [(90, "16"), (190, "4"), (390, "8")]:
        ball(c, n, x, y, 96, alpha=0.8)
    paste(c, beam, 300, y, scale=0.55)
    paste(c, beam.resize((beam.width, beam.height * 2)), 300, y, scale=0.55, alpha=0.4)
    ball(c, "radish2", 290, y - 36, 104)
    for k in range(4):
        a = np.radians(200 + k * 40)
        c.fill(c.line([(290 + 62 * np.cos(a), y - 36 + 62 * np.sin(a)),
                       (290 + 80 * np.cos(a), y - 36 + 80 * np.sin(a))], 5), "#fff3b0")
    # arc showing the radish flying up into the collect target
    pts = [(290 + t * 300, y - 110 - 140 * np.sin(np.pi * t * 0.9)) for t in np.linspace(0.15, 0.95, 24)]
    for i in range(0, len(pts) - 1, 2):
        c.fill(c.line([pts[i], pts[i + 1]], 8), WHITE, 0.85)
    tip = pts[-1]
    c.fill(c.round(c.poly([(tip[0] + 10, tip[1] + 30), (tip[0] - 24, tip[1] - 2), (tip[0] + 24, tip[1] - 10)]), 2),
           WHITE, 0.9)
    # target plaque with the three veggies
    tgt = load("Atlas/ui/game/target_back.png")
    paste(c, tgt, 620, 470 - 300, scale=0.9)
    for i, k in enumerate(("radish2", "radish3", "radish4")):
        ball(c, k, 540 + i * 80, 160, 66)
    outlined_text(c, "3", 26, 566, 186, [(0, WHITE), (1, WHITE)], outline=INK, stroke=4, gloss=0.0, shadow=False)
    outlined_text(c, "2", 26, 646, 186, [(0, WHITE), (1, WHITE)], outline=INK, stroke=4, gloss=0.0, shadow=False)
    outlined_text(c, "4", 26, 726, 186, [(0, WHITE), (1, WHITE)], outline=INK, stroke=4, gloss=0.0, shadow=False)
    tick = load("Atlas/ui/main/tick.png")
    paste(c, tick, 700, 92, scale=0.7)
    outlined_text(c, "Collect!", 40, 620, 60, [(0, WHITE), (1, "#d8ffc0")], outline=INK, stroke=5, gloss=0.0)
    caption(c, "Blast the fruit out with line blasts!", "Collect them all to fill the targets")
    c.save("Atlas/guide/level6guide.png")


def lesson_hand():
    """The hand of level 1's lesson, which traces a link on the board; fingertip at the top centre."""
    save(hand_image(), "Atlas/guide/hand.png")


if __name__ == "__main__":
    guide1()
    guide3()
    guide6()
    lesson_hand()
