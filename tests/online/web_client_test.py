#!/usr/bin/env python3
"""The browser build's HTTP client (emscripten_fetch) against the real skybird-server: the page
and the API served from one address (as the proxy in front of a real deployment does), headless
Chromium opens the game with ?backend=, and the server must see the login with the board name
and the fresh profile's coins; a player's attempt at Level1 (taps on the map, a held press) sets
a height record whose recording the server replays on the game's Node build and accepts; the
menu's leaderboard window reads the server's board back, with that height on it.

    python3 tests/online/web_client_test.py [BUILD_DIR]   (default build-web)

Needs the browser build with its Node build (tools/web/build.sh), node, PostgreSQL, Redis and
skybird-server (SKYBIRD_SERVER_BIN); exits 77 when one is missing, 1 on the first check that
fails.
"""
import http.client
import http.server
import json
import os
import shutil
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "server"))
sys.path.insert(0, os.path.join(ROOT, "tools", "web"))
try:
    import harness  # noqa: E402
except ImportError:
    print("SKIPPED: the server tests' harness (tests/server/harness.py) is not here")
    sys.exit(77)
import chromium_test  # noqa: E402
import serve  # noqa: E402

SERVER = os.environ.get("SKYBIRD_SERVER_BIN", os.path.join(ROOT, "build", "server", "skybird-server"))


def page_and_api(folder, api_port):
    """The build folder's files, and /v1/ passed on to the server at API_PORT."""

    class Handler(serve.Handler):
        def _api(self):
            length = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(length) if length else None
            headers = {k: v for k, v in self.headers.items()
                       if k.lower() in ("authorization", "content-type", "accept")}
            conn = http.client.HTTPConnection("127.0.0.1", api_port, timeout=30)
            try:
                conn.request(self.command, self.path, body=body, headers=headers)
                answer = conn.getresponse()
                data = answer.read()
                self.send_response(answer.status)
                for k, v in answer.getheaders():
                    if k.lower() in ("content-type", "retry-after"):
                        self.send_header(k, v)
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)
            finally:
                conn.close()

        def do_GET(self):
            if self.path.startswith("/v1/"):
                return self._api()
            return super().do_GET()

        def do_POST(self):
            if self.path.startswith("/v1/"):
                return self._api()
            self.send_error(405)

    import functools
    return http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                           functools.partial(Handler, directory=folder))


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build-web"
    site = os.path.join(build, "site")  # the page as tools/web/build.sh lays it out
    node_game = os.path.abspath(os.path.join(build, "skybird-verify.js"))
    missing = harness.missing_servers()
    if missing or not os.access(SERVER, os.X_OK) or not os.path.exists(
            os.path.join(site, "index.html")) or not shutil.which("chromium") or not shutil.which(
            "node") or not os.path.exists(node_game):
        print("SKIPPED: needs PostgreSQL, Redis, %s, chromium, node, %s/index.html and %s"
              % (SERVER, site, node_game))
        return 77
    out = os.path.join(build, "online-test")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    # The page's recordings replay on the browser build itself, under Node.
    stack = harness.Stack(SERVER, ["--web-verifier", "%s %s" % (shutil.which("node"), node_game)])
    web = page_and_api(site, stack.server.port)
    threading.Thread(target=web.serve_forever, daemon=True).start()
    here = "http://127.0.0.1:%d" % web.server_port
    profile = tempfile.mkdtemp(prefix="skybird-chromium-online-")
    browser = chromium_test.Browser(profile, 1280, 720)
    try:
        browser.open_page()
        browser.send("Emulation.setDeviceMetricsOverride", **chromium_test.PHONE)
        game = chromium_test.Game(browser)
        browser.send("Page.navigate", url=here + "/index.html?seed=1&backend=/")
        chromium_test.wait_for("the first frame",
                               lambda: browser.eval("window.skybirdFirstFrameMs || 0"))
        chromium_test.wait_for("the menu", lambda: game.scene() == "Menu")
        chromium_test.dismiss_notice(game)

        def logged_in():
            return stack.pg.sql("SELECT id, name FROM players")
        players = chromium_test.wait_for("the page's login", logged_in, timeout=60, every=0.2)
        if len(players) != 1 or not players[0][1]:
            raise chromium_test.Fail("one player with a board name was expected: %r" % players)
        player = int(players[0][0])

        def coins():
            return stack.pg.sql("SELECT value FROM stat_events WHERE player_id = %d AND "
                                "name = 'Coins'" % player)
        got = chromium_test.wait_for("the starting coins", coins, timeout=60, every=0.2)
        if got != [["10"]]:
            raise chromium_test.Fail("the starting coins arrived as %r" % got)
        # The menu glides in after it opens; a tap before it rests can miss the button.
        time.sleep(1.5)
        # A player's attempt: the first height of a fresh profile is a record, sent with its
        # recording, which the server replays on the Node build.
        chromium_test.play_level1(browser, game, out, {}, "online")
        chromium_test.hold_until_points(browser, game)
        chromium_test.wait_for("the result window", lambda: chromium_test.active(
            game, chromium_test.RESULT_WINDOW), timeout=chromium_test.TIMEOUT_S, every=0.5)

        def verdict():
            rows = stack.pg.sql("SELECT status, score, coalesce(reason, ''), "
                                "recording::json->>'platform' FROM submissions WHERE player_id = %d"
                                % player)
            return rows if rows and rows[-1][0] != "pending" else None
        submitted = chromium_test.wait_for("the record's verdict", verdict, timeout=120, every=0.5)
        status, height, reason, platform = submitted[-1]
        if (status, platform) != ("accepted", "web") or int(height) <= 0:
            raise chromium_test.Fail("the page's record came back %s (%s km, %s, recorded on %s)"
                                     % (status, height, reason, platform))
        requested = chromium_test.ads_requested(game)
        game.tap_object(chromium_test.RESULT_HOME)
        chromium_test.menu_ready(game, requested)
        game.tap_object("Canvas/LeaderboardButton")
        chromium_test.wait_for("the leaderboard window",
                               lambda: chromium_test.active(game, "Canvas/Leaderboard"),
                               timeout=10)

        def board_read():
            o = game.object("Canvas/Leaderboard")
            return o and o["components"]["LeaderboardWindow"]["source"]
        source = chromium_test.wait_for("the board", board_read, timeout=30, every=0.2)
        if source != "service":
            raise chromium_test.Fail("the board came from '%s', not the server" % source)
        top = stack.client().request("GET", "/v1/leaderboards/leaderboard_height_record/top")[1]
        if [(int(e["playerId"]), e["score"]) for e in top["entries"]] != [(player, int(height))]:
            raise chromium_test.Fail("the board holds %r, not the page's %s km" % (top, height))
        time.sleep(0.5)
        browser.screenshot(os.path.join(out, "leaderboard.png"))
        log = "\n".join(game.dump().get("log", []))
        if "logged in" not in log:
            raise chromium_test.Fail("the game's log has no login")
        print("web client test: passed (player %d, a %s km record replayed and accepted, board "
              "from the server)" % (player, height))
        return 0
    except chromium_test.Fail as e:
        print("web client test: FAILED: %s" % e, file=sys.stderr)
        try:
            d = chromium_test.Game(browser).dump()
            print("\n".join(d.get("log", [])[-15:]), file=sys.stderr)
            for o in d.get("objects", []):
                if o["path"] == "Canvas/Leaderboard":
                    print("window: %r" % o, file=sys.stderr)
        except Exception:
            pass
        try:
            browser.screenshot(os.path.join(out, "failure.png"))
        except Exception:
            pass
        return 1
    finally:
        browser.close()
        web.shutdown()
        stack.close()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
