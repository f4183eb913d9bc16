#!/usr/bin/python3
"""Makes the installable page's icons (engine/platform/web/icons/) from the game's own art: the
2K ball on a square of the main menu's background. Run with Debian's python3-pil:
    /usr/bin/python3 tools/make_web_icons.py
"""
import pathlib

from PIL import Image

root = pathlib.Path(__file__).resolve().parent.parent
back = Image.open(root / "resources/Atlas/ui/main/menu_back.png").convert("RGBA")
ball = Image.open(root / "resources/Atlas/ball/2K.png").convert("RGBA")
out = root / "engine/platform/web/icons"
out.mkdir(parents=True, exist_ok=True)

side = min(back.size)
top = (back.height - side) // 2
square = back.crop((0, top, side, top + side))
for size in (192, 512):
    icon = square.resize((size, size), Image.LANCZOS)
    # Maskable icons keep their picture inside the middle 80 %.
    b = ball.resize((int(size * 0.62),) * 2, Image.LANCZOS)
    icon.alpha_composite(b, ((size - b.width) // 2, (size - b.height) // 2))
    icon.convert("RGB").save(out / f"icon-{size}.png", optimize=True)
    print(out / f"icon-{size}.png")
