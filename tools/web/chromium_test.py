#!/usr/bin/env python3
"""The browser build in headless Chromium, as a phone player has it (844 x 390, touch only):
load, the first start's notice, menu, sound from the first tap, the settings window with the
account and privacy window and its question before a deletion, a tap into Level1, pauses when the
page hides or the phone is held upright, play to the result window with taps, a second page
load that shows the coins the first one saved, installability, an offline start that plays
Level1, and a new build that replaces the kept one. Every button on those screens must take a
44 CSS px thumb, and every label shown there has letters of 12 CSS px at least.

    python3 tools/web/chromium_test.py [BUILD_DIR] [--out DIR]

Serves BUILD_DIR/site (tools/web/build.sh makes it) on 127.0.0.1, drives Chromium through the
DevTools protocol on a pipe (no extra packages), writes screenshots and figures into --out
(default BUILD_DIR/chromium-test) and exits 1 on the first check that fails.
"""
import argparse
import base64
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import serve  # noqa: E402

# How the test reaches Level1 from the menu, and where it taps in the level: object paths of the
# game's scenes (the tap lands on the page at the point the game says the object is). Change
# these when the menu or the level's interface changes.
MENU_SCENE = "Menu"
MENU_COINS_TEXT = "Canvas/Coins/Value"       # a Text whose text holds the coin balance
# Taps, in order, that open Level1: its entry on the menu's level map (near (185, 232) of the
# 1280 x 720 view), then PLAY (near (640, 640)), which opens the level picked on the map.
LEVEL1_FROM_MENU = ["Canvas/Map/View/Content/1", "Canvas/Play"]
LEVEL_SCENE = "Level1"
LEVEL_SHOOT_AREA = (0.5, 0.6)                # a tap here (fractions of the canvas) shoots
PAUSE_WINDOW = "GameplayUI(Clone)/PauseWindow"  # opens when the page goes to the background
PAUSE_RESUME = "GameplayUI(Clone)/PauseWindow/Panel/Resume"
LEVEL_POINTS_TEXT = "GameplayUI(Clone)/Points/Value"  # the attempt's points on the HUD
RESULT_WINDOW = "GameplayUI(Clone)/FinalWindow"  # active once the level's result is shown
RESULT_HOME = "GameplayUI(Clone)/FinalWindow/Panel/Buttons/Home"  # back to the menu
# The settings: opened by the menu's gear; two taps on the next-language arrow go from the
# system's language to English and then German, whose PLAY reads SETTINGS_PLAY_WORD.
SETTINGS_BUTTON = "Canvas/SettingsButton"
SETTINGS_WINDOW = "Canvas/Settings"
SETTINGS_NEXT_LANGUAGE = "Canvas/Settings/Panel/NextLanguage"
SETTINGS_REDUCED_MOTION = "Canvas/Settings/Panel/ReducedMotion"
SETTINGS_CLOSE = "Canvas/Settings/Panel/Close"
SETTINGS_PLAY_LABEL = "Canvas/Play/Label"
SETTINGS_PLAY_WORD = "SPIELEN"
# The first start's notice of what the game sends (over the menu until OK), and the account and
# privacy window behind the settings' last button, with the question before a deletion.
NOTICE = "Canvas/PrivacyNotice"
NOTICE_OK = "Canvas/PrivacyNotice/Panel/Ok"
SETTINGS_PRIVACY = "Canvas/Settings/Panel/PrivacyButton"
PRIVACY_WINDOW = "Canvas/Settings/Privacy"
PRIVACY_DELETE = "Canvas/Settings/Privacy/Panel/DeleteData"
PRIVACY_QUESTION = "Canvas/Settings/Privacy/Confirm"
PRIVACY_CANCEL = "Canvas/Settings/Privacy/Confirm/Panel/Cancel"
PRIVACY_CLOSE = "Canvas/Settings/Privacy/Panel/Close"

# The phone the game is played on: 844 x 390 CSS pixels held landscape, three device pixels to
# one, touch only; every button must take a thumb (44 CSS pixels each way) there.
PHONE = {"width": 844, "height": 390, "deviceScaleFactor": 3, "mobile": True}
THUMB_CSS = 44
# The least letter size a player reads there, CSS pixels.
TEXT_CSS = 12
MAX_PIXEL_RATIO = 2  # the backing store's cap (web/pre.js)

# Before the page's own scripts: counts the audio blocks the game's sound fills with anything
# but silence (SDL2 plays through a script processor node).
SOUND_PROBE = """(() => {
  window.skybirdSoundBlocks = 0;
  const make = AudioContext.prototype.createScriptProcessor;
  AudioContext.prototype.createScriptProcessor = function (...args) {
    const node = make.apply(this, args);
    let handler = null;
    Object.defineProperty(node, 'onaudioprocess', { get: () => handler, set: (f) => { handler = f; } });
    node.addEventListener('audioprocess', (e) => {
      if (handler) handler.call(node, e);
      const d = e.outputBuffer.getChannelData(0);
      for (let i = 0; i < d.length; i++) if (d[i] !== 0) { window.skybirdSoundBlocks++; break; }
    });
    return node;
  };
})()"""

# True once every file the page fetches after the rest (the fonts of other scripts) is in the
# game's file system.
LATE_FILES_IN = """Object.values(skybirdBuild.files).filter((f) => f.later)
  .every((f) => FS.analyzePath(f.path).exists)"""

TIMEOUT_S = 120


class Fail(Exception):
    pass


class Browser:
    """Chromium with the DevTools protocol on file descriptors 3 (to it) and 4 (from it)."""

    def __init__(self, profile_dir, width, height, extra_args=()):
        exe = shutil.which("chromium") or shutil.which("chromium-browser")
        if not exe:
            raise Fail("no chromium (apt-get install chromium)")
        to_r, self.to_w = os.pipe()
        self.from_r, from_w = os.pipe()
        args = [exe, "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--remote-debugging-pipe", f"--user-data-dir={profile_dir}",
                f"--window-size={width},{height}", "--no-first-run", "--no-default-browser-check",
                "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                "--mute-audio", *extra_args, "about:blank"]
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        # Chromium reads commands from fd 3 and writes answers to fd 4.
        def fds():
            # Through fresh copies: a pipe end that already is 3 or 4 would keep its
            # close-on-exec flag through dup2 onto itself.
            r, w = os.dup(to_r), os.dup(from_w)
            os.dup2(r, 3)
            os.dup2(w, 4)
        # The pipe ends are kept from being closed by number once they are moved to 3 and 4.
        self.proc = subprocess.Popen(args, preexec_fn=fds, close_fds=False,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_r)
        os.close(from_w)
        self.next_id = 0
        self.buf = b""
        self.events = []
        self.session = None
        self.console = []
        # Called with every event message (a measuring script counts network bytes through it).
        self.on_event = None

    def close(self):
        try:
            self.send("Browser.close")
        except Exception:
            pass
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()

    def _read_message(self):
        while b"\0" not in self.buf:
            chunk = os.read(self.from_r, 1 << 20)
            if not chunk:
                raise Fail("chromium went away")
            self.buf += chunk
        raw, self.buf = self.buf.split(b"\0", 1)
        return json.loads(raw)

    def send(self, method, session=True, **params):
        self.next_id += 1
        msg = {"id": self.next_id, "method": method, "params": params}
        if session and self.session:
            msg["sessionId"] = self.session
        os.write(self.to_w, json.dumps(msg).encode() + b"\0")
        while True:
            m = self._read_message()
            if m.get("id") == self.next_id:
                if "error" in m:
                    raise Fail(f"{method}: {m['error']}")
                return m.get("result", {})
            if self.on_event and "method" in m:
                self.on_event(m)
            if m.get("method") == "Runtime.consoleAPICalled":
                self.console.append(" ".join(str(a.get("value", "")) for a in m["params"]["args"]))
            elif m.get("method") == "Runtime.exceptionThrown":
                self.console.append("exception: " + json.dumps(m["params"])[:4000])

    def open_page(self):
        target = self.send("Target.createTarget", session=False, url="about:blank")["targetId"]
        self.session = self.send("Target.attachToTarget", session=False, targetId=target,
                                 flatten=True)["sessionId"]
        self.send("Runtime.enable")
        self.send("Page.enable")
        self.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def eval(self, expr, wait=False):
        """The value of a page expression; WAIT: the value its promise settles to."""
        r = self.send("Runtime.evaluate", expression=expr, returnByValue=True, awaitPromise=wait)
        if "exceptionDetails" in r:
            raise Fail(f"page script failed: {expr}: {r['exceptionDetails']}")
        return r["result"].get("value")

    def screenshot(self, path):
        data = self.send("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def tap(self, x, y, hold_s=0.08):
        self.touch_down(x, y)
        time.sleep(hold_s)
        self.touch_up()

    def touch_down(self, x, y):
        self.send("Input.dispatchTouchEvent", type="touchStart",
                  touchPoints=[{"x": x, "y": y, "id": 1}])

    def touch_up(self):
        self.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def key(self, key, code, key_code):
        for kind in ("rawKeyDown", "keyUp"):
            self.send("Input.dispatchKeyEvent", type=kind, key=key, code=code,
                      windowsVirtualKeyCode=key_code, nativeVirtualKeyCode=key_code)
            time.sleep(0.05)


def wait_for(what, probe, timeout=TIMEOUT_S, every=0.02):
    end = time.time() + timeout
    while time.time() < end:
        value = probe()
        if value:
            return value
        time.sleep(every)
    raise Fail(f"timed out waiting for {what}")


class Game:
    """The page's game, through the hooks the browser build exports."""

    def __init__(self, browser):
        self.b = browser

    def dump(self):
        text = self.b.eval("typeof Module != 'undefined' && Module.calledRun && Module._skybird_web_dump"
                           " ? Module.UTF8ToString(Module._skybird_web_dump()) : '{}'")
        return json.loads(text)

    def scene(self):
        return self.dump().get("scene")

    def object(self, path):
        for o in self.dump().get("objects", []):
            if o["path"] == path:
                return o
        return None

    def tap_object(self, path):
        at = self.b.eval(
            "Module.ccall('skybird_web_tap_point', 'string', ['string'], [%s])" % json.dumps(path))
        if not at:
            raise Fail(f"nothing to tap at '{path}'")
        x, y = (float(v) for v in at.split(","))
        rect = self.b.eval("(() => { const r = Module.canvas.getBoundingClientRect();"
                           " return [r.left, r.top, r.width, r.height]; })()")
        self.b.tap(rect[0] + x, rect[1] + y)

    def canvas_point(self, fx, fy):
        r = self.b.eval("(() => { const r = Module.canvas.getBoundingClientRect();"
                        " return [r.left, r.top, r.width, r.height]; })()")
        return r[0] + r[2] * fx, r[1] + r[3] * fy

    def touch_targets(self):
        return json.loads(self.b.eval("Module.UTF8ToString(Module._skybird_web_touch_targets())"))

    def tap_canvas(self, fx, fy, hold_s=0.08):
        self.b.tap(*self.canvas_point(fx, fy), hold_s)

    def menu_coins(self):
        """The balance the menu shows once its coin roll has come to rest."""
        return wait_for("the menu's coins to settle", self._steady_coins, timeout=10, every=0)

    def _steady_coins(self):
        first = self._shown_coins()
        time.sleep(0.7)  # longer than the roll
        second = self._shown_coins()
        return (second,) if first == second else None

    def _shown_coins(self):
        return self.text_number(MENU_COINS_TEXT)

    def text_number(self, path):
        """The number a Text object shows."""
        o = self.object(path)
        if not o:
            raise Fail(f"no object '{path}'")
        m = re.search(r"-?\d+", o["components"]["Text"]["text"])
        if not m:
            raise Fail(f"no number in '{o['components']['Text']['text']}'")
        return int(m.group())


def check_touch_targets(game, where, figures):
    """Every button a player can press on this screen takes a thumb (one partly scrolled out of
    its list's view is scrolled in first)."""
    targets = [t for t in game.touch_targets() if t["reachable"] and not t["clipped"]]
    if not targets:
        raise Fail(f"no buttons to press on {where}")
    small = [f"{t['path']} {t['w']:.1f} x {t['h']:.1f}" for t in targets
             if min(t["w"], t["h"]) < THUMB_CSS - 0.01]
    figures.setdefault("smallest_touch_target_css_px", {})[where] = round(
        min(min(t["w"], t["h"]) for t in targets), 1)
    if small:
        raise Fail(f"buttons under {THUMB_CSS} CSS px on {where} of the phone: " + "; ".join(small))


def check_text_sizes(game, where, figures):
    """Every label shown on this screen is drawn with letters a player reads on the phone."""
    texts = json.loads(game.b.eval("Module.UTF8ToString(Module._skybird_web_text_sizes())"))
    if not texts:
        raise Fail(f"no labels shown on {where}")
    figures.setdefault("smallest_text_css_px", {})[where] = round(min(t["px"] for t in texts), 1)
    small = [f"{t['path']} '{t['text']}' {t['px']:.1f} px" for t in texts
             if t["px"] < TEXT_CSS - 0.01]
    if small:
        raise Fail(f"labels under {TEXT_CSS} CSS px on {where} of the phone: " + "; ".join(small))


def active(game, path):
    return (game.object(path) or {}).get("active")


def dismiss_notice(game):
    """OK on the first start's notice, once it is up; returns when it is gone."""
    wait_for("the first start's notice", lambda: active(game, NOTICE), timeout=10)
    game.tap_object(NOTICE_OK)
    wait_for("the notice to close", lambda: not active(game, NOTICE), timeout=10)


AD = "HouseAd"                      # an interstitial advertisement over whatever is on screen
AD_CLOSE = "HouseAd/Panel/Close"    # shown once its short count-down is over


def ads_requested(game):
    """The play time before which no interstitial is asked for: it moves each time one is."""
    return ((game.object("AdsManager") or {}).get("components", {}).get("AdsManager", {})
            .get("nextAdsTime"))


def menu_ready(game, requested_before):
    """Back on the menu: once 100 s of play have passed since the last advertisement, the menu
    asks for one and it comes over the menu when it has loaded (under a tap meant for the menu).
    Waits for it and closes it, so the taps that follow reach the menu's own buttons."""
    wait_for("the menu", lambda: game.scene() == MENU_SCENE, timeout=30)
    # The menu's first frame has run once its Start has: the request, if any, is made by then.
    frame = game.dump().get("frame", 0)
    wait_for("the menu's first frames", lambda: game.dump().get("frame", 0) > frame + 1,
             timeout=30)
    if ads_requested(game) == requested_before:
        return False
    wait_for("the advertisement the menu asked for", lambda: active(game, AD), timeout=30)
    wait_for("the advertisement's close button", lambda: active(game, AD_CLOSE), timeout=30)
    game.tap_object(AD_CLOSE)
    wait_for("the advertisement to close", lambda: not active(game, AD), timeout=10)
    return True


def audio_state(browser):
    return browser.eval("(Module.SDL2 && Module.SDL2.audioContext) ? Module.SDL2.audioContext.state : ''")


def play_level1(browser, game, out, figures, shots_prefix):
    """From the menu into Level1 by taps on its map entry and PLAY."""
    for path in LEVEL1_FROM_MENU:
        game.tap_object(path)
        time.sleep(0.3)
    wait_for("Level1", lambda: game.scene() == LEVEL_SCENE, timeout=30)
    time.sleep(1.0)
    browser.screenshot(os.path.join(out, f"{shots_prefix}-level1.png"))


def hold_until_points(browser, game):
    """A tap to start, then the finger stays down until the attempt has points."""
    game.tap_canvas(*LEVEL_SHOOT_AREA, hold_s=0.05)
    browser.touch_down(*game.canvas_point(*LEVEL_SHOOT_AREA))
    try:
        wait_for("points in Level1", lambda: game.text_number(LEVEL_POINTS_TEXT) > 0,
                 timeout=TIMEOUT_S, every=0.5)
    finally:
        browser.touch_up()


def site_version(site):
    with open(os.path.join(site, "index.html"), encoding="utf-8") as f:
        m = re.search(r'skybirdLoad\(\{"version": "([0-9a-f]+)"', f.read())
    if not m:
        raise Fail(f"{site}/index.html names no build version")
    return m.group(1)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build", nargs="?", default="build-web")
    ap.add_argument("--out")
    a = ap.parse_args()
    out = a.out or os.path.join(a.build, "chromium-test")
    # Pictures of an earlier run (a failure's among them) would pass for this one's.
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    site = os.path.join(a.build, "site")
    if not os.path.isfile(os.path.join(site, "index.html")):
        print(f"chromium test: FAILED: no site in {site} (tools/web/build.sh makes it)",
              file=sys.stderr)
        return 1
    server = serve.make_server(site)
    port = server.server_port
    threading.Thread(target=server.serve_forever, daemon=True).start()
    servers = [server]

    def stop_server():
        servers[-1].shutdown()
        servers[-1].server_close()

    def start_server(folder):
        servers.append(serve.make_server(folder, port))
        threading.Thread(target=servers[-1].serve_forever, daemon=True).start()

    # A link may set the seed; the import of keys it also asks for must be refused.
    url = f"http://127.0.0.1:{port}/index.html?seed=1&prefs-import=/tmp/keys.json"
    figures = {}
    profile = tempfile.mkdtemp(prefix="skybird-chromium-")
    update_site = tempfile.mkdtemp(prefix="skybird-update-")
    # Sound waits for the player's first gesture, as on a phone.
    browser = Browser(profile, 1280, 720,
                      extra_args=["--autoplay-policy=document-user-activation-required"])
    try:
        browser.open_page()
        browser.send("Page.addScriptToEvaluateOnNewDocument", source=SOUND_PROBE)
        browser.send("Emulation.setDeviceMetricsOverride", **PHONE)
        game = Game(browser)

        # First load: a fresh profile, a phone.
        browser.send("Page.navigate", url=url)
        wait_for("the first frame", lambda: browser.eval("window.skybirdFirstFrameMs || 0"))
        wait_for("the menu", lambda: game.scene() == MENU_SCENE)
        figures["load_to_first_frame_ms"] = round(browser.eval("window.skybirdFirstFrameMs"))
        figures["load_to_menu_ms"] = round(browser.eval("performance.now()"))
        if not any("prefs-import" in line and "cannot set" in line for line in browser.console):
            raise Fail("the address's prefs-import was not refused with a console line")
        if any("imported" in line for line in browser.console):
            raise Fail("the address's prefs-import reached the game")
        backing = browser.eval("[Module.canvas.width, Module.canvas.height]")
        figures["backing_store"] = backing
        if backing[0] > PHONE["width"] * MAX_PIXEL_RATIO + 1:
            raise Fail(f"the canvas draws {backing} pixels at device pixel ratio 3")
        wait_for("the fonts fetched after the rest", lambda: browser.eval(LATE_FILES_IN))
        time.sleep(0.5)
        browser.screenshot(os.path.join(out, "1-menu.png"))
        # No gesture yet: no sound, as a phone would have it.
        wait_for("the game's audio context", lambda: audio_state(browser), timeout=10)
        if audio_state(browser) == "running":
            raise Fail("the sound runs before any gesture: the test cannot tell touch audio")
        # A fresh profile: the notice of what the game sends stands over the menu.
        wait_for("the first start's notice", lambda: active(game, NOTICE), timeout=10)
        browser.screenshot(os.path.join(out, "1a-notice.png"))
        check_touch_targets(game, "the first start's notice", figures)
        check_text_sizes(game, "the first start's notice", figures)
        # A tap, touch only, starts the sound: OK on the notice, which puts it away.
        dismiss_notice(game)
        wait_for("the sound to run after a tap", lambda: audio_state(browser) == "running",
                 timeout=10)
        check_touch_targets(game, "the menu", figures)
        check_text_sizes(game, "the menu", figures)
        coins_before = game.menu_coins()[0]

        # The game plays some sound as the settings open.
        game.tap_object(SETTINGS_BUTTON)
        wait_for("a sound to play", lambda: browser.eval("window.skybirdSoundBlocks") > 0,
                 timeout=10)
        wait_for("the settings window", lambda: active(game, SETTINGS_WINDOW), timeout=10)
        time.sleep(0.5)
        browser.screenshot(os.path.join(out, "1b-settings.png"))
        check_touch_targets(game, "the settings window", figures)
        check_text_sizes(game, "the settings window", figures)
        # The account and privacy window, and the question "DELETE MY DATA" asks (cancelled:
        # the reload below logs in to this account).
        game.tap_object(SETTINGS_PRIVACY)
        wait_for("the privacy window", lambda: active(game, PRIVACY_WINDOW), timeout=10)
        time.sleep(0.3)
        browser.screenshot(os.path.join(out, "1c-privacy.png"))
        check_touch_targets(game, "the privacy window", figures)
        check_text_sizes(game, "the privacy window", figures)
        game.tap_object(PRIVACY_DELETE)
        wait_for("the question before a deletion", lambda: active(game, PRIVACY_QUESTION),
                 timeout=10)
        time.sleep(0.3)
        browser.screenshot(os.path.join(out, "1d-delete-question.png"))
        check_touch_targets(game, "the question before a deletion", figures)
        check_text_sizes(game, "the question before a deletion", figures)
        game.tap_object(PRIVACY_CANCEL)
        wait_for("the question to close", lambda: not active(game, PRIVACY_QUESTION), timeout=10)
        game.tap_object(PRIVACY_CLOSE)
        wait_for("the privacy window to close", lambda: not active(game, PRIVACY_WINDOW),
                 timeout=10)
        game.tap_object(SETTINGS_CLOSE)
        wait_for("the settings window to close", lambda: not active(game, SETTINGS_WINDOW),
                 timeout=10)

        play_level1(browser, game, out, figures, "2")
        check_touch_targets(game, "Level1", figures)
        check_text_sizes(game, "Level1", figures)

        # Hiding the page is going to the background, as on a phone; showing it comes back.
        for hidden in (True, False):
            browser.eval("Object.defineProperty(document, 'hidden', {value: %s, configurable: true});"
                         " document.dispatchEvent(new Event('visibilitychange'))"
                         % ("true" if hidden else "false"))
            time.sleep(0.2)
        time.sleep(0.3)
        log = "\n".join(game.dump().get("log", []))
        for line in ("the game goes to the background", "the game comes back"):
            if line not in log:
                raise Fail(f"the page's visibility did not reach the game ('{line}')")
        # As on a phone, the level waits behind its pause window until the player resumes.
        wait_for("the pause window", lambda: active(game, PAUSE_WINDOW), timeout=10)
        browser.screenshot(os.path.join(out, "2b-paused.png"))
        check_touch_targets(game, "the pause window", figures)
        check_text_sizes(game, "the pause window", figures)
        game.tap_object(PAUSE_RESUME)
        wait_for("the level to resume", lambda: not active(game, PAUSE_WINDOW), timeout=10)

        # Held upright, a phone is asked to turn (a landscape game), and the level pauses
        # behind the hint as it does in the background.
        backgrounds = log.count("the game goes to the background")
        browser.send("Emulation.setDeviceMetricsOverride",
                     **{**PHONE, "width": PHONE["height"], "height": PHONE["width"]})
        time.sleep(0.5)
        turn = browser.eval("getComputedStyle(document.getElementById('turn')).display")
        browser.screenshot(os.path.join(out, "2c-portrait.png"))
        paused = "\n".join(game.dump().get("log", [])).count("the game goes to the background")
        browser.send("Emulation.setDeviceMetricsOverride", **PHONE)
        if turn == "none":
            raise Fail("a phone held upright is not asked to turn")
        if paused <= backgrounds:
            raise Fail("the level ran on behind the turn-your-phone hint")
        returns = log.count("the game comes back")
        wait_for("the game to come back from behind the hint", lambda: "\n".join(
            game.dump().get("log", [])).count("the game comes back") > returns, timeout=10)
        wait_for("the pause window after the turn", lambda: active(game, PAUSE_WINDOW), timeout=10)
        game.tap_object(PAUSE_RESUME)
        wait_for("the level to resume", lambda: not active(game, PAUSE_WINDOW), timeout=10)

        frames0 = game.dump().get("frame", 0)
        t0 = time.time()
        # A held press fires again and again, the way a player climbs (single taps from here
        # come too far apart to keep the bird up: each waits for a dump of the world). Once the
        # attempt has points the finger lifts and the bird falls: the continue offer runs out
        # and the result window banks the points. (Winning Level1 takes about 20 s of game
        # time, several minutes at the frame rate of a software-drawn headless browser on a
        # busy machine.)
        hold_until_points(browser, game)
        wait_for("the result window", lambda: active(game, RESULT_WINDOW), timeout=TIMEOUT_S,
                 every=0.5)
        frames1 = game.dump().get("frame", 0)
        figures["level1_fps"] = round((frames1 - frames0) / (time.time() - t0), 1)
        time.sleep(1.5)
        browser.screenshot(os.path.join(out, "3-result.png"))
        check_touch_targets(game, "the result window", figures)
        check_text_sizes(game, "the result window", figures)
        requested = ads_requested(game)
        game.tap_object(RESULT_HOME)
        menu_ready(game, requested)
        coins_after = game.menu_coins()[0]
        if coins_after <= coins_before:
            raise Fail(f"the level paid no coins ({coins_before} before, {coins_after} after)")
        saves = wait_for("a save in the browser storage",
                         lambda: browser.eval("Module.skybirdSaves || 0"), timeout=10)

        # The settings: the language changes every label at once, reduced motion is switched
        # on, a key shows the focus ring, and both stay for the reload below.
        game.tap_object(SETTINGS_BUTTON)
        wait_for("the settings window", lambda: (game.object(SETTINGS_WINDOW) or {}).get("active"),
                 timeout=10)
        for _ in range(2):
            game.tap_object(SETTINGS_NEXT_LANGUAGE)
            time.sleep(0.3)
        game.tap_object(SETTINGS_REDUCED_MOTION)
        time.sleep(0.3)
        browser.key("ArrowDown", "ArrowDown", 40)
        time.sleep(0.3)
        browser.screenshot(os.path.join(out, "3b-settings.png"))
        if not (game.object(SETTINGS_PLAY_LABEL) or {}).get("components", {}).get(
                "Text", {}).get("text") == SETTINGS_PLAY_WORD:
            raise Fail("the language chosen in the settings did not reach the menu's labels")
        game.tap_object(SETTINGS_CLOSE)
        time.sleep(0.3)

        # The page installs as an app, and keeps the build for offline play.
        wait_for("the service worker", lambda: browser.eval(
            "navigator.serviceWorker.ready.then((r) => !!r.active)", wait=True), timeout=30)
        manifest = browser.send("Page.getAppManifest")
        if manifest.get("errors"):
            raise Fail(f"the web app manifest has errors: {manifest['errors']}")
        errors = browser.send("Page.getInstallabilityErrors").get("installabilityErrors", [])
        figures["installability_errors"] = errors
        if errors:
            raise Fail(f"the page does not install: {errors}")

        # Second load: the same browser profile must show what the first one saved.
        first_load_lines = len(browser.console)
        browser.send("Page.reload", ignoreCache=True)
        time.sleep(0.2)
        wait_for("the menu after a reload",
                 lambda: browser.eval("window.skybirdFirstFrameMs || 0") and game.scene() == MENU_SCENE)
        time.sleep(0.5)
        browser.screenshot(os.path.join(out, "4-menu-reloaded.png"))
        coins_reloaded = game.menu_coins()[0]
        figures.update(coins_before=coins_before, coins_after=coins_after,
                       coins_after_reload=coins_reloaded, saves_to_browser_storage=saves)
        if coins_reloaded != coins_after:
            raise Fail(f"the reload shows {coins_reloaded} coins; the first load saved {coins_after}")
        if active(game, NOTICE):
            raise Fail("the notice dismissed on the first load came back after the reload")
        data = (game.object("Data") or {}).get("components", {}).get("Data", {})
        play = (game.object(SETTINGS_PLAY_LABEL) or {}).get("components", {}).get("Text", {})
        if data.get("language") != "de" or data.get("reducedMotion") != 1 or \
                play.get("text") != SETTINGS_PLAY_WORD:
            raise Fail("the reload lost the settings: language %r, reduced motion %r, PLAY %r"
                       % (data.get("language"), data.get("reducedMotion"), play.get("text")))
        # The device id is kept too, so the reload logs in to the account the first load made.
        second = browser.console[first_load_lines:]
        if "backend: logged in" not in second:
            raise Fail("the reload did not log in to the first load's account: "
                       + "; ".join(l for l in second if "backend" in l or "error" in l))

        # Offline: with the server gone the page starts from the kept build and plays Level1.
        stop_server()
        browser.send("Page.navigate", url=url)
        wait_for("the menu offline", lambda: browser.eval("window.skybirdFirstFrameMs || 0")
                 and game.scene() == MENU_SCENE)
        wait_for("the fonts fetched after the rest, offline", lambda: browser.eval(LATE_FILES_IN))
        time.sleep(0.5)
        browser.screenshot(os.path.join(out, "5-menu-offline.png"))
        play_level1(browser, game, out, figures, "5b-offline")
        hold_until_points(browser, game)

        # A new build on the server replaces the kept one: the next load runs it, the old one
        # is dropped, and it is the new one that starts offline.
        subprocess.run([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                     "package.py"), a.build, update_site,
                        "--note", "a new build for the update test"],
                       check=True, stdout=subprocess.DEVNULL)
        new_version = site_version(update_site)
        if new_version == site_version(site):
            raise Fail("the new build has the version of the old one")
        start_server(update_site)
        browser.send("Page.navigate", url=url)
        wait_for("the menu of the new build", lambda: browser.eval(
            "window.skybirdFirstFrameMs || 0") and game.scene() == MENU_SCENE)
        running = browser.eval("window.skybirdBuild.version")
        if running != new_version:
            raise Fail(f"the page runs build {running}, not the new {new_version}")
        wait_for("the old build to leave the cache", lambda: browser.eval(
            "caches.keys().then((k) => JSON.stringify(k))", wait=True) == json.dumps(
                [f"skybird-{new_version}"]), timeout=30)
        stop_server()
        browser.send("Page.navigate", url=url)
        wait_for("the new build offline", lambda: browser.eval(
            "window.skybirdFirstFrameMs || 0") and game.scene() == MENU_SCENE)
        if browser.eval("window.skybirdBuild.version") != new_version:
            raise Fail("offline, the page started the old build")

        print("chromium test: passed " + json.dumps(figures))
        with open(os.path.join(out, "figures.json"), "w") as f:
            json.dump(figures, f, indent=1)
        return 0
    except Fail as e:
        print(f"chromium test: FAILED: {e}", file=sys.stderr)
        try:
            browser.screenshot(os.path.join(out, "failure.png"))
        except Exception:
            pass
        for line in browser.console[-40:]:
            print("  page: " + line, file=sys.stderr)
        return 1
    finally:
        with open(os.path.join(out, "console.log"), "w") as f:
            f.write("\n".join(browser.console) + "\n")
        browser.close()
        for srv in servers:
            srv.shutdown()
            srv.server_close()
        shutil.rmtree(profile, ignore_errors=True)
        shutil.rmtree(update_site, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
