#!/usr/bin/python3
"""The browser game's life at its edges, in headless Chromium (run by tests/web/run.sh after
web_test.py; the same phone, 360 x 740 at ratio 3, touch):

    tests/web/life_test.py --site build-web/site

1. Away and back in a level: the tab hidden behind another tab, the window's focus lost, and the
   host page's pause each pause the level (its pause screen open) and suspend the sound (the page's
   AudioContext); back again the sound runs and the level waits on its pause screen. The host
   follows it all with onLifecycle ('loading', 'ready', 'pause', 'resume', 'audio-off', 'audio-on').
2. The browser's back: on the pause screen it resumes play, in the level it pauses, on the chapter
   list it closes the list, and at the main menu it leaves the game's page.
3. Every aspect: at 9:32 and 32:9 every button of the menu is whole and inside the page, and a tap
   on PLAY opens the chapter list.
4. The example host page (engine/platform/web/host_example.html) frames the game: it hears the
   game loading and ready, drives pause and audio, and keeps the saves: written on every save,
   loaded before the game starts (they win over IndexedDB's), refused when over 500 KiB or not
   JSON objects.
5. Storage edges: another tab deleting the database, then upgrading it, closes the game's
   connection; the player is told once, and every save, the sign-in reward won after the loss too,
   is in IndexedDB again once storage is back. A second tab of the game says it is open elsewhere and
   starts only when the first has gone.

Runs with Debian's /usr/bin/python3 (python3-websocket). Exit status 0 when every check passed.
"""
import argparse
import json
import pathlib
import sys
import time
import urllib.request

from harness import (CSS_H, CSS_W, READ_IDB, ROOT, SCALE, Browser, Checks, Page, game_state, serve, tap_button,
                     top_screen, wait_open, wait_state, wait_top)

# A host that only follows the game's life (the SDK's calls fall back to the base bridge).
FOLLOW_JS = r"""
window.fizzlebrookHost = {
  onLifecycle(event) { console.log('host lifecycle ' + event); },
};
"""
AUDIO = "(Module.SDL2 && Module.SDL2.audioContext) ? Module.SDL2.audioContext.state : 'none'"
DELETE_IDB = r"""
new Promise((done) => {
  const req = indexedDB.deleteDatabase('/data');
  req.onsuccess = () => done('deleted');
  req.onerror = () => done('error ' + req.error);
  req.onblocked = () => console.log('delete blocked');
})
"""
# Another tab's newer version of the database, with a store of its own.
UPGRADE_IDB = r"""
new Promise((done) => {
  const probe = indexedDB.open('/data');
  probe.onsuccess = () => {
    const v = probe.result.version;
    probe.result.close();
    const req = indexedDB.open('/data', v + 1);
    req.onupgradeneeded = () => req.result.createObjectStore('other-' + v);
    req.onsuccess = () => { req.result.close(); done('upgraded to ' + (v + 1)); };
    req.onerror = () => done('error ' + req.error);
  };
})
"""


def new_tab(browser, url="about:blank"):
    """A second tab of the same browser, as its own Page."""
    req = urllib.request.Request(f"http://127.0.0.1:{browser.port}/json/new?{url}", method="PUT")
    with urllib.request.urlopen(req) as r:
        target = json.load(r)
    return Page(target["webSocketDebuggerUrl"]), target["id"]


def activate(browser, target_id):
    with urllib.request.urlopen(f"http://127.0.0.1:{browser.port}/json/activate/{target_id}"):
        pass


def first_tab_id(browser):
    with urllib.request.urlopen(f"http://127.0.0.1:{browser.port}/json/list") as r:
        return [t for t in json.load(r) if t.get("type") == "page"][-1]["id"]


def lifecycle_events(page, start=0):
    return [t.split("host lifecycle ", 1)[1] for _, t in page.console[start:] if t.startswith("host lifecycle ")]


def into_level(page, c):
    """Menu -> PLAY -> chapter list -> level 1 -> Enter -> the pour landed: the HUD on top."""
    for screen, button, opens in [("MainUI", "Buttons/Start", "ChapterUI"), ("ChapterUI", "ChapterItem/Item1", "LevelUI"),
                                  ("LevelUI", "LevelUI/Enter", "SceneUI")]:
        for _ in range(3):
            if wait_top(page, screen, 30) and tap_button(page, button) and wait_open(page, opens, 5):
                break
    # Level 1 teaches on the board once the pieces have poured in (no card to close): the goal's
    # banner goes, the pour lands.
    wait_top(page, "SceneUI", 60)
    page.idle(4)
    return c.ok(top_screen(game_state(page)) == "SceneUI", "life: level 1 is in play")


def away_and_back(browser, page, url, c):
    page.before_load(FOLLOW_JS)
    page.goto(url + "?seed=7")
    page.wait_console("GAME BEGIN", timeout=120)
    c.ok(page.saw("host lifecycle ready", timeout=60), "the host hears the menu ready for input")
    events = lifecycle_events(page)
    c.ok(events[:2] == ["loading", "ready"], "the host hears 'loading' and then 'ready'", str(events))
    if not into_level(page, c):
        return
    c.ok(page.eval(AUDIO) == "running", "life: sound runs in the level", page.eval(AUDIO))
    me = first_tab_id(browser)

    def hide_behind_a_tab():
        other, oid = new_tab(browser)
        activate(browser, oid)
        other.idle(1)
        return other, oid

    def show_again(token):
        other, oid = token
        other.send("Page.close")
        other.close()
        activate(browser, me)

    cases = [
        ("the tab hidden behind another tab", hide_behind_a_tab, show_again),
        ("the window's focus lost", lambda: page.eval("window.dispatchEvent(new Event('blur'))"),
         lambda _: page.eval("window.dispatchEvent(new Event('focus'))")),
        ("the host page's pause", lambda: page.eval("fizzlebrook.pause()"), lambda _: page.eval("fizzlebrook.resume()")),
    ]
    for what, leave, back in cases:
        start = len(page.console)
        token = leave()
        # While away the page may draw no frame: the game heard it at once all the same.
        hidden_state = page.eval("JSON.stringify({s: fizzlebrook.state(), a: " + AUDIO + ", h: document.hidden})")
        hidden_state = json.loads(hidden_state)
        s = hidden_state["s"]
        c.ok(s["app"]["away"] and s["gameState"] == "LevelPause" and hidden_state["a"] != "running",
             f"away ({what}): the level pauses and the sound is suspended",
             f"hidden {hidden_state['h']}, state {s['gameState']}, app {s['app']}, audio {hidden_state['a']}")
        back(token)
        page.idle(2)
        s = game_state(page)
        audio = page.eval(AUDIO)
        c.ok(top_screen(s) == "PauseUI" and s["gameState"] == "LevelPause" and not s["app"]["away"] and audio == "running",
             f"back ({what}): the sound runs and the level waits on its pause screen",
             f"top {top_screen(s)}, state {s['gameState']}, app {s['app']}, audio {audio}")
        events = lifecycle_events(page, start)
        c.ok("pause" in events and "resume" in events and events.index("pause") < events.index("resume"),
             f"the host hears 'pause' then 'resume' ({what})", str(events))
        if what == "the host page's pause":
            page.eval("fizzlebrook.setAudio(false)")
            page.idle(1)
            off = page.eval(AUDIO), game_state(page)["app"]
            page.eval("fizzlebrook.setAudio(true)")
            page.idle(1)
            on = page.eval(AUDIO), game_state(page)["app"]
            c.ok(off[0] != "running" and off[1]["audioSuspended"] and on[0] == "running" and not on[1]["audioSuspended"],
                 "the host's audio switch suspends the sound and lets it go on", f"off {off}, on {on}")
        # Resume from the pause screen for the next case.
        tap_button(page, "PauseUI/Close")
        wait_top(page, "SceneUI", 10)
        page.idle(1)

    # 2. The browser's back, screen by screen.
    page.eval("history.back()")
    c.ok(wait_top(page, "PauseUI", 5), "back in a level pauses it")
    page.idle(1)
    page.eval("history.back()")
    s = wait_state(page, lambda s: top_screen(s) == "SceneUI", 5)
    c.ok(s is not None and s["gameState"] == "LevelStart", "back on the pause screen resumes play",
         str(game_state(page)["openScreens"]))
    page.idle(1)
    page.eval("history.back()")
    wait_top(page, "PauseUI", 5)
    tap_button(page, "PauseUI/Quit")
    wait_top(page, "MainUI", 30)
    page.idle(2)
    tap_button(page, "Buttons/Start")
    c.ok(wait_top(page, "ChapterUI", 10), "back: the chapter list is open")
    page.idle(1.5)
    page.eval("history.back()")
    s = wait_state(page, lambda s: s["openScreens"] == ["MainUI"], 5)
    c.ok(s is not None, "back on the chapter list closes it", str(game_state(page)["openScreens"]))
    page.idle(1)
    page.eval("history.back()")
    end = time.monotonic() + 10
    where = None
    while time.monotonic() < end:
        page.idle(0.5)
        try:
            where = page.eval("location.href")
        except Exception:
            continue
        if where == "about:blank":
            break
    c.ok(where == "about:blank", "back at the main menu leaves the game's page", str(where))


def aspects(page, url, c):
    for w, h in ((360, 1280), (1280, 360)):
        page.emulate_phone(w, h, 1, touch=True)
        page.goto(url + "?seed=7&no-audio=1")
        page.wait_console("GAME BEGIN", timeout=120)
        s = wait_state(page, lambda s: top_screen(s) == "MainUI", 30)
        page.idle(3)
        s = game_state(page)
        buttons = [b for sc in s["screens"] for b in sc["buttons"]]
        ww, wh = s["window"]
        bad = [b["path"] for b in buttons if b["cut"] or b["rect"][0] < -0.5 or b["rect"][1] < -0.5
               or b["rect"][0] + b["rect"][2] > ww + 0.5 or b["rect"][1] + b["rect"][3] > wh + 0.5]
        c.ok(buttons and not bad, f"{w}x{h}: every menu button is whole and inside the page", f"{len(buttons)} buttons, cut: {bad}")
        c.ok(tap_button(page, "Buttons/Start") and wait_top(page, "ChapterUI", 10), f"{w}x{h}: a tap on PLAY opens the chapter list")
    page.emulate_phone(CSS_W, CSS_H, SCALE, touch=True)


def host_page(page, url, c):
    frame = "document.getElementById('game').contentWindow"
    page.goto(url + "host_example.html")
    c.ok(page.saw("host lifecycle ready", timeout=120), "the example host page hears the game ready")
    events = lifecycle_events(page)
    c.ok(events[:2] == ["loading", "ready"], "the host page hears 'loading', then 'ready'", str(events))
    c.ok(page.eval("getComputedStyle(document.getElementById('cover')).display") == "none",
         "the host page shows the game once it is ready")
    c.ok(page.saw("host writeSave prefs.json", timeout=30), "the game's saves go to the host")
    start = len(page.console)
    page.eval("document.getElementById('pause').click()")
    page.idle(1)
    paused = page.eval(frame + ".fizzlebrook.lifecycle()")
    page.eval("document.getElementById('resume').click()")
    page.eval("document.getElementById('mute').click()")
    page.idle(1)
    muted = page.eval(frame + ".fizzlebrook.lifecycle()")
    page.eval("document.getElementById('unmute').click()")
    page.idle(1)
    events = lifecycle_events(page, start)
    c.ok(paused["paused"] and muted["audio"] is False and not muted["paused"] and "pause" in events and "resume" in events
         and events[-1] == "audio-on", "the host page's buttons pause, resume and switch the audio",
         f"paused {paused}, muted {muted}, events {events}")

    # The host's saves win at the next start: a record with 4321 coins.
    stored = json.loads(page.eval("localStorage.getItem('host-example-saves')"))
    prefs = json.loads(stored["prefs.json"])
    user = json.loads(prefs["curUser"])
    user["coin"] = 4321
    prefs["curUser"] = json.dumps(user)
    page.eval("localStorage.setItem('host-example-saves', " + json.dumps(json.dumps({"prefs.json": json.dumps(prefs)})) + ")")
    page.reload()
    page.saw("host lifecycle ready", timeout=120)
    coins = page.eval(frame + ".fizzlebrook.state().user.coin") if page.saw("loaded from the host", 1) else None
    c.ok(coins == 4321, "the host's saves are loaded before the game starts", f"coins {coins}")
    # What the host hands in is checked: too big, or not JSON objects, and it is left out.
    for what, saves in (("over 500 KiB", {"prefs.json": json.dumps({"pad": "x" * (520 * 1024)})}),
                        ("not a JSON object", {"prefs.json": "[1, 2]", "../escape": "{}"})):
        page.eval("localStorage.setItem('host-example-saves', " + json.dumps(json.dumps(saves)) + ")")
        page.reload()
        page.saw("host lifecycle ready", timeout=120)
        page.idle(1)
        top = top_screen(page.eval(frame + ".fizzlebrook.state()"))
        kept = page.eval(frame + ".FS.readFile('/data/fizzlebrook/prefs.json', {encoding: 'utf8'})")
        warned = [t for _, t in page.console if ("host's save" in t or "host's saves" in t) and "ignored" in t]
        c.ok(top == "MainUI" and warned and kept.startswith("{") and "pad" not in kept,
             f"a host's save {what} is refused and the game plays on its own saves", f"top {top}, {warned}")


def storage_edges(browser, page, url, c):
    page.goto(url + "?seed=7&no-audio=1")
    page.wait_console("GAME BEGIN", timeout=120)
    wait_top(page, "MainUI", 30)
    page.idle(2)
    coins = game_state(page)["user"].get("coin", 0)
    me = first_tab_id(browser)
    other, oid = new_tab(browser, url + "manifest.webmanifest")
    other.idle(1)
    activate(browser, me)  # the game's tab in front again (a hidden one takes no taps)
    deleted = other.eval(DELETE_IDB)
    c.ok(deleted == "deleted", "another tab deletes the database (the game lets go at once)", str(deleted))
    c.ok(page.saw("storage went away", timeout=10), "the game sees its storage go")
    # The day's sign-in reward is won after the loss; its save must reach IndexedDB once storage is back.
    tap_button(page, "MainUI/BottomLayer/SignIn")
    wait_top(page, "SignInUI", 10)
    tap_button(page, "SignInUI/Sign")
    s = wait_state(page, lambda s: s["user"].get("coin", 0) > coins, 10)
    won = s["user"]["coin"] if s else coins
    c.ok(won > coins, "the sign-in pays after the loss", f"coins {coins} -> {won}")
    c.ok(page.saw("storage is back", timeout=60), "the game writes its saves once storage is back")
    page.idle(2)
    text = other.eval(READ_IDB)
    kept = json.loads(json.loads(text)["curUser"]).get("coin", 0) if text.startswith("{") else None
    c.ok(kept == won, "after the deletion IndexedDB holds every save, the reward won since too", f"coins {kept}, won {won}")
    start = len(page.console)
    upgraded = other.eval(UPGRADE_IDB)
    c.ok(upgraded.startswith("upgraded"), "another tab upgrades the database", str(upgraded))
    c.ok(page.saw("storage is back", timeout=60, start=start), "after the upgrade the game's saves are written again")
    page.idle(1)
    text = other.eval(READ_IDB)
    kept = json.loads(json.loads(text)["curUser"]).get("coin", 0) if text.startswith("{") else None
    c.ok(kept == won, "after the upgrade IndexedDB holds the saves", f"coins {kept}")
    told = [t for _, t in page.console if "tells the player: Saving paused" in t]
    c.ok(len(told) == 1, "the player is told once", f"{len(told)} times")
    other.close()

    # A second tab of the game waits for the first.
    second, sid = new_tab(browser)
    activate(browser, sid)
    second.goto(url + "?no-audio=1")
    said = second.saw("open in another tab", timeout=60)
    second.idle(3)
    status = second.eval("document.getElementById('status').textContent")
    c.ok(said and "another tab" in status and not second.saw("GAME BEGIN", 0),
         "a second tab of the game says it is open elsewhere and does not start", status)
    page.send("Page.close")
    c.ok(second.saw("GAME BEGIN", timeout=120), "the second tab starts once the first has closed")
    second.close()


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--site", default=str(ROOT / "build-web/site"))
    a = ap.parse_args()
    c = Checks()
    httpd, url = serve(pathlib.Path(a.site))
    try:
        with Browser() as browser:
            page = browser.page(CSS_W, CSS_H, SCALE, touch=True)
            page.goto("about:blank")
            away_and_back(browser, page, url, c)
        with Browser() as browser:
            page = browser.page(CSS_W, CSS_H, SCALE, touch=True)
            aspects(page, url, c)
        with Browser() as browser:
            host_page(browser.page(CSS_W, CSS_H, SCALE, touch=True), url, c)
        with Browser() as browser:
            storage_edges(browser, browser.page(CSS_W, CSS_H, SCALE, touch=True), url, c)
    finally:
        httpd.shutdown()
    return c.finish("life test")


if __name__ == "__main__":
    sys.exit(main())
