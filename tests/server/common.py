"""What the server tests share: the stack, logins, recordings made by the game's own bot."""
import json
import os
import subprocess
import sys
import tempfile
import unittest
import warnings

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402

SERVER = os.environ.get("SKYBIRD_SERVER_BIN", "build/server/skybird-server")
GAME = os.environ.get("SKYBIRD_GAME_BIN", "build/skybird")
# Sanitizer builds reserve more address space than a replay's limit allows.
EXTRA = os.environ.get("SKYBIRD_SERVER_TEST_FLAGS", "").split()
BOARD = "/v1/leaderboards/leaderboard_height_record"

_recordings = {}


def recording(scene, seed):
    """The attempt recording of a bot playing SCENE with SEED (made once per run)."""
    key = (scene, seed)
    if key not in _recordings:
        with tempfile.TemporaryDirectory(prefix="skybird-rec-") as d:
            out = os.path.join(d, "attempt.json")
            subprocess.run([GAME, "--headless", "--scene", scene, "--seed", str(seed), "--bot",
                            "--record-attempt", out, "--data-dir", os.path.join(d, "data"),
                            "--log", os.path.join(d, "log.txt")], check=True)
            with open(out) as f:
                _recordings[key] = json.load(f)
    return json.loads(json.dumps(_recordings[key]))


def key(name, n=0):
    """An idempotency key of 16 or more characters."""
    return ("%s-%04d" % (name, n)).ljust(16, "x")


class StackTest(unittest.TestCase):
    """One PostgreSQL, Redis and server for the whole class."""
    flags = []

    @classmethod
    def setUpClass(cls):
        cls.stack = harness.Stack(SERVER, ["--verify-wait-ms", "60000"] + EXTRA + cls.flags)

    @classmethod
    def tearDownClass(cls):
        cls.stack.close()

    def setUp(self):
        self.c = self.stack.client()

    def login(self, device, name=None):
        return self.c.login(device, name)

    def submit(self, token, score, rec, k):
        return self.c.request("POST", BOARD + "/scores",
                              {"score": score, "recording": rec, "idempotencyKey": k}, token=token)


def main():
    harness.skip_unless_servers()
    warnings.simplefilter("ignore", ResourceWarning)
    unittest.main(verbosity=2)
