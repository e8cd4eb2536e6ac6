"""A profile moved between two headless games by a one-time code, against the real server
(PostgreSQL and Redis in a temporary folder): A plays Level1 with the bot, saves to its account
and shows a code; B, fresh, enters it, agrees, ends with A's progress, and its next statistic
lands on A's account. A wrong code changes nothing, and B killed at each step of its transfer
keeps a whole profile, its own or A's, and finishes (or drops) the transfer at its next start."""
import json
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import unittest
import warnings

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "server"))
try:
    import harness  # noqa: E402  (the server tests' PostgreSQL, Redis and server in a folder)
except ImportError:
    print("SKIPPED: the server tests' harness (tests/server/harness.py) is not here")
    sys.exit(77)

GAME = os.environ.get("SKYBIRD_GAME_BIN", os.path.join(ROOT, "build", "skybird"))
SERVER = os.environ.get("SKYBIRD_SERVER_BIN", os.path.join(ROOT, "build", "server", "skybird-server"))
EXTRA = os.environ.get("SKYBIRD_SERVER_TEST_FLAGS", "").split()
# What stays on each device, and what counts the device's own starts.
LOCAL_KEYS = {"Fullscreen", "Entries"}


def call(frame, operation, *args):
    step = {"frame": frame, "do": "call", "object": "ProfileTransfer",
            "component": "ProfileTransfer", "operation": operation}
    if args:
        step["args"] = list(args)
    return step


class Device:
    """One game's data folder, run headless against the server."""

    def __init__(self, root, name, url):
        self.dir = os.path.join(root, name)
        os.makedirs(self.dir)
        self.data = os.path.join(self.dir, "data")
        self.log = os.path.join(self.dir, "game.log")
        self.url = url
        self.runs = 0

    def run(self, *flags, steps=None, frames=60, env=None, expect=0):
        self.runs += 1
        cmd = [GAME, "--headless", "--data-dir", self.data, "--backend", self.url, "--log",
               self.log]
        if steps is not None:
            path = os.path.join(self.dir, "script%d.json" % self.runs)
            with open(path, "w") as f:
                json.dump(steps, f)
            cmd += ["--script", path, "--frames", str(frames)]
        cmd += list(flags)
        proc = subprocess.run(cmd, env=dict(os.environ, **(env or {})), timeout=240,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        assert proc.returncode == expect, (proc.returncode, self.game_log()[-3000:])

    def transfer(self, steps, frames=60, **kw):
        """Runs STEPS and reads ProfileTransfer's state from a dump at the last frame."""
        dump = os.path.join(self.dir, "dump%d.json" % (self.runs + 1))
        self.run(steps=steps + [{"frame": frames - 1, "do": "dump", "file": dump}],
                 frames=frames, **kw)
        with open(dump) as f:
            objects = {o["path"]: o for o in json.load(f)["objects"]}
        return objects["ProfileTransfer"]["components"]["ProfileTransfer"]

    def prefs(self):
        out = subprocess.run([GAME, "--prefs-dump", "--data-dir", self.data], check=True,
                             capture_output=True, text=True).stdout
        return json.loads(out)

    def progress(self):
        return {k: v for k, v in self.prefs().items() if k not in LOCAL_KEYS}

    def store(self, sql):
        db = sqlite3.connect("file:%s?mode=ro" % os.path.join(self.data, "prefs.sqlite"),
                             uri=True)
        try:
            return db.execute(sql).fetchone()[0]
        finally:
            db.close()

    def pending(self):
        """Whether the store notes a transfer agreed on and not yet made."""
        return self.store("SELECT count(*) FROM sqlite_master WHERE name = "
                          "'pending_replacement'") == 1

    def device_id(self):
        with open(os.path.join(self.data, "device_id")) as f:
            return f.read().strip()

    def game_log(self):
        if not os.path.exists(self.log):
            return ""
        with open(self.log) as f:
            return f.read()


class TransferTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.stack = harness.Stack(SERVER, ["--verify-wait-ms", "60000"] + EXTRA)
        cls.root = tempfile.mkdtemp(prefix="skybird-transfer-test-")
        cls.url = "http://127.0.0.1:%d" % cls.stack.server.port
        # A: a bot's attempt at Level1 gives it stars and coins beyond a fresh profile's.
        cls.a = Device(cls.root, "a", cls.url)
        cls.a.run("--scene", "Level1", "--bot", "--seed", "97")

    @classmethod
    def tearDownClass(cls):
        cls.stack.close()
        if os.environ.get("SKYBIRD_KEEP_TEST_DIR"):
            print("transfer test: kept", cls.root)
        else:
            shutil.rmtree(cls.root, ignore_errors=True)

    def account(self, device):
        return self.stack.client().login(device.device_id(), create=False)

    def new_code(self):
        got = self.a.transfer([call(2, "SaveToAccount")], frames=30)
        self.assertEqual(got["state"], "code", self.a.game_log()[-2000:])
        self.assertRegex(got["code"], r"^[0-9]{8}$")
        self.assertTrue(540 <= got["secondsLeft"] <= 600, got)
        return got["code"]

    def server_state(self):
        return self.stack.pg.sql(
            "SELECT (SELECT count(*) FROM linked_devices), (SELECT string_agg(version::text, ',' "
            "ORDER BY player_id) FROM profiles), (SELECT count(*) FROM profile_codes WHERE "
            "used_at IS NOT NULL)")[0]

    def test_a_profile_moves_by_code_and_the_next_statistic_lands_on_its_account(self):
        a_progress = self.a.progress()
        self.assertGreater(a_progress["Coins"], 10, "the bot earned coins")
        self.assertIn('"starsCount":', a_progress["LevelsData"])
        code = self.new_code()
        b = Device(self.root, "b", self.url)
        b.run(frames=5, steps=[])
        b_before = b.progress()
        self.assertNotEqual(b_before, a_progress)

        asked = b.transfer([call(2, "EnterCode", code[:4] + " " + code[4:])], frames=30)
        self.assertEqual(asked["state"], "confirm", b.game_log()[-2000:])
        self.assertEqual((asked["localCoins"], asked["offerCoins"]), (10, a_progress["Coins"]))
        self.assertGreater(asked["offerStars"], asked["localStars"])
        self.assertEqual(asked["localBirds"], 1)
        self.assertEqual(b.progress(), b_before, "nothing changes before the player agrees")

        done = b.transfer([call(2, "EnterCode", code), call(20, "Confirm")], frames=50)
        self.assertEqual(done["state"], "done", b.game_log()[-2000:])
        self.assertEqual(b.progress(), a_progress)
        self.assertFalse(b.pending())
        self.assertEqual(self.account(b)["playerId"], self.account(self.a)["playerId"])
        # B's next statistic lands on A's account.
        b.run(frames=10, steps=[{"frame": 2, "do": "call", "object": "BackendManager",
                                 "component": "BackendManager", "operation": "SetStat",
                                 "args": ["PlayLevel", 4242]}])
        self.assertEqual(self.stack.pg.sql("SELECT player_id FROM stat_events WHERE name = "
                                           "'PlayLevel' AND value = 4242"),
                         [[self.account(self.a)["playerId"]]])
        self.assertNotIn(code, b.game_log() + self.a.game_log())

    def test_a_wrong_code_changes_nothing(self):
        code = self.new_code()
        c = Device(self.root, "c", self.url)
        c.run(frames=5, steps=[])
        before, server = c.progress(), self.server_state()
        wrong = "%08d" % ((int(code) + 1) % 10 ** 8)
        for entered, failure in ((wrong, "wrong-code"), ("1234", "wrong-code")):
            with self.subTest(entered=entered):
                got = c.transfer([call(2, "EnterCode", entered), call(20, "Confirm")], frames=30)
                self.assertEqual((got["state"], got["failure"]), ("failed", failure))
                self.assertEqual(c.progress(), before)
                self.assertEqual(self.server_state(), server)
                self.assertFalse(c.pending())
        self.assertNotEqual(self.account(c)["playerId"], self.account(self.a)["playerId"])

    def test_a_kill_at_each_step_leaves_a_whole_profile_and_the_next_start_settles_it(self):
        a_progress = self.a.progress()
        a_id = self.account(self.a)["playerId"]
        for point, moved in (("staged", False), ("linked", True), ("replaced", True)):
            with self.subTest(point):
                code = self.new_code()
                versions = self.server_state()[1]
                b = Device(self.root, "kill-" + point, self.url)
                b.run(frames=5, steps=[])
                before = b.progress()
                b.run(steps=[call(2, "EnterCode", code), call(20, "Confirm")], frames=50,
                      env={"SKYBIRD_TRANSFER_KILL_AT": point}, expect=-signal.SIGKILL)
                self.assertIn('killed at "%s"' % point, b.game_log())
                after_kill = b.progress()
                self.assertIn(after_kill, (before, a_progress), "a whole profile, one or other")
                self.assertEqual(b.store("PRAGMA integrity_check"), "ok")
                self.assertEqual(after_kill == a_progress, point == "replaced")
                self.assertEqual(b.pending(), point != "replaced")
                # The next start finishes the transfer the server made, or drops the one it
                # never saw; A's saved profile is as it was.
                b.run(frames=40, steps=[])
                self.assertFalse(b.pending())
                self.assertEqual(b.progress(), a_progress if moved else before)
                self.assertEqual(self.account(b)["playerId"] == a_id, moved)
                self.assertEqual(self.server_state()[1], versions)


if __name__ == "__main__":
    if harness.missing_servers() or not os.access(SERVER, os.X_OK) or not os.access(GAME, os.X_OK):
        print("SKIPPED: needs PostgreSQL 15, Redis, %s and %s" % (SERVER, GAME))
        sys.exit(harness.SKIP)
    warnings.simplefilter("ignore", ResourceWarning)
    unittest.main(verbosity=2, warnings="ignore")
