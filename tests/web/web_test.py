#!/usr/bin/python3
"""The browser test: the web build played in a phone-sized headless Chromium (360 x 740 CSS pixels,
pixel ratio 3, touch), checked against the native game.

    tests/web/web_test.py --native build/fizzlebrook --site build-web/site [--shots DIR]

1. The page reaches "GAME BEGIN" and shows the main menu (a screenshot matches the native game's
   at the same size); a quick touch tap on PLAY (touchstart and touchend back to back, in one
   frame) opens the chapter list (the host page's SDK object hears the screen's design event, and
   the screenshot matches the native chapter list).
2. The host's answers come back to the "SdkBridger" node.
3. ?level=1&autoplay=1&seed=7 ends with the same result line (end screen, score, steps) as the
   native run with that seed.
4. A reload keeps the won level (the save came back from IndexedDB).
5. Offline, a reload still starts the game (the service worker's cache).
6. The whole loop through taps on a fresh phone, each button found in the game's state dump
   (window.fizzlebrook.state()): menu, PLAY, chapter list, level 1's button, the level screen's
   Enter, the level (autoplayed, switched on by fizzlebrook.setAutoplay), the end screen, Next;
   in level 2 Escape and the browser's back gesture open the pause screen, its Quit leads to the
   menu, where Escape does nothing.
7. The phone turned on its side (740 x 360): the portrait view in the middle with the backdrop
   beside it, and a tap on PLAY opens the chapter list.
8. With IndexedDB refused the game says once that progress cannot be saved, and still plays (a
   tap with the finger held 120 ms on PLAY).

Runs with Debian's /usr/bin/python3 (python3-websocket, python3-pil). Exit status 0 when every
check passed, 1 otherwise.
"""
import argparse
import json
import pathlib
import re
import subprocess
import sys
import tempfile
import time

from PIL import Image

from harness import (CSS_H, CSS_W, ROOT, SCALE, Browser, Checks, find_button, game_state, serve, shot,
                     tap_button, top_screen, wait_open, wait_state, wait_top)

PIX_W, PIX_H = CSS_W * SCALE, CSS_H * SCALE

# A host page's SDK object: it logs what it is asked and answers as a platform SDK would.
HOST_JS = r"""
window.fizzlebrookHost = {
  answer(method, record) {
    setTimeout(() => fizzlebrook.sendMessage('SdkBridger', method, JSON.stringify(record)), 20);
  },
  postDesignEvent(type, name, data) { console.log('host postDesignEvent ' + [type, name, data].join(' ')); },
  hasAvailableVideo() { return true; },
  hasAvailableInter() { return true; },
  showVideo(tag) { console.log('host showVideo ' + tag); this.answer('ShowVideoCB', { tag, isSuccess: 'true' }); },
  showInter(tag) { console.log('host showInter ' + tag); this.answer('ShowInterCB', { tag, isSuccess: 'true' }); },
  exchange(id) {
    console.log('host exchange ' + id);
    this.answer('ExchangeCB', { productID: id, purchaseDate: String(Math.floor(Date.now() / 1000)), isSuccess: 'true' });
  },
  share(title, text, url, path, type) {
    console.log('host share ' + [title, text, url, path, type].join(' '));
    this.answer('ShareCB', { isSuccess: 'true' });
  },
  showToast(title, content) { console.log('host showToast ' + title + ' ' + content); },
  showWaiting() {}, hideWaiting() {}, vibrateStart() {}, vibrateCancel() {},
};
"""
NO_STORAGE_JS = "Object.defineProperty(window, 'indexedDB', { get() { return undefined; } });"
RESULT = re.compile(r"Level \d+: Level(Success|Defeat), score \d+ of target \d+, steps used \d+ of \d+")


def native_references(native, out):
    """The native game's main menu, chapter list and level 1 result at the browser's pixel size."""
    script = out / "reference_script.json"
    script.write_text(json.dumps([
        {"waitScreen": "MainUI"}, {"seconds": 3}, {"screenshot": "menu"},
        {"click": "MainUI/BottomLayer/Buttons/Start"}, {"waitScreen": "ChapterUI"}, {"seconds": 1.5},
        {"screenshot": "chapters"},
    ]))
    common = [str(native), "--headless", "--window", f"{PIX_W}x{PIX_H}", "--no-audio"]
    with tempfile.TemporaryDirectory() as data:
        subprocess.run(common + ["--data-dir", data, "--script", str(script), "--screenshot-dir", str(out)],
                       check=True, stdout=subprocess.DEVNULL, timeout=300)
    with tempfile.TemporaryDirectory() as data:
        run = subprocess.run(common + ["--data-dir", data, "--level", "1", "--autoplay", "--seed", "7"],
                             check=True, capture_output=True, text=True, timeout=600)
    m = RESULT.search(run.stdout)
    if not m:
        raise RuntimeError("the native run printed no result line:\n" + run.stdout[-2000:])
    return Image.open(out / "menu.png").convert("RGB"), Image.open(out / "chapters.png").convert("RGB"), m.group(0)


def difference(a, b):
    """Mean absolute difference (0..255) of two pictures seen at 36 x 74."""
    size = (36, 74)
    pa = a.convert("RGB").resize(size, Image.BOX).tobytes()
    pb = b.convert("RGB").resize(size, Image.BOX).tobytes()
    return sum(abs(x - y) for x, y in zip(pa, pb)) / len(pa)


def find_play(img):
    """Centre (CSS pixels) of the big green button, or None."""
    small = img.resize((PIX_W // 6, PIX_H // 6), Image.BOX)
    xs, ys = [], []
    for y in range(small.height):
        for x in range(small.width):
            r, g, b = small.getpixel((x, y))
            if g > 160 and r < 150 and b < 140 and g - r > 60:
                xs.append(x)
                ys.append(y)
    if len(xs) < 20:
        return None
    return (sum(xs) / len(xs) * 6 / SCALE, sum(ys) / len(ys) * 6 / SCALE)


def tap_play(page, menu, needle, hold):
    """Taps the green PLAY button seen in `menu`; True once the console shows `needle`."""
    play = find_play(menu)
    if play is None:
        return False
    start = len(page.console)
    page.tap(*play, hold=hold)
    return page.saw(needle, timeout=15, start=start)


def whole_loop(page, url, c, out):
    """Menu -> PLAY -> chapter list -> level 1 -> level screen -> Enter -> the level, autoplayed ->
    end screen -> Next -> level 2: Escape and the back gesture pause it -> Quit -> menu."""
    page.goto(url + "?seed=7&no-audio=1")
    page.wait_console("GAME BEGIN", timeout=120)
    # (screen, its button, the screen it opens). A screen that is still coming in (a seeded page
    # runs 1/60 s of game time a frame, slower than natively here) may miss a tap: as a player
    # would, the test taps again, up to three times, and says how many it took.
    steps = [("MainUI", "Buttons/Start", "ChapterUI"), ("ChapterUI", "ChapterItem/Item1", "LevelUI"),
             ("LevelUI", "LevelUI/Enter", "SceneUI")]
    for screen, button, opens in steps:
        taps = 0
        if wait_top(page, screen, 30):
            while taps < 3 and tap_button(page, button):
                taps += 1
                if wait_open(page, opens, 5):
                    break
        if not c.ok(opens in (game_state(page) or {}).get("openScreens", []), f"loop: a tap on {screen}'s {button} opens {opens}",
                    f"{taps} tap(s), open screens {(game_state(page) or {}).get('openScreens')}"):
            return
    # The autoplayer plays the level (it closes level 1's guide too), then hands the pointer back.
    c.ok(page.eval("fizzlebrook.setAutoplay(true)"), "loop: the page switches the autoplayer on")
    t0 = time.monotonic()
    state = wait_state(page, lambda s: any(n in s["openScreens"] for n in ("SuccessUI", "DefeatUI")), 900)
    page.eval("fizzlebrook.setAutoplay(false)")
    end = next((n for n in state["openScreens"] if n in ("SuccessUI", "DefeatUI")), None) if state else None
    if not c.ok(end == "SuccessUI", "loop: level 1 autoplayed ends on the success screen",
                f"{end} after {time.monotonic() - t0:.0f} s"):
        return
    page.idle(2)
    shot(page).save(out / "web_loop_end.png")
    if not c.ok(tap_button(page, "SuccessUI/Next", timeout=20) and wait_open(page, "SceneUI", 30),
                "loop: Next on the end screen starts level 2"):
        return
    # The level comes in with its pop-ups (the task goes by itself, a guide is closed as a player
    # would); the back action pauses once the level's HUD is on top.
    end = time.monotonic() + 60
    while time.monotonic() < end and top_screen(game_state(page)) != "SceneUI":
        if top_screen(game_state(page)) == "GuideUI":
            tap_button(page, "GuideUI/Exit")
        page.idle(0.5)
    page.idle(1)
    page.key("Escape", "Escape", 27)
    c.ok(wait_top(page, "PauseUI", 5), "Escape during a level opens the pause screen")
    c.ok(tap_button(page, "PauseUI/Close") and wait_top(page, "SceneUI", 10), "loop: the pause screen closes")
    page.idle(1)
    page.eval("history.back()")
    c.ok(wait_top(page, "PauseUI", 5), "the browser's back gesture during a level opens the pause screen")
    c.ok(tap_button(page, "PauseUI/Quit") and wait_top(page, "MainUI", 30), "loop: Quit on the pause screen leads to the menu")
    page.idle(2)
    before = game_state(page)["openScreens"]
    page.key("Escape", "Escape", 27)
    page.idle(1.5)
    after = game_state(page)["openScreens"]
    c.ok(after == before == ["MainUI"], "Escape at the main menu does nothing", f"{before} -> {after}")


def landscape(page, url, c, out, shots):
    """The phone turned: the portrait view centred with the backdrop beside it; PLAY still works."""
    page.emulate_phone(CSS_H, CSS_W, SCALE, touch=True)
    page.goto(url)
    page.wait_console("GAME BEGIN", timeout=120)
    page.idle(3)
    state = game_state(page)
    turned = shot(page)
    turned.save(out / "web_landscape.png")
    save(turned, shots, "web_landscape.png", (CSS_H, CSS_W))
    play = find_button(state, "Buttons/Start") if state else None
    centred = False
    if play:
        x, _, w, _ = play["rect"]
        centred = abs((x + w / 2) / state["window"][0] - 0.5) < 0.05
    # Beside the view: the backdrop's band, the same on both sides and not the menu's picture.
    band = turned.crop((0, 0, PIX_H // 8, PIX_W)).resize((1, 1), Image.BOX).getpixel((0, 0))
    other = turned.crop((PIX_H - PIX_H // 8, 0, PIX_H, PIX_W)).resize((1, 1), Image.BOX).getpixel((0, 0))
    c.ok(turned.size == (PIX_H, PIX_W) and centred and sum(abs(a - b) for a, b in zip(band, other)) < 30,
         "a phone turned on its side shows the portrait view centred between backdrop bands",
         f"{turned.size}, PLAY centred {centred}, bands {band} {other}")
    c.ok(tap_button(page, "Buttons/Start") and wait_top(page, "ChapterUI", 15),
         "on the turned phone a tap on PLAY opens the chapter list")


def save(img, shots, name, size=(CSS_W, CSS_H)):
    if shots:
        img.resize(size, Image.LANCZOS).save(shots / name, optimize=True)


def saved_user(page):
    text = page.eval("(() => { try { return FS.readFile('/data/fizzlebrook/prefs.json', {encoding: 'utf8'}); }"
                     " catch (e) { return ''; } })()")
    if not text:
        return {}
    prefs = json.loads(text)
    return json.loads(prefs.get("curUser", "{}"))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--native", default=str(ROOT / "build/fizzlebrook"))
    ap.add_argument("--site", default=str(ROOT / "build-web/site"))
    ap.add_argument("--out", default=str(ROOT / "out/web-test"))
    ap.add_argument("--shots", help="also save the browser's screenshots here (README pictures)")
    a = ap.parse_args()
    out = pathlib.Path(a.out)
    out.mkdir(parents=True, exist_ok=True)
    shots = pathlib.Path(a.shots) if a.shots else None
    if shots:
        shots.mkdir(parents=True, exist_ok=True)
    c = Checks()

    menu_ref, chapters_ref, native_result = native_references(pathlib.Path(a.native), out)
    print("native level 1 with seed 7:", native_result, flush=True)
    httpd, url = serve(pathlib.Path(a.site))
    figures = {}
    try:
        with Browser() as browser:
            page = browser.page(CSS_W, CSS_H, SCALE, touch=True)
            page.before_load(HOST_JS)

            # 1. Main menu, then a tap on PLAY.
            page.goto(url)
            _, (t_begin, _) = page.wait_console("GAME BEGIN", timeout=120)
            figures["seconds_to_game_begin"] = round(t_begin, 2)
            page.idle(3)
            menu = shot(page)
            menu.save(out / "web_menu.png")
            save(menu, shots, "web_main_menu.png")
            d = difference(menu, menu_ref)
            c.ok(menu.size == (PIX_W, PIX_H), "the canvas fills the phone's screen at its pixel ratio", str(menu.size))
            c.ok(d < 14, "the main menu looks as in the native game", f"mean difference {d:.1f}")
            if c.ok(find_play(menu) is not None, "PLAY is on screen"):
                opened = tap_play(page, menu, "host postDesignEvent GUI OPEN_GUI ChapterUI", hold=0)
                c.ok(opened, "a quick touch tap (down and up in one frame) on PLAY opens the chapter list"
                     " (the host hears OPEN_GUI ChapterUI)")
                page.idle(1.5)
                chapters = shot(page)
                chapters.save(out / "web_chapters.png")
                save(chapters, shots, "web_chapter_list.png")
                d = difference(chapters, chapters_ref)
                c.ok(d < 14, "the chapter list looks as in the native game", f"mean difference {d:.1f}")
                state = page.eval("(Module.SDL2 && Module.SDL2.audioContext) ? Module.SDL2.audioContext.state : 'none'")
                c.ok(state == "running", "sound runs after the first tap", f"audio context {state}")
                # The menu's music file comes with the later packs (after the first touch); the
                # menu asked for it before, and it plays once it is in.
                music = None
                for _ in range(40):
                    music = (game_state(page) or {}).get("app", {}).get("music")
                    if music == "main":
                        break
                    page.idle(0.25)
                c.ok(music == "main", "the menu's music plays once its file came", f"music {music}")

            # Another phone's shape: the canvas follows at its pixel ratio.
            page.emulate_phone(412, 915, 2.625, touch=True)
            page.idle(1)
            size = page.eval("[document.getElementById('canvas').width, document.getElementById('canvas').height]")
            # (at a ratio lowered to keep the drawing buffer within the 1080 x 1920 reference's pixels)
            r = min(2.625, (1080 * 1920 / (412 * 915)) ** 0.5)
            c.ok(abs(size[0] - 412 * r) <= 1 and abs(size[1] - 915 * r) <= 1 and size[0] * size[1] <= 1080 * 1920,
                 "the canvas follows a size change", str(size))
            page.emulate_phone(CSS_W, CSS_H, SCALE, touch=True)

            # 2. The host's answer reaches the bridge node.
            start = len(page.console)
            page.eval("fizzlebrook.sendMessage('SdkBridger', 'ShowVideoCB', '{\"tag\":\"SIGN_IN\",\"isSuccess\":\"true\"}')")
            delivered = page.saw('{"tag":"SIGN_IN","isSuccess":"true"}', timeout=5, start=start)
            c.ok(delivered, "a host answer is delivered to the SdkBridger node")

            # 3. The autoplayed level ends as natively.
            page.goto(url + "?level=1&autoplay=1&seed=7&no-audio=1")
            page.wait_console("GAME BEGIN", timeout=120)
            page.idle(40)
            save(shot(page), shots, "web_level_in_play.png")
            t0 = time.monotonic()
            try:
                _, (_, line) = page.wait_console("Level 1: Level", timeout=900)
                m = RESULT.search(line)
                web_result = m.group(0) if m else line
            except TimeoutError:
                web_result = "(no result)"
            figures["autoplay_seconds"] = round(time.monotonic() - t0 + 40, 1)
            c.ok(web_result == native_result, "level 1 autoplayed with seed 7 ends as natively",
                 f"browser {web_result!r}, native {native_result!r}")
            page.idle(2.5)
            end = shot(page)
            end.save(out / "web_end.png")
            save(end, shots, "web_level_end.png")
            won = "LevelSuccess" in native_result
            page.idle(1)  # let the flush to IndexedDB finish

            # 4. A reload keeps the won level.
            page.goto(url)
            page.wait_console("GAME BEGIN", timeout=120)
            user = saved_user(page)
            if won:
                c.ok(user.get("hasPlayedLevel", 0) >= 1 and user.get("level1score", 0) > 0,
                     "a reload keeps the won level", f"hasPlayedLevel {user.get('hasPlayedLevel')}, "
                     f"level1score {user.get('level1score')}")
            else:
                c.ok("curUser" in json.dumps(user) or user != {}, "a reload keeps the saved record")

            # 5. Offline after the first visit.
            page.eval("navigator.serviceWorker.ready.then(() => true)")
            page.idle(2)
            page.send("Network.enable")
            page.send("Network.emulateNetworkConditions", offline=True, latency=0,
                      downloadThroughput=-1, uploadThroughput=-1)
            page.reload()
            offline = page.saw("GAME BEGIN", timeout=120)
            c.ok(offline, "offline, a reload still starts the game")
            page.close()

        # 6. The whole loop through taps, then 7. the phone turned, on a fresh phone.
        with Browser() as browser:
            page = browser.page(CSS_W, CSS_H, SCALE, touch=True)
            whole_loop(page, url, c, out)
            landscape(page, url, c, out, shots)
            page.close()

        # 8. Storage refused.
        with Browser() as browser:
            page = browser.page(CSS_W, CSS_H, SCALE, touch=True)
            page.before_load(NO_STORAGE_JS)
            page.goto(url)
            page.wait_console("GAME BEGIN", timeout=120)
            told = page.saw("progress cannot be saved", timeout=10)
            c.ok(told, "with storage refused the player is told progress cannot be saved")
            page.idle(3)
            opened = tap_play(page, shot(page), "OPEN_GUIChapterUI", hold=0.12)
            c.ok(opened, "with storage refused the game still plays (PLAY opens the chapter list)")
            told_lines = [t for _, t in page.console if "progress cannot be saved" in t]
            c.ok(len(told_lines) == 1, "the player is told once", f"{len(told_lines)} lines")
            page.close()
    finally:
        httpd.shutdown()

    sizes = json.loads((pathlib.Path(a.site) / "sizes.json").read_text())
    figures["download_bytes"] = sizes["total_bytes"]
    figures["download_sent_bytes"] = sizes["total_sent"]
    (out / "figures.json").write_text(json.dumps(figures, indent=2) + "\n")
    print("figures:", json.dumps(figures), flush=True)
    return c.finish("web test")


if __name__ == "__main__":
    sys.exit(main())
