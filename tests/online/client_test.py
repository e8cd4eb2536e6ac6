"""The game's HTTP client against the real skybird-server (PostgreSQL and Redis in a temporary
folder): a game that logs in and sends what it made, a server that is down while the game is
played and comes back (everything kept, sent later, nothing counted twice), a game killed
before the server's answer reached it, one headless game whose bot's height record is
replayed by the server and shows on the board, and "delete my data" (online, while the server
is down, and killed before its answer) leaving nothing of the player on the server."""
import json
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time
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
BOARD = "/v1/leaderboards/leaderboard_height_record"


def window_env():
    """A real-time window run with no display: SDL's offscreen video, the dummy sound."""
    env = dict(os.environ)
    env.update(SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    return env


class FixedPortServer(harness.Server):
    """The harness's server on a port chosen here, so a stopped one comes back where the
    game's address points."""

    def __init__(self, root, binary, pg, redis, port, extra=()):
        self.port_file = os.path.join(root, "server.port")
        if os.path.exists(self.port_file):
            os.remove(self.port_file)
        self.log_path = os.path.join(root, "server.log")
        self.proc = subprocess.Popen(
            [binary, "--listen", "127.0.0.1:%d" % port, "--database-url", pg.url, "--redis",
             redis.address, "--port-file", self.port_file, "--drain-seconds", "0",
             "--verify-dir", os.path.join(root, "verify"), "--verifier", GAME, "--content",
             os.path.join(ROOT, "content"), "--verify-wait-ms", "60000"] + list(extra),
            stdout=open(self.log_path, "a"), stderr=subprocess.STDOUT)
        harness.wait_until(lambda: os.path.exists(self.port_file) or self.proc.poll() is not None,
                           60, "the server")
        if self.proc.poll() is not None:
            raise RuntimeError("the server exited: " + self.log()[-2000:])
        self.port = port


def outbox(data):
    """The kinds of the requests the game keeps for the server, oldest first."""
    path = os.path.join(data, "online.sqlite")
    if not os.path.exists(path):
        return []
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True, timeout=5)
    try:
        return [r[0] for r in db.execute("SELECT kind FROM outbox ORDER BY id")]
    except sqlite3.OperationalError:
        return []
    finally:
        db.close()


def wait_for(check, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if check():
            return
        time.sleep(0.1)
    raise AssertionError("timed out waiting for " + what)


def script(path, steps):
    with open(path, "w") as f:
        json.dump(steps, f)
    return path


def stat(time_s, name, value):
    return {"time": time_s, "do": "call", "object": "BackendManager",
            "component": "BackendManager", "operation": "SetStat", "args": [name, value]}


# What the server keeps of a player, by table (the players table is keyed by id).
PLAYER_TABLES = ["sessions", "stat_events", "stat_latest", "achievements", "idempotency_keys",
                 "submissions", "best_scores", "profiles", "profile_codes", "linked_devices"]
PRIVACY = "Canvas/Settings/Privacy"


def delete_my_data(time_s):
    """The steps of a player who opens the privacy window and confirms "DELETE MY DATA"."""
    def call(t, obj, component, op):
        return {"time": t, "do": "call", "object": obj, "component": component, "operation": op}
    return [call(time_s, "Canvas/Settings", "SettingsWindow", "Open"),
            call(time_s, PRIVACY, "PrivacyWindow", "Open"),
            call(time_s + 0.1, PRIVACY, "PrivacyWindow", "OnDeleteData"),
            call(time_s + 0.2, PRIVACY, "PrivacyWindow", "OnConfirmDelete")]


def unlock(time_s, which):
    return {"time": time_s, "do": "call", "object": "GameServices", "component": "GameServices",
            "operation": "Submit%sAchivement" % which}


class ClientTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="skybird-client-test-")
        cls.pg = harness.Postgres(cls.root)
        cls.redis = harness.Redis(cls.root)
        cls.port = harness.free_port()
        cls.server = FixedPortServer(cls.root, SERVER, cls.pg, cls.redis, cls.port, EXTRA)

    @classmethod
    def tearDownClass(cls):
        for part in (cls.server, cls.redis, cls.pg):
            try:
                part.stop()
            except Exception as e:  # keep stopping the others
                print("client test: stopping %s: %s" % (type(part).__name__, e))
        if os.environ.get("SKYBIRD_KEEP_TEST_DIR"):
            print("client test: kept", cls.root)
        else:
            shutil.rmtree(cls.root, ignore_errors=True)

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="game-", dir=self.root)
        self.data = os.path.join(self.dir, "data")
        self.log = os.path.join(self.dir, "game.log")
        self.url = "http://127.0.0.1:%d" % self.port

    def ensure_server(self):
        if self.server.proc.poll() is not None:
            type(self).server = FixedPortServer(self.root, SERVER, self.pg, self.redis, self.port,
                                                EXTRA)

    def game(self, *flags, window=False, wait=True):
        cmd = [GAME, "--data-dir", self.data, "--backend", self.url, "--log", self.log]
        if not window:
            cmd.append("--headless")
        cmd += list(flags)
        proc = subprocess.Popen(cmd, env=window_env(), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        if wait:
            self.assertEqual(proc.wait(timeout=240), 0, self.game_log())
        return proc

    def game_log(self):
        if not os.path.exists(self.log):
            return ""
        with open(self.log) as f:
            return f.read()

    def player(self):
        """The game's account, found by the device id of its data folder."""
        with open(os.path.join(self.data, "device_id")) as f:
            device = f.read().strip()
        return harness.Client(self.port).login(device, create=False)

    def stats(self, player_id, name):
        return [int(r[0]) for r in self.pg.sql(
            "SELECT value FROM stat_events WHERE player_id = %d AND name = '%s' ORDER BY id"
            % (int(player_id), name))]

    def no_secret_in_log(self, token):
        log = self.game_log()
        self.assertNotIn(token, log)
        self.assertIsNone(re.search(r"\b[0-9a-f]{64}\b", log), "no token-like text in the log")

    def test_a_game_logs_in_under_its_board_name_and_sends_what_it_made(self):
        self.ensure_server()
        steps = [stat(0.5, "PlayLevel", 7), unlock(0.5, "Cap"), unlock(0.6, "Cap")]
        self.game("--seconds", "2", "--script", script(os.path.join(self.dir, "s.json"), steps))
        self.assertEqual(outbox(self.data), [], "everything reached the server")
        me = self.player()
        name = subprocess.run([GAME, "--prefs-dump", "--data-dir", self.data], check=True,
                              capture_output=True, text=True).stdout
        board_name = json.loads(name)["UserName"]
        self.assertEqual(self.pg.sql("SELECT name FROM players WHERE id = %d" % int(me["playerId"])),
                         [[board_name]])
        self.assertEqual(self.stats(me["playerId"], "PlayLevel"), [7])
        self.assertEqual(self.stats(me["playerId"], "Coins"), [10], "the fresh profile's coins")
        status, got, _ = harness.Client(self.port).request("GET", "/v1/achievements",
                                                           token=me["token"])
        self.assertEqual(status, 200)
        unlocked = {a["id"]: a["unlocked"] for a in got["achievements"]}
        self.assertEqual(unlocked, {"achievement_sunglasses": False, "achievement_bubble": False,
                                    "achievement_cap": True})
        self.no_secret_in_log(me["token"])

    def test_the_server_down_while_playing_loses_nothing_and_counts_nothing_twice(self):
        self.ensure_server()
        self.server.stop()
        # A window run keeps real time: the login retries and the outbox's own retries run while
        # the server is away and comes back, twice.
        steps = [stat(0.5, "PlayLevel", 3), unlock(0.5, "Bubble"), stat(16, "PlayLevel", 9)]
        proc = self.game("--seconds", "26", "--script",
                         script(os.path.join(self.dir, "s.json"), steps), window=True, wait=False)
        try:
            wait_for(lambda: len(outbox(self.data)) >= 3, 30, "three writes kept while down")
            self.assertIn("kept for later", self.game_log())
            self.ensure_server()
            wait_for(lambda: outbox(self.data) == [], 30, "the kept writes to be sent")
            # Down again while logged in; the update of second 16 waits for it to come back.
            self.server.stop()
            wait_for(lambda: outbox(self.data) == ["statistics"], 30, "the later update kept")
            time.sleep(1.5)
            self.ensure_server()
            wait_for(lambda: outbox(self.data) == [], 30, "the later update sent")
        finally:
            self.assertEqual(proc.wait(timeout=60), 0, self.game_log())
        me = self.player()
        self.assertEqual(self.stats(me["playerId"], "PlayLevel"), [3, 9])
        self.assertEqual(self.stats(me["playerId"], "Coins"), [10])
        got = harness.Client(self.port).request("GET", "/v1/achievements", token=me["token"])[1]
        self.assertTrue(got["achievements"][1]["unlocked"])
        self.assertGreaterEqual(self.game_log().count("the server cannot be reached"), 2)

    def test_a_game_killed_before_the_answer_sends_again_and_the_server_applies_once(self):
        self.ensure_server()
        self.server.stop()
        steps = [stat(0.1, "PlayLevel", 4), unlock(0.1, "Sunglasses")]
        self.game("--seconds", "1", "--script", script(os.path.join(self.dir, "s.json"), steps))
        kept = outbox(self.data)
        self.assertEqual(sorted(kept), ["statistics", "statistics", "unlock"])
        # The outbox as a game killed after sending but before reading the answer left it.
        db = os.path.join(self.data, "online.sqlite")
        with open(db, "rb") as f:
            before = f.read()
        self.ensure_server()
        self.game("--frames", "5")
        self.assertEqual(outbox(self.data), [])
        for name in os.listdir(self.data):
            if name.startswith("online.sqlite"):
                os.remove(os.path.join(self.data, name))
        with open(db, "wb") as f:
            f.write(before)
        self.assertEqual(len(outbox(self.data)), 3)
        self.game("--frames", "5")
        self.assertEqual(outbox(self.data), [], "the repeats were answered as duplicates")
        me = self.player()
        self.assertEqual(self.stats(me["playerId"], "PlayLevel"), [4])
        self.assertEqual(self.stats(me["playerId"], "Coins"), [10])

    def test_an_expired_session_logs_in_again_and_sends_what_waited(self):
        self.ensure_server()
        self.server.stop()
        type(self).server = FixedPortServer(self.root, SERVER, self.pg, self.redis, self.port,
                                            EXTRA + ["--session-seconds", "2"])
        try:
            steps = [stat(5, "PlayLevel", 12)]
            self.game("--seconds", "8", "--script",
                      script(os.path.join(self.dir, "s.json"), steps), window=True)
        finally:
            self.server.stop()
        self.ensure_server()
        self.assertEqual(outbox(self.data), [])
        me = self.player()
        self.assertEqual(self.stats(me["playerId"], "PlayLevel"), [12])
        logins = self.pg.sql("SELECT count(*) FROM sessions WHERE player_id = %d"
                             % int(me["playerId"]))
        self.assertGreaterEqual(int(logins[0][0]), 3, "start, again after expiry, this check")

    def kept_of(self, player_id):
        """How many rows the server keeps of PLAYER_ID, by table, and on the board."""
        counts = {t: int(self.pg.sql("SELECT count(*) FROM %s WHERE player_id = %d"
                                     % (t, int(player_id)))[0][0]) for t in PLAYER_TABLES}
        counts["players"] = int(self.pg.sql("SELECT count(*) FROM players WHERE id = %d"
                                            % int(player_id))[0][0])
        top = harness.Client(self.port).request("GET", BOARD + "/top?count=100")[1]["entries"]
        counts["board"] = len([e for e in top if e["playerId"] == player_id])
        return counts

    def deletion_shown(self, dump):
        with open(dump) as f:
            objects = {o["path"]: o for o in json.load(f)["objects"]}
        return objects[PRIVACY]["components"]["PrivacyWindow"]["deletion"]

    def played_online(self):
        """A game that made an account with statistics, an unlock and a verified height on the
        board; returns its player id."""
        self.ensure_server()
        steps = [stat(0.5, "PlayLevel", 7), unlock(0.5, "Cap")]
        self.game("--scene", "Level1", "--bot", "--seed", "97", "--script",
                  script(os.path.join(self.dir, "play.json"), steps))
        me = self.player()
        wait_for(lambda: self.kept_of(me["playerId"])["board"] == 1, 60, "the height on the board")
        kept = self.kept_of(me["playerId"])
        self.assertTrue(all(kept[t] for t in ("stat_events", "achievements", "best_scores")), kept)
        return me["playerId"]

    def assert_nothing_kept_of(self, gone):
        self.assertEqual(set(self.kept_of(gone).values()), {0}, self.kept_of(gone))
        self.assertNotIn("delete", outbox(self.data))

    def test_delete_my_data_leaves_nothing_of_the_player_on_the_server(self):
        gone = self.played_online()
        dump = os.path.join(self.dir, "dump.json")
        steps = delete_my_data(0.5) + [{"time": 2.0, "do": "dump", "file": dump}]
        self.game("--seconds", "2.1", "--script", script(os.path.join(self.dir, "d.json"), steps))
        self.assertEqual(self.deletion_shown(dump), "done")
        self.assert_nothing_kept_of(gone)
        self.assertEqual(outbox(self.data), [])
        fresh = self.player()["playerId"]
        self.assertNotEqual(fresh, gone, "the game logged in again under a fresh account")
        self.assertIn("the account and everything the server kept of it are deleted",
                      self.game_log())

    def test_delete_my_data_while_the_server_is_down_finishes_when_it_is_back(self):
        gone = self.played_online()
        self.server.stop()
        dump = os.path.join(self.dir, "dump.json")
        # Made before the deletion: never sent. Made after it: the fresh account's.
        steps = [stat(0.3, "PlayLevel", 8), unlock(0.3, "Bubble")] + delete_my_data(0.5) + [
            stat(1.0, "PlayLevel", 5), {"time": 1.5, "do": "dump", "file": dump}]
        self.game("--seconds", "1.6", "--script", script(os.path.join(self.dir, "d.json"), steps))
        self.assertEqual(self.deletion_shown(dump), "waiting")
        self.assertEqual(outbox(self.data), ["delete", "statistics"])
        self.ensure_server()
        self.game("--frames", "5")
        self.assert_nothing_kept_of(gone)
        self.assertEqual(outbox(self.data), [])
        fresh = self.player()["playerId"]
        self.assertNotEqual(fresh, gone)
        self.assertEqual(self.stats(fresh, "PlayLevel"), [5])
        self.assertEqual(self.kept_of(fresh)["achievements"], 0, "the unlock made before went too")

    def test_a_game_killed_between_the_deletion_and_its_answer_deletes_once(self):
        gone = self.played_online()
        self.server.stop()
        self.game("--seconds", "1", "--script",
                  script(os.path.join(self.dir, "d.json"), delete_my_data(0.3)))
        self.assertEqual(outbox(self.data), ["delete"])
        # The outbox as a game killed after sending the deletion left it: the request sent
        # (its account named, as the game does before sending) and no answer read.
        db = os.path.join(self.data, "online.sqlite")
        con = sqlite3.connect(db)
        con.execute("UPDATE outbox SET body = ? WHERE kind = 'delete'",
                    (json.dumps({"playerId": gone}),))
        con.commit()
        con.close()
        with open(db, "rb") as f:
            before = f.read()
        self.ensure_server()
        self.game("--frames", "5")
        self.assert_nothing_kept_of(gone)
        fresh = self.player()["playerId"]
        for name in os.listdir(self.data):
            if name.startswith("online.sqlite"):
                os.remove(os.path.join(self.data, name))
        with open(db, "wb") as f:
            f.write(before)
        self.game("--frames", "5")
        self.assertEqual(outbox(self.data), [], "the repeat found its account gone: done")
        self.assert_nothing_kept_of(gone)
        self.assertEqual(self.player()["playerId"], fresh, "the fresh account was left alone")
        self.assertEqual(self.kept_of(fresh)["players"], 1)

    def test_a_bot_attempt_on_level1_is_replayed_and_shows_on_the_board(self):
        usage = subprocess.run([GAME, "--help"], capture_output=True, text=True).stdout
        if "--verify-attempt" not in usage:
            self.skipTest("this game cannot replay an attempt for the server (no --verify-attempt)")
        self.ensure_server()
        self.game("--scene", "Level1", "--bot", "--seed", "97")
        self.assertEqual(outbox(self.data), [])
        prefs = subprocess.run([GAME, "--prefs-dump", "--data-dir", self.data], check=True,
                               capture_output=True, text=True).stdout
        height = json.loads(prefs)["HeightRecordKM"]
        self.assertGreater(height, 0)
        me = self.player()
        client = harness.Client(self.port)

        def on_board():
            top = client.request("GET", BOARD + "/top?count=100")[1]["entries"]
            return [e for e in top if e["playerId"] == me["playerId"]]

        wait_for(lambda: on_board(), 60, "the replayed score on the board")
        entry = on_board()[0]
        self.assertEqual(entry["score"], height)
        # The game's own leaderboard window reads it back: a menu run with the board open.
        shot = os.path.join(self.dir, "board.png")
        dump = os.path.join(self.dir, "dump.json")
        steps = [{"frame": 30, "do": "press", "object": "Canvas/LeaderboardButton"},
                 {"frame": 31, "do": "release", "object": "Canvas/LeaderboardButton"},
                 {"frame": 60, "do": "dump", "file": dump},
                 {"frame": 60, "do": "screenshot", "file": shot}]
        # Past the second start, whose rate-us window would stand in front of the button, and
        # past the first start's notice.
        with open(os.path.join(self.dir, "entries.json"), "w") as f:
            json.dump({"Entries": 5, "PrivacyNotice": 1}, f)
        subprocess.run([GAME, "--data-dir", self.data, "--prefs-import",
                        os.path.join(self.dir, "entries.json")], check=True,
                       stdout=subprocess.DEVNULL)
        self.game("--script", script(os.path.join(self.dir, "menu.json"), steps))
        with open(dump) as f:
            objects = {o["path"]: o for o in json.load(f)["objects"]}
        window = objects["Canvas/Leaderboard"]["components"]["LeaderboardWindow"]
        self.assertEqual(window["source"], "service")
        mine = [o["components"]["Text"]["text"] for p, o in objects.items()
                if p.startswith("Canvas/Leaderboard/Panel/Around/") and p.endswith("/Score")
                and objects[p.rsplit("/", 1)[0] + "/PlayerMark"]["active"]]
        self.assertEqual(mine, ["%dkm" % height])


if __name__ == "__main__":
    if harness.missing_servers() or not os.access(SERVER, os.X_OK) or not os.access(GAME, os.X_OK):
        print("SKIPPED: needs PostgreSQL 15, Redis, %s and %s" % (SERVER, GAME))
        sys.exit(harness.SKIP)
    # The harness's clients leave their sockets to the collector.
    warnings.simplefilter("ignore", ResourceWarning)
    unittest.main(verbosity=2, warnings="ignore")
