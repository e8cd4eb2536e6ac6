#!/usr/bin/env python3
"""The browser build in headless Chromium: load, menu, a tap into Level1, play to the result
window with taps, and a second page load that shows the coins the first one saved.

    python3 tools/web/chromium_test.py [BUILD_DIR] [--out DIR]

Serves BUILD_DIR (default build-web) on 127.0.0.1, drives Chromium through the DevTools
protocol on a pipe (no extra packages), writes screenshots and figures into --out (default
BUILD_DIR/chromium-test) and exits 1 on the first check that fails.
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

TIMEOUT_S = 120


class Fail(Exception):
    pass


class Browser:
    """Chromium with the DevTools protocol on file descriptors 3 (to it) and 4 (from it)."""

    def __init__(self, profile_dir, width, height):
        exe = shutil.which("chromium") or shutil.which("chromium-browser")
        if not exe:
            raise Fail("no chromium (apt-get install chromium)")
        to_r, self.to_w = os.pipe()
        self.from_r, from_w = os.pipe()
        args = [exe, "--headless", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--remote-debugging-pipe", f"--user-data-dir={profile_dir}",
                f"--window-size={width},{height}", "--no-first-run", "--no-default-browser-check",
                "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                "--mute-audio", "about:blank"]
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
                self.console.append("exception: " + json.dumps(m["params"])[:500])

    def open_page(self):
        target = self.send("Target.createTarget", session=False, url="about:blank")["targetId"]
        self.session = self.send("Target.attachToTarget", session=False, targetId=target,
                                 flatten=True)["sessionId"]
        self.send("Runtime.enable")
        self.send("Page.enable")
        self.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def eval(self, expr):
        r = self.send("Runtime.evaluate", expression=expr, returnByValue=True)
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
    server = serve.make_server(site if os.path.isdir(site) else a.build)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f"http://127.0.0.1:{server.server_port}/index.html?seed=1"
    figures = {}
    profile = tempfile.mkdtemp(prefix="skybird-chromium-")
    browser = Browser(profile, 1280, 720)
    try:
        browser.open_page()
        game = Game(browser)

        # First load: a fresh profile.
        start = time.time()
        browser.send("Page.navigate", url=url)
        wait_for("the first frame", lambda: browser.eval("window.skybirdFirstFrameMs || 0"))
        wait_for("the menu", lambda: game.scene() == MENU_SCENE)
        figures["load_to_first_frame_ms"] = round(browser.eval("window.skybirdFirstFrameMs"))
        figures["load_to_menu_ms"] = round(browser.eval("performance.now()"))
        time.sleep(0.5)
        browser.screenshot(os.path.join(out, "1-menu.png"))
        coins_before = game.menu_coins()[0]

        for path in LEVEL1_FROM_MENU:
            game.tap_object(path)
            time.sleep(0.3)
        wait_for("Level1", lambda: game.scene() == LEVEL_SCENE, timeout=30)
        time.sleep(1.0)
        browser.screenshot(os.path.join(out, "2-level1.png"))

        # Hiding the page is going to the background, as on a phone; showing it comes back.
        for hidden in (True, False):
            browser.eval("Object.defineProperty(document, 'hidden', {value: %s, configurable: true});"
                         " document.dispatchEvent(new Event('visibilitychange'))"
                         % ("true" if hidden else "false"))
        time.sleep(0.3)
        log = "\n".join(game.dump().get("log", []))
        for line in ("the game goes to the background", "the game comes back"):
            if line not in log:
                raise Fail(f"the page's visibility did not reach the game ('{line}')")
        # As on a phone, the level waits behind its pause window until the player resumes.
        wait_for("the pause window", lambda: (game.object(PAUSE_WINDOW) or {}).get("active"),
                 timeout=10)
        browser.screenshot(os.path.join(out, "2b-paused.png"))
        game.tap_object(PAUSE_RESUME)
        wait_for("the level to resume",
                 lambda: not (game.object(PAUSE_WINDOW) or {}).get("active"), timeout=10)

        frames0 = game.dump().get("frame", 0)
        t0 = time.time()
        # A tap to start, then the finger stays down: a held press fires again and again, the
        # way a player climbs (single taps from here come too far apart to keep the bird up:
        # each waits for a dump of the world). Once the attempt has points the finger lifts and
        # the bird falls: the continue offer runs out and the result window banks the points.
        # (Winning Level1 takes about 20 s of game time, several minutes at the frame rate of
        # a software-drawn headless browser on a busy machine.)
        game.tap_canvas(*LEVEL_SHOOT_AREA, hold_s=0.05)
        browser.touch_down(*game.canvas_point(*LEVEL_SHOOT_AREA))
        try:
            wait_for("points in Level1", lambda: game.text_number(LEVEL_POINTS_TEXT) > 0,
                     timeout=TIMEOUT_S, every=0.5)
        finally:
            browser.touch_up()
        def result_shown():
            o = game.object(RESULT_WINDOW)
            return o is not None and o["active"]
        wait_for("the result window", result_shown, timeout=TIMEOUT_S, every=0.5)
        frames1 = game.dump().get("frame", 0)
        figures["level1_fps"] = round((frames1 - frames0) / (time.time() - t0), 1)
        time.sleep(1.5)
        browser.screenshot(os.path.join(out, "3-result.png"))
        game.tap_object(RESULT_HOME)
        wait_for("the menu again", lambda: game.scene() == MENU_SCENE, timeout=30)
        time.sleep(0.5)
        coins_after = game.menu_coins()[0]
        if coins_after <= coins_before:
            raise Fail(f"the level paid no coins ({coins_before} before, {coins_after} after)")
        saves = wait_for("a save in the browser storage",
                         lambda: browser.eval("Module.skybirdSaves || 0"), timeout=10)

        # Held upright, a phone is asked to turn (a landscape game).
        browser.send("Emulation.setDeviceMetricsOverride", width=390, height=844,
                     deviceScaleFactor=2, mobile=True)
        time.sleep(0.3)
        turn = browser.eval("getComputedStyle(document.getElementById('turn')).display")
        browser.screenshot(os.path.join(out, "5-portrait.png"))
        browser.send("Emulation.clearDeviceMetricsOverride")
        if turn == "none":
            raise Fail("a phone held upright is not asked to turn")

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
        # The device id is kept too, so the reload logs in to the account the first load made.
        second = browser.console[first_load_lines:]
        if "backend: logged in" not in second:
            raise Fail("the reload did not log in to the first load's account: "
                       + "; ".join(l for l in second if "backend" in l or "error" in l))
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
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
