"""The operators' page: off without a token, refused with a wrong one, and after a headless game
has played against the server its plots in Chromium hold what the game sent."""
import os
import shutil
import subprocess
import sys
import tempfile

import common
from common import BOARD, GAME, key, recording

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "web"))
import chromium_test  # noqa: E402

TOKEN = "operators-test-token-0123456789"
PLOTS = ["daily", "levels", "ends", "coins", "ads", "verification"]


class AdminTest(common.StackTest):

    @classmethod
    def setUpClass(cls):
        # The server takes the token from its environment only.
        os.environ["SKYBIRD_ADMIN_TOKEN"] = TOKEN
        try:
            super().setUpClass()
        finally:
            del os.environ["SKYBIRD_ADMIN_TOKEN"]

    def admin(self, token):
        h = {"Authorization": "Bearer " + token} if token is not None else {}
        return self.c.request("GET", "/v1/admin/stats", headers=h)

    def test_only_the_operators_token_opens_the_figures(self):
        status, page, headers = self.c.request("GET", "/v1/admin")
        self.assertEqual(status, 200)
        self.assertIn("text/html", headers["Content-Type"])
        self.assertIn("frame-ancestors 'none'", headers["Content-Security-Policy"])
        for token in (None, "", "operators-test-token-012345678", TOKEN + "0", TOKEN.upper(),
                      "x" * len(TOKEN)):
            status, answer, _ = self.admin(token)
            self.assertEqual((status, answer["error"]), (401, "Unauthorized"), repr(token))
        status, answer, _ = self.admin(TOKEN)
        self.assertEqual(status, 200)
        self.assertEqual(set(answer), {"dailyPlayers", "levels", "attemptEnds", "coins", "ads",
                                       "verification", "rejections", "gameVersions"})
        self.assertNotIn(TOKEN, self.stack.server.log())

    def test_a_played_game_shows_on_the_page(self):
        d = tempfile.mkdtemp(prefix="game-", dir=self.stack.root)
        url = "http://127.0.0.1:%d" % self.stack.server.port
        subprocess.run([GAME, "--headless", "--scene", "Level1", "--seed", "3", "--bot",
                        "--backend", url, "--data-dir", os.path.join(d, "data"),
                        "--log", os.path.join(d, "log.txt")], check=True, timeout=240)
        # A forged claim from another player, for the verification plot's rejections.
        forger = self.login("dev-admin-forger")
        rec = recording("Level1", 3)
        rec["claimedHeightKm"] += 50
        status, answer, _ = self.submit(forger["token"], rec["claimedHeightKm"], rec, key("forge"))
        self.assertEqual(answer["status"], "rejected", answer)

        status, figures, _ = self.admin(TOKEN)
        self.assertEqual(status, 200)
        starts = {r["level"]: r["starts"] for r in figures["levels"]}
        self.assertGreaterEqual(starts.get(1, 0), 1, figures["levels"])
        self.assertTrue(figures["attemptEnds"], "the bot's attempt ended")
        self.assertGreater(sum(r["earned"] for r in figures["coins"]), 0, figures["coins"])
        self.assertEqual(sum(r["rejected"] for r in figures["verification"]), 1)
        self.assertTrue(all(v["gameVersion"] for v in figures["gameVersions"]))

        profile = tempfile.mkdtemp(prefix="chromium-", dir=self.stack.root)
        browser = chromium_test.Browser(profile, 1280, 1000)
        try:
            browser.open_page()
            browser.send("Page.navigate", url=url + "/v1/admin#token=" + TOKEN)
            chromium_test.wait_for("the figures", lambda: browser.eval(
                "document.body && document.body.dataset.loaded === '1'"))
            points = browser.eval("JSON.stringify(Object.fromEntries([...document.querySelectorAll"
                                  "('.plot')].map(e => [e.id, +(e.dataset.points || 0)])))")
            canvases = browser.eval("document.querySelectorAll('.plot canvas').length")
            left = browser.eval("location.href")
            shot = os.environ.get("SKYBIRD_ADMIN_SCREENSHOT")
            if shot:
                browser.screenshot(shot)
        finally:
            browser.close()
            shutil.rmtree(profile, ignore_errors=True)
        points = __import__("json").loads(points)
        # The ads plot stays empty: the bot watches no advertisement.
        for plot in PLOTS:
            if plot != "ads":
                self.assertGreater(points[plot], 0, (plot, points))
        self.assertEqual(canvases, len(PLOTS))
        self.assertNotIn(TOKEN, left, "the token is wiped from the address")
        log = self.stack.server.log()
        self.assertNotIn("127.0.0.1", log.replace("serving on 127.0.0.1", ""),
                         "no address in the server's log")


class AdminOffTest(common.StackTest):

    def test_no_token_means_no_page(self):
        self.assertNotIn("SKYBIRD_ADMIN_TOKEN", os.environ)
        for path in ("/v1/admin", "/v1/admin/stats"):
            status, answer, _ = self.c.request("GET", path,
                                               headers={"Authorization": "Bearer "})
            self.assertEqual((status, answer["error"]), (404, "NotFound"), path)


if __name__ == "__main__":
    common.main()
