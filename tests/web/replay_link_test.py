#!/usr/bin/python3
"""A replay link in headless Chromium (run by tests/web/run.sh; the same phone as web_test.py):

    tests/web/replay_link_test.py --site build-web/site

1. The player wins level 1 (autoplayed, seed 7) and taps Share on the success screen: what the
   share sheet is given is the page's address with the attempt in its fragment (#replay=...).
2. Opening that link plays the level back under the "Replay" banner to the recorded end and
   score, then the page comes back without the fragment at the player's own main menu: the save
   in IndexedDB is byte for byte what it was, and the progress the game shows is unchanged.
3. A damaged link is refused (the console says why, a tip tells the player) and the game starts
   as usual on the player's save.

Runs with Debian's /usr/bin/python3 (python3-websocket). Exit status 0 when every check passed.
"""
import argparse
import json
import pathlib
import sys

from harness import (CSS_H, CSS_W, READ_IDB, ROOT, SCALE, Browser, Checks, game_state, serve, shot, tap_button,
                     wait_state)

# The share sheet as the page sees it: what it is given goes to the console.
SHARE_JS = r"""
Object.defineProperty(navigator, 'share', { configurable: true, value: function (data) {
  console.log('share url ' + data.url);
  return Promise.resolve();
} });
"""


def progress(state):
    """What the player has won, as the game shows it."""
    user = state.get("user", {})
    return {k: v for k, v in user.items() if k.startswith("level") or k in ("score", "hasPlayedLevel", "coin")}


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--site", default=str(ROOT / "build-web/site"))
    ap.add_argument("--out", default=str(ROOT / "out/web-test"))
    a = ap.parse_args()
    out = pathlib.Path(a.out)
    out.mkdir(parents=True, exist_ok=True)
    c = Checks()
    httpd, url = serve(pathlib.Path(a.site))
    try:
        with Browser() as browser:
            page = browser.page(CSS_W, CSS_H, SCALE, touch=True)
            page.before_load(SHARE_JS)

            # 1. A won level, shared.
            page.goto(url + "?level=1&autoplay=1&seed=7&no-audio=1")
            won = wait_state(page, lambda s: s["gameState"] == "LevelSuccess" and "SuccessUI" in s["openScreens"], 180)
            if not c.ok(won is not None, "level 1 is won in the page"):
                return c.finish("replay_link_test")
            recorded = won["replay"]["attempt"]
            page.eval("fizzlebrook.setAutoplay(false)")
            start = len(page.console)
            tapped = tap_button(page, "/Share", settle=1.5)
            link = ""
            if c.ok(tapped and page.saw("share url ", 20, start), "the success screen has Share"):
                line = next(t for _, t in page.console[start:] if "share url " in t)
                link = line.split("share url ", 1)[1]
            c.ok(link == url + "#replay=" + recorded["link"],
                 "Share on the success screen sends the page's address with the won attempt in its fragment",
                 f"{len(link)} characters")
            wait_state(page, lambda s: s["gameState"] == "LevelSuccess" and s["user"].get("level1score"), 10)
            page.idle(2)  # the save's flush to IndexedDB
            saved = page.eval(READ_IDB)
            mine = progress(game_state(page))
            c.ok(bool(saved) and mine.get("level1score") == recorded["score"], "the win is in the player's save",
                 json.dumps(mine))

            # 2. The link opened: the replay, its banner, then the player's own menu.
            if link:
                page.goto(link)
                played = wait_state(page, lambda s: (s.get("replay", {}).get("playback") or {}).get("ended"), 180)
                p = (played or {}).get("replay", {}).get("playback", {})
                c.ok(p.get("matches") and p.get("reached", {}).get("score") == recorded["score"]
                     and p.get("reached", {}).get("end") == "LevelSuccess",
                     "the link plays level 1 back to the recorded end and score", json.dumps(p))
                c.ok(p.get("banner") is True, "the \"Replay\" banner shows during playback")
                if played:
                    shot(page).save(out / "web_replay_end.png")
                back = wait_state(page, lambda s: s["scene"] == "Main" and "MainUI" in s["openScreens"]
                                  and "playback" not in s.get("replay", {}), 60)
                c.ok(back is not None and page.eval("location.hash") == "",
                     "then the page comes back at the main menu, without the replay in its address")
                c.ok(back is not None and progress(back) == mine, "the player's progress is unchanged",
                     json.dumps(progress(back or {})))
                c.ok(page.eval(READ_IDB) == saved, "the save in IndexedDB is untouched by the replay")

            # 3. A damaged link: refused, and the game starts on the player's save.
            body = recorded["link"]
            damaged = body[:40] + ("A" if body[40] != "A" else "B") + body[41:]
            page.goto(url + "?no-audio=1#replay=" + damaged)
            c.ok(page.saw("the replay link cannot be played", 60), "a damaged link is refused with a clear line")
            menu = wait_state(page, lambda s: s["scene"] == "Main" and "MainUI" in s["openScreens"], 60)
            c.ok(menu is not None and "playback" not in menu.get("replay", {}) and progress(menu) == mine,
                 "and the game starts as usual on the player's save")
    finally:
        httpd.shutdown()
    return c.finish("replay_link_test")


if __name__ == "__main__":
    sys.exit(main())
