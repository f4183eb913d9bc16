"""Shared drawing kit for Fizzlebrook's art generators.

Everything is drawn on a supersampled canvas (SS times the final size) as
premultiplied float RGBA, then downscaled with Lanczos.  Shapes are plain
float masks (0..1) at canvas resolution; effects turn masks into layers.

Coordinates passed to Canvas methods are always in *final* pixels; the
canvas scales them by its supersampling factor.
"""
import colorsys
import os

import numpy as np
from PIL import Image, ImageDraw, ImageFont
from scipy import ndimage

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
RES = os.path.join(ROOT, "resources")

FONT_DISPLAY = "/usr/share/fonts/opentype/cherrybomb/CherryBomb-Regular.otf"
FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

# ---------------------------------------------------------------- palette
INK = "#2a1650"        # outline / text-shadow ink (deep violet)
NIGHT_TOP = "#140c38"
NIGHT_MID = "#2b1a63"
NIGHT_LOW = "#4a2a7e"
WHITE = "#ffffff"
CREAM = "#fff6e8"
GOLD = "#ffc83d"
MINT = "#5fe0b8"
PINK = "#ff8fb8"
SKY = "#5cc8ff"
ORANGE = "#ffa447"
GREEN = "#7ed957"
RED = "#ff5d6c"
BLUE = "#4f9dff"
VIOLET = "#a37bff"


def rgb(c):
    """'#rrggbb' or tuple -> float RGB tuple in 0..1."""
    if isinstance(c, str):
        c = c.lstrip("#")
        return tuple(int(c[i:i + 2], 16) / 255.0 for i in (0, 2, 4))
    if max(c) > 1.0:
        return tuple(v / 255.0 for v in c[:3])
    return tuple(c[:3])


def hexs(c):
    r, g, b = rgb(c)
    return "#%02x%02x%02x" % (round(r * 255), round(g * 255), round(b * 255))


def mix(a, b, t):
    a, b = rgb(a), rgb(b)
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def shift(c, dh=0.0, ds=0.0, dv=0.0):
    h, s, v = colorsys.rgb_to_hsv(*rgb(c))
    return colorsys.hsv_to_rgb((h + dh) % 1.0, min(1, max(0, s + ds)), min(1, max(0, v + dv)))


def tones(base):
    """(dark, base, light) triple for candy shading.  Shadows drift towards
    violet so every colour sits comfortably on the night-sky backdrop."""
    b = rgb(base)
    h, s, v = colorsys.rgb_to_hsv(*b)
    # drift shadow hue towards magenta/violet (0.8) by a little
    dh = ((0.80 - h + 0.5) % 1.0 - 0.5) * 0.12
    dark = colorsys.hsv_to_rgb((h + dh) % 1.0, min(1, s * 1.08 + 0.12), v * 0.62)
    light = mix(b, (1, 1, 1), 0.5)
    return dark, b, light


def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3 - 2 * t)


# ---------------------------------------------------------------- canvas
class Canvas:
    def __init__(self, w, h, ss=4):
        self.w, self.h, self.ss = int(w), int(h), int(ss)
        self.W, self.H = self.w * self.ss, self.h * self.ss
        self.px = np.zeros((self.H, self.W, 4), np.float32)  # premultiplied
        yy, xx = np.mgrid[0:self.H, 0:self.W].astype(np.float32)
        self.yy = (yy + 0.5) / self.ss  # final-pixel coordinates of samples
        self.xx = (xx + 0.5) / self.ss

    # ----- masks
    def _draw(self):
        im = Image.new("L", (self.W, self.H), 0)
        return im, ImageDraw.Draw(im)

    @staticmethod
    def _np(im):
        return np.asarray(im, np.float32) / 255.0

    def S(self, v):
        return v * self.ss

    def blank(self):
        return np.zeros((self.H, self.W), np.float32)

    def ellipse(self, cx, cy, rx, ry=None):
        ry = rx if ry is None else ry
        s = self.ss
        im, d = self._draw()
        d.ellipse([(cx - rx) * s, (cy - ry) * s, (cx + rx) * s - 1, (cy + ry) * s - 1], fill=255)
        return self._np(im)

    def rrect(self, x0, y0, x1, y1, r):
        s = self.ss
        im, d = self._draw()
        r = max(0, min(r, (x1 - x0) / 2, (y1 - y0) / 2))
        d.rounded_rectangle([x0 * s, y0 * s, x1 * s - 1, y1 * s - 1], radius=r * s, fill=255)
        return self._np(im)

    def poly(self, pts):
        s = self.ss
        im, d = self._draw()
        d.polygon([(x * s, y * s) for x, y in pts], fill=255)
        return self._np(im)

    def line(self, pts, width, round_caps=True):
        s = self.ss
        im, d = self._draw()
        P = [(x * s, y * s) for x, y in pts]
        d.line(P, fill=255, width=int(round(width * s)), joint="curve")
        if round_caps:
            r = width * s / 2
            for x, y in (P[0], P[-1]):
                d.ellipse([x - r, y - r, x + r, y + r], fill=255)
        return self._np(im)

    def star(self, cx, cy, ro, ri, n=5, rot=-90.0, rounding=0.0):
        pts = []
        for i in range(n * 2):
            a = np.radians(rot + i * 180.0 / n)
            r = ro if i % 2 == 0 else ri
            pts.append((cx + r * np.cos(a), cy + r * np.sin(a)))
        m = self.poly(pts)
        return self.round(m, rounding) if rounding > 0 else m

    def round(self, m, r):
        """Round the corners of a mask by about r final pixels."""
        sig = r * self.ss * 0.6
        b = ndimage.gaussian_filter(m, sig)
        return smoothstep(0.42, 0.58, b).astype(np.float32)

    def text(self, s, size, cx, cy, font=FONT_DISPLAY, stroke=0, tracking=0.0):
        """Mask of text centred on (cx, cy).  With stroke>0 the mask is the
        outlined (grown) shape.  Centring uses the ink bounds of the glyphs."""
        sc = self.ss
        f = ImageFont.truetype(font, int(round(size * sc)))
        sw = int(round(stroke * sc))
        im, d = self._draw()
        if tracking == 0:
            bb = d.textbbox((0, 0), s, font=f, stroke_width=sw)
            ox = cx * sc - (bb[0] + bb[2]) / 2
            oy = cy * sc - (bb[1] + bb[3]) / 2
            d.text((ox, oy), s, font=f, fill=255, stroke_width=sw, stroke_fill=255)
        else:
            adv = [f.getlength(ch) + tracking * sc for ch in s]
            total = sum(adv) - tracking * sc
            bb = d.textbbox((0, 0), s, font=f, stroke_width=sw)
            x = cx * sc - total / 2
            oy = cy * sc - (bb[1] + bb[3]) / 2
            for ch, a in zip(s, adv):
                d.text((x, oy), ch, font=f, fill=255, stroke_width=sw, stroke_fill=255)
                x += a
        return self._np(im)

    @staticmethod
    def text_size(s, size, font=FONT_DISPLAY, stroke=0):
        f = ImageFont.truetype(font, int(round(size * 4)))
        im = Image.new("L", (8, 8))
        bb = ImageDraw.Draw(im).textbbox((0, 0), s, font=f, stroke_width=int(stroke * 4))
        return (bb[2] - bb[0]) / 4.0, (bb[3] - bb[1]) / 4.0

    @classmethod
    def fit_size(cls, s, max_w, max_h, font=FONT_DISPLAY, stroke=0, start=400):
        size = start
        while size > 4:
            w, h = cls.text_size(s, size, font, stroke)
            if w <= max_w and h <= max_h:
                return size
            size *= 0.96
        return size

    # ----- mask algebra
    def grow(self, m, r):
        """Dilate (r>0) or erode (r<0) a mask by r final pixels, antialiased."""
        rr = abs(r) * self.ss
        if rr <= 0:
            return m
        if r > 0:
            dist = ndimage.distance_transform_edt(m < 0.5)
            return np.clip(rr - dist + 0.5, 0, 1).astype(np.float32)
        dist = ndimage.distance_transform_edt(m >= 0.5)
        return np.clip(dist - rr + 0.5, 0, 1).astype(np.float32)

    def blur(self, m, r):
        return ndimage.gaussian_filter(m, r * self.ss).astype(np.float32) if r > 0 else m

    def offset(self, m, dx, dy):
        return ndimage.shift(m, (dy * self.ss, dx * self.ss), order=1, mode="constant")

    # ----- layers (premultiplied RGBA arrays)
    @staticmethod
    def layer(m, color, alpha=1.0):
        c = rgb(color)
        a = (m * alpha).astype(np.float32)
        out = np.empty(m.shape + (4,), np.float32)
        for i in range(3):
            out[..., i] = c[i] * a
        out[..., 3] = a
        return out

    @staticmethod
    def layer_rgb(m, rgbimg, alpha=1.0):
        a = (m * alpha).astype(np.float32)
        out = np.empty(m.shape + (4,), np.float32)
        out[..., :3] = rgbimg * a[..., None]
        out[..., 3] = a
        return out

    def vgrad(self, stops, y0=0, y1=None):
        """RGB image of a vertical gradient; stops = [(t, color), ...]."""
        y1 = self.h if y1 is None else y1
        t = np.clip((self.yy - y0) / max(1e-6, (y1 - y0)), 0, 1)
        return ramp(t, stops)

    def hgrad(self, stops, x0=0, x1=None):
        x1 = self.w if x1 is None else x1
        t = np.clip((self.xx - x0) / max(1e-6, (x1 - x0)), 0, 1)
        return ramp(t, stops)

    def rgrad(self, cx, cy, r, stops, sy=1.0):
        t = np.clip(np.hypot(self.xx - cx, (self.yy - cy) / sy) / r, 0, 1)
        return ramp(t, stops)

    def add(self, lay, mode="over"):
        if mode == "over":
            self.px = lay + self.px * (1.0 - lay[..., 3:4])
        elif mode == "add":  # additive glow; alpha grows as screen
            a = self.px[..., 3:4]
            self.px[..., :3] = self.px[..., :3] + lay[..., :3]
            self.px[..., 3:4] = a + lay[..., 3:4] * (1 - a)
        elif mode == "atop":  # paint only where something already is
            a = self.px[..., 3:4]
            self.px = lay * a + self.px * (1.0 - lay[..., 3:4])
        elif mode == "under":
            self.px = self.px + lay * (1.0 - self.px[..., 3:4])
        self.px = np.clip(self.px, 0, None)
        self.px[..., :3] = np.minimum(self.px[..., :3], self.px[..., 3:4])
        return self

    def fill(self, m, color, alpha=1.0, mode="over"):
        return self.add(self.layer(m, color, alpha), mode)

    def paint(self, m, rgbimg, alpha=1.0, mode="over"):
        return self.add(self.layer_rgb(m, rgbimg, alpha), mode)

    def shadow(self, m, dx=0, dy=6, blur=6, color=INK, alpha=0.5):
        sm = self.blur(self.offset(m, dx, dy), blur)
        return self.add(self.layer(sm, color, alpha), "over")

    def glow(self, m, blur, color, alpha=1.0, mode="over"):
        return self.add(self.layer(np.clip(self.blur(m, blur) * 1.0, 0, 1), color, alpha), mode)

    # ----- candy shading for arbitrary shapes
    def candy(self, m, base, bevel=12, dark=None, light=None, gloss=0.55, spec=0.55,
              vert=0.35, relief=1.0, gloss_top=None, gloss_h=0.42, gloss_inset=None):
        """Shade a mask like a glossy, puffy sweet and composite it."""
        d0, b0, l0 = tones(base)
        dark = rgb(dark) if dark is not None else d0
        light = rgb(light) if light is not None else l0
        s = self.ss
        inside = m >= 0.5
        if not inside.any():
            return self
        bv = max(1.0, bevel * s)
        dist = ndimage.distance_transform_edt(inside)
        x = np.clip(dist / bv, 0, 1)
        h = np.sqrt(1.0 - (1.0 - x) ** 2) * bv * relief
        h = ndimage.gaussian_filter(h, max(1.0, bv * 0.12))
        gy, gx = np.gradient(h)
        nz = np.ones_like(h)
        nl = np.sqrt(gx * gx + gy * gy + nz)
        nx, ny, nz = -gx / nl, -gy / nl, nz / nl
        L = np.array([-0.42, -0.78, 0.9])
        L = L / np.linalg.norm(L)
        diff = nx * L[0] + ny * L[1] + nz * L[2]
        ys, xs = np.nonzero(inside)
        y0, y1 = ys.min() / s, ys.max() / s
        v = np.clip((self.yy - y0) / max(1e-3, (y1 - y0)), 0, 1)
        t = 0.58 + (diff - L[2]) * 1.25 - vert * (v - 0.45)
        t = np.clip(t, 0, 1)
        col = ramp(t, [(0.0, dark), (0.5, b0), (1.0, light)])
        # bevel specular on the lit rim
        Hv = L + np.array([0, 0, 1.0])
        Hv = Hv / np.linalg.norm(Hv)
        nh = np.clip(nx * Hv[0] + ny * Hv[1] + nz * Hv[2], 0, 1)
        sp = np.clip(nh ** 30 - Hv[2] ** 30, 0, 1) * spec * 2.2
        col = col + sp[..., None] * (1 - col)
        self.add(self.layer_rgb(m, col))
        if gloss > 0:
            inset = bevel * 0.45 if gloss_inset is None else gloss_inset
            inner = self.grow(m, -inset) if inset > 0 else m
            gt = y0 + inset if gloss_top is None else gloss_top
            gb = y0 + (y1 - y0) * gloss_h
            band = smoothstep(gb, gt + (gb - gt) * 0.35, self.yy)
            gm = inner * band * (self.yy >= gt - 1)
            gm = self.blur(gm, 0.6)
            a = gloss * (1.0 - 0.55 * np.clip((self.yy - gt) / max(1e-3, gb - gt), 0, 1))
            self.add(self.layer(gm * a, WHITE))
        return self

    # ----- output
    def image(self):
        """Downscale to the final size; returns a straight-alpha RGBA image."""
        chans = []
        for i in range(4):
            im = Image.fromarray(self.px[..., i].astype(np.float32), "F")
            if self.ss != 1:
                im = im.resize((self.w, self.h), Image.LANCZOS)
            chans.append(np.asarray(im, np.float32))
        pm = np.stack(chans, -1)
        return to_image(pm)

    def save(self, rel):
        save(self.image(), rel)


def ramp(t, stops):
    """Map array t (0..1) through colour stops -> float RGB image."""
    ts = np.array([s[0] for s in stops], np.float32)
    cs = np.array([rgb(s[1]) for s in stops], np.float32)
    out = np.empty(t.shape + (3,), np.float32)
    for i in range(3):
        out[..., i] = np.interp(t, ts, cs[:, i])
    return out


def to_image(pm):
    pm = np.clip(pm, 0, None)
    a = np.clip(pm[..., 3], 0, 1)
    rgbp = np.minimum(pm[..., :3], a[..., None])
    col = np.where(a[..., None] > 1e-5, rgbp / np.maximum(a[..., None], 1e-5), 0)
    out = np.dstack([np.clip(col, 0, 1), a])
    return Image.fromarray((out * 255 + 0.5).astype(np.uint8), "RGBA")


def bleed(im):
    """Give fully transparent pixels the colour of the nearest visible pixel
    so bilinear filtering in the renderer never drags in black fringes."""
    a = np.asarray(im, np.uint8).copy()
    vis = a[..., 3] > 0
    if vis.all() or not vis.any():
        return im
    _, (iy, ix) = ndimage.distance_transform_edt(~vis, return_indices=True)
    rgbv = a[..., :3][iy, ix]
    a[..., :3] = np.where(vis[..., None], a[..., :3], rgbv)
    return Image.fromarray(a, "RGBA")


# Full-screen pictures are drawn at the 1080 x 1920 reference and shipped smaller: they are soft
# gradients that stay crisp when stretched, and each saves megabytes of decoded memory.
SHIP_SCALE = {
    "Atlas/ui/main/scene_mask.png": 0.5,
    "Atlas/game/board_back.png": 2 / 3,
    "Atlas/ui/main/menu_back.png": 2 / 3,
    "Atlas/ui/main/launch_back.png": 2 / 3,
}


def save(im, rel):
    path = os.path.join(RES, rel) if not os.path.isabs(rel) else rel
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if im.mode != "RGBA":
        im = im.convert("RGBA")
    if rel in SHIP_SCALE:
        k = SHIP_SCALE[rel]
        im = im.resize((round(im.width * k), round(im.height * k)), Image.LANCZOS)
    im = bleed(im)
    im.save(path, optimize=True)
    print("  wrote", os.path.relpath(path, ROOT), "%dx%d" % im.size)


def load(rel):
    return Image.open(os.path.join(RES, rel)).convert("RGBA")


def paste(canvas, im, cx, cy, scale=1.0, alpha=1.0, rot=0.0):
    """Composite a straight-alpha PIL image centred on (cx, cy) (final px)."""
    s = canvas.ss * scale
    w, h = max(1, int(round(im.width * s))), max(1, int(round(im.height * s)))
    im2 = im.resize((w, h), Image.LANCZOS)
    if rot:
        im2 = im2.rotate(rot, Image.BICUBIC, expand=True)
        w, h = im2.size
    arr = np.asarray(im2, np.float32) / 255.0
    pm = arr.copy()
    pm[..., :3] *= pm[..., 3:4]
    pm *= alpha
    lay = np.zeros_like(canvas.px)
    x0 = int(round(cx * canvas.ss - w / 2))
    y0 = int(round(cy * canvas.ss - h / 2))
    X0, Y0 = max(0, x0), max(0, y0)
    X1, Y1 = min(canvas.W, x0 + w), min(canvas.H, y0 + h)
    if X1 <= X0 or Y1 <= Y0:
        return
    lay[Y0:Y1, X0:X1] = pm[Y0 - y0:Y1 - y0, X0 - x0:X1 - x0]
    canvas.add(lay)


def sparkle(c, cx, cy, r, color=WHITE, alpha=1.0, thin=0.16):
    """Four-pointed twinkle."""
    pts = []
    for i in range(8):
        a = np.radians(-90 + i * 45)
        rr = r if i % 2 == 0 else r * thin
        pts.append((cx + rr * np.cos(a), cy + rr * np.sin(a)))
    m = c.poly(pts)
    c.glow(m, r * 0.25, color, 0.6 * alpha)
    c.fill(m, color, alpha)
    c.fill(c.ellipse(cx, cy, r * 0.14), WHITE, alpha)


def outlined_text(c, s, size, cx, cy, fill_stops, outline=INK, stroke=None, shadow=True,
                  font=FONT_DISPLAY, white_rim=0.0, gloss=0.45, bevel=None, tracking=0.0):
    """Chunky cartoon text: gradient-filled, shaded, thick dark outline, drop shadow."""
    stroke = size * 0.12 if stroke is None else stroke
    inner = c.text(s, size, cx, cy, font=font, tracking=tracking)
    outer = c.text(s, size, cx, cy, font=font, stroke=stroke, tracking=tracking)
    if white_rim > 0:
        rim = c.grow(outer, white_rim)
        if shadow:
            c.shadow(rim, 0, size * 0.06, size * 0.05, INK, 0.55)
        c.fill(rim, WHITE)
    elif shadow:
        c.shadow(outer, 0, size * 0.06, size * 0.05, INK, 0.55)
    c.fill(outer, outline)
    ys = np.nonzero(inner >= 0.5)[0]
    y0, y1 = ys.min() / c.ss, ys.max() / c.ss
    col = c.vgrad(fill_stops, y0, y1)
    if bevel is None:
        bevel = size * 0.06
    # shade with the gradient as albedo
    c.paint(inner, col)
    shade_overlay(c, inner, bevel, gloss)
    return outer


def shade_overlay(c, m, bevel, gloss=0.45, strength=0.55):
    """Add puffy lighting (shadow + highlight) over already-painted mask."""
    s = c.ss
    inside = m >= 0.5
    bv = max(1.0, bevel * s)
    dist = ndimage.distance_transform_edt(inside)
    x = np.clip(dist / bv, 0, 1)
    h = np.sqrt(1.0 - (1.0 - x) ** 2) * bv
    h = ndimage.gaussian_filter(h, max(1.0, bv * 0.12))
    gy, gx = np.gradient(h)
    nl = np.sqrt(gx * gx + gy * gy + 1)
    L = np.array([-0.42, -0.78, 0.9])
    L = L / np.linalg.norm(L)
    diff = (-gx * L[0] - gy * L[1] + L[2]) / nl - L[2]
    dk = np.clip(-diff * 1.6, 0, 1) * strength * m
    lt = np.clip(diff * 1.6, 0, 1) * strength * m
    c.add(c.layer(dk, INK, 0.85))
    c.add(c.layer(lt, WHITE, 0.9))
    if gloss > 0:
        ys = np.nonzero(inside)[0]
        y0, y1 = ys.min() / s, ys.max() / s
        inner = c.grow(m, -bevel * 0.5)
        band = smoothstep(y0 + (y1 - y0) * 0.5, y0 + (y1 - y0) * 0.3, c.yy)
        c.add(c.layer(inner * band, WHITE, gloss))


def sphere(c, cx, cy, r, base, dark=None, light=None, gloss=0.9, spec=0.9, rim_white=0.0,
           bounce=0.35):
    """Glossy candy ball centred at (cx, cy) with radius r (final px)."""
    d0, b0, l0 = tones(base)
    dark = rgb(dark) if dark is not None else d0
    light = rgb(light) if light is not None else l0
    nx = (c.xx - cx) / r
    ny = (c.yy - cy) / r
    rr = nx * nx + ny * ny
    dist = np.sqrt(rr)
    m = np.clip((1.0 - dist) * r * c.ss + 0.5, 0, 1).astype(np.float32)
    nz = np.sqrt(np.clip(1.0 - rr, 0, 1))
    L = np.array([-0.45, -0.68, 0.58])
    L = L / np.linalg.norm(L)
    diff = nx * L[0] + ny * L[1] + nz * L[2]
    t = np.clip(0.48 + 0.62 * diff, 0, 1)
    col = ramp(t, [(0.0, dark), (0.3, mix(dark, b0, 0.5)), (0.56, b0), (0.86, mix(b0, light, 0.55)), (1.0, light)])
    # warm bounce light creeping in from the lower right
    B = np.array([0.35, 0.85, 0.25])
    B = B / np.linalg.norm(B)
    bnc = np.clip(nx * B[0] + ny * B[1] + nz * B[2], 0, 1) ** 2.2 * smoothstep(0.35, 0.95, dist)
    col = col + bnc[..., None] * bounce * (np.array(light) - col)
    # fresnel rim deepens the colour right at the silhouette
    fr = smoothstep(0.82, 1.0, dist) ** 1.5
    col = col + fr[..., None] * 0.35 * (np.array(dark) - col)
    # tight specular hotspot
    Hv = L + np.array([0, 0, 1.0])
    Hv = Hv / np.linalg.norm(Hv)
    nh = np.clip(nx * Hv[0] + ny * Hv[1] + nz * Hv[2], 0, 1)
    sp = nh ** 60 * spec
    col = col + sp[..., None] * (1 - col)
    if rim_white > 0:
        ring = np.clip((1.0 + rim_white / r - dist) * r * c.ss + 0.5, 0, 1)
        c.fill(ring.astype(np.float32), WHITE, 0.95)
    c.paint(m, np.clip(col, 0, 1))
    if gloss > 0:
        gx, gy = cx - 0.06 * r, cy - 0.5 * r
        grx, gry = 0.6 * r, 0.36 * r
        e = ((c.xx - gx) / grx) ** 2 + ((c.yy - gy) / gry) ** 2
        gm = np.clip((1.0 - e) * 12.0, 0, 1) * m
        vt = np.clip((c.yy - (gy - gry)) / (2 * gry), 0, 1)
        a = gloss * (1.0 - 0.85 * vt ** 1.2)
        c.add(c.layer(gm * a, WHITE))
        # a small sharp glint below-left of the big gloss
        e2 = ((c.xx - (cx - 0.52 * r)) / (0.11 * r)) ** 2 + ((c.yy - (cy - 0.12 * r)) / (0.16 * r)) ** 2
        c.add(c.layer(np.clip((1 - e2) * 3, 0, 1) * m * 0.55 * gloss, WHITE))
    return m


def inner_shadow(c, m, dx=0, dy=4, blur=4, color=INK, alpha=0.5):
    """Shadow cast inside a mask from its upper edge (a sunken look)."""
    sh = c.blur(1.0 - c.offset(m, dx, dy), blur) * m
    c.add(c.layer(np.clip(sh, 0, 1), color, alpha))


def candy_plate(c, m, color, rim=6, lip=8, shadow=(0, 8, 8, 0.45), bevel=14, gloss=0.45,
                gloss_h=0.45, rim_color=WHITE, vert=0.35, spec=0.5):
    """A raised candy shape: soft drop shadow, white rim, darker bottom lip,
    shaded body with a top gloss.  Returns the outer (rim) mask."""
    d = tones(color)[0]
    lipm = np.maximum(c.offset(m, 0, lip), m) if lip > 0 else m
    outer_all = c.grow(lipm, rim) if rim > 0 else lipm
    if shadow:
        dx, dy, bl, al = shadow
        c.shadow(outer_all, dx, dy, bl, INK, al)
    if rim > 0:
        c.fill(outer_all, rim_color)
        inner_shadow(c, outer_all, 0, -2, 2, "#c9bde8", 0.6)
    if lip > 0:
        c.fill(lipm, tuple(v * 0.82 for v in d))
    c.candy(m, color, bevel=bevel, gloss=gloss, gloss_h=gloss_h, vert=vert, spec=spec)
    return outer_all
