"""Recordings from both builds against a real server: a desktop recording replays on the
desktop binary, a browser recording on the game's Node build (--web-verifier), and a server
without one refuses browser recordings as not verified. The two builds round some maths
functions differently, so the desktop binary is no verifier for the browser's recordings: the
last test shows such a replay drifting from the attempt while the Node build's stays exact.

Needs the Node build (tools/web/build.sh; SKYBIRD_NODE_GAME names its skybird-verify.js) and
node; exits 77 without them, as without PostgreSQL and Redis.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import common
from common import BOARD, key, recording

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
NODE_GAME = os.environ.get("SKYBIRD_NODE_GAME",
                           os.path.join(ROOT, "build-web", "skybird-verify.js"))
NODE = shutil.which("node")
WEB_VERIFIER = "%s %s" % (NODE, NODE_GAME)
# Sanitizer builds of the server pass --verify-memory-mb 0; Node's own limit stays as set.

_web = {}


def web_run(scene, seed, out_dir):
    """A bot's attempt at SCENE with SEED in the Node build: (recording, state at its end)."""
    rec, dump = os.path.join(out_dir, "attempt.json"), os.path.join(out_dir, "end.json")
    subprocess.run([NODE, NODE_GAME, "--headless", "--scene", scene, "--seed", str(seed), "--bot",
                    "--record-attempt", rec, "--dump", dump, "--data-dir",
                    os.path.join(out_dir, "data"), "--log", os.path.join(out_dir, "log.txt")],
                   check=True, timeout=600)
    with open(rec) as r, open(dump) as d:
        return json.load(r), json.load(d)


def web_recording(scene, seed):
    if (scene, seed) not in _web:
        with tempfile.TemporaryDirectory(prefix="skybird-webrec-") as d:
            _web[(scene, seed)] = web_run(scene, seed, d)[0]
    return json.loads(json.dumps(_web[(scene, seed)]))


def replay(command, rec, out_dir):
    """COMMAND's --verify-attempt of REC: (exit code, answer, state it ended on)."""
    path = os.path.join(out_dir, "attempt.json")
    with open(path, "w") as f:
        json.dump(rec, f)
    dump = os.path.join(out_dir, "replay-end.json")
    data = tempfile.mkdtemp(dir=out_dir)
    p = subprocess.run(command + ["--verify-attempt", path, "--dump", dump, "--data-dir", data,
                                  "--log", os.path.join(out_dir, "replay.log")],
                       capture_output=True, text=True, timeout=600)
    with open(dump) as f:
        return p.returncode, json.loads(p.stdout.strip().splitlines()[-1]), json.load(f)


class WebVerifierTest(common.StackTest):
    flags = ["--web-verifier", WEB_VERIFIER]

    def test_each_build_is_replayed_by_its_own_verifier(self):
        desktop, web = recording("Level1", 97), web_recording("Level1", 97)
        self.assertEqual((desktop["platform"], web["platform"]), ("desktop", "web"))
        over = web_recording("Level1", 97)
        over["claimedHeightKm"] += 1
        rows = [  # what, recording, status, height replayed, kept reason
            ("desktop", desktop, "accepted", desktop["claimedHeightKm"], None),
            ("browser", web, "accepted", web["claimedHeightKm"], None),
            ("browser, claiming 1 km more", over, "rejected", web["claimedHeightKm"],
             "not the %d km claimed" % over["claimedHeightKm"]),
        ]
        for n, (what, rec, status, km, reason) in enumerate(rows):
            with self.subTest(what):
                t = self.login("dev-webv-%d" % n)["token"]
                got, answer, _ = self.submit(t, rec["claimedHeightKm"], rec, key("webv", n))
                self.assertEqual((got, answer["status"]), (200, status), answer)
                kept = self.stack.pg.sql("SELECT status, coalesce(reason, ''), replayed_km "
                                         "FROM submissions WHERE id = %s" % answer["submissionId"])
                self.assertEqual(kept[0][0], status)
                # The replay reached the height the attempt did, whichever build it came from.
                self.assertEqual(int(kept[0][2]), km)
                if reason:
                    self.assertIn(reason, kept[0][1])
        top = self.c.request("GET", BOARD + "/top?count=10")[1]["entries"]
        self.assertEqual(sorted(e["score"] for e in top),
                         sorted([desktop["claimedHeightKm"], web["claimedHeightKm"]]))

    def test_a_missing_node_build_stops_the_server_at_start(self):
        with tempfile.TemporaryDirectory() as d:
            p = subprocess.run([common.SERVER, "--database-url", self.stack.pg.url,
                                "--web-verifier", os.path.join(d, "no-such-program") + " x.js"],
                               capture_output=True, text=True, timeout=60)
        self.assertEqual(p.returncode, 2)
        self.assertIn("--web-verifier", p.stderr)


class RoutingTest(common.StackTest):
    # A desktop verifier that answers nothing: what it replays is never accepted.
    flags = ["--verifier", shutil.which("false"), "--web-verifier", WEB_VERIFIER]

    def test_the_recording_s_platform_picks_the_verifier(self):
        for n, (rec, status) in enumerate([(web_recording("Level1", 97), "accepted"),
                                           (recording("Level1", 97), "rejected")]):
            with self.subTest(platform=rec["platform"]):
                t = self.login("dev-route-%d" % n)["token"]
                _, answer, _ = self.submit(t, rec["claimedHeightKm"], rec, key("route", n))
                self.assertEqual(answer["status"], status, answer)


class NoWebVerifierTest(common.StackTest):
    def test_a_browser_recording_is_rejected_as_not_verified(self):
        rec = web_recording("Level1", 97)
        t = self.login("dev-noweb")["token"]
        status, answer, _ = self.submit(t, rec["claimedHeightKm"], rec, key("noweb"))
        self.assertEqual((status, answer["status"]), (200, "rejected"), answer)
        self.assertIn("no verifier for the browser build", answer["reason"])
        # Kept for review with its recording, as a replay that could not be judged is.
        kept = self.stack.pg.sql("SELECT status, reason, recording IS NOT NULL FROM submissions "
                                 "WHERE id = %s" % answer["submissionId"])
        self.assertEqual(kept[0][0], "rejected")
        self.assertTrue(kept[0][1].startswith("not verified: "), kept)
        self.assertEqual(kept[0][2], "t")
        self.assertEqual(self.c.request("GET", BOARD + "/top")[1]["entries"], [])


class DriftTest(unittest.TestCase):
    # Attempts whose replay on the desktop binary drifted when this test was written (a bird's
    # position one float step apart, and more from there). Should the game change so that
    # none of them does, pick others: play a few seeds with --bot in both builds and compare
    # their --dump.
    DRIFTING = [("Level4", 3), ("Level7", 4), ("Level20", 3)]

    def test_the_node_build_replays_its_attempts_exactly_and_the_desktop_drifts(self):
        drifted = []
        for scene, seed in self.DRIFTING:
            with self.subTest(scene=scene, seed=seed), \
                    tempfile.TemporaryDirectory(prefix="skybird-drift-") as d:
                rec, end = web_run(scene, seed, d)
                code, answer, node_end = replay([NODE, NODE_GAME], rec, d)
                self.assertEqual((code, answer["heightKm"]), (0, rec["claimedHeightKm"]), answer)
                # Every object of the world as the attempt left it, bit for bit.
                self.assertEqual(node_end["frame"], end["frame"])
                self.assertEqual(node_end["objects"], end["objects"])
                _, _, desktop_end = replay([common.GAME], rec, d)
                if desktop_end["objects"] != end["objects"]:
                    drifted.append((scene, seed))
        self.assertTrue(drifted, "no replay on the desktop binary drifted (see DRIFTING)")


class NodeWorkerTest(unittest.TestCase):
    def test_the_node_build_answers_the_worker_s_lines_as_its_one_shot_replays(self):
        good = web_recording("Level1", 97)
        over = web_recording("Level1", 97)
        over["claimedHeightKm"] += 1
        with tempfile.TemporaryDirectory(prefix="skybird-nodeworker-") as d:
            expected = []
            for n, rec in enumerate([good, over]):
                os.makedirs(os.path.join(d, str(n)))
                code, answer, _ = replay([NODE, NODE_GAME], rec, os.path.join(d, str(n)))
                expected.append(dict(answer, exitCode=code))
            expected.append({"exitCode": 2})
            lines = "".join(json.dumps(r) + "\n" for r in [good, over]) + "{not json\n"
            p = subprocess.run([NODE, NODE_GAME, "--verify-worker", "--data-dir",
                                os.path.join(d, "jobs"), "--log", os.path.join(d, "w.log")],
                               input=lines, capture_output=True, text=True, timeout=600)
        self.assertEqual(p.returncode, 0, p.stderr)
        got = [json.loads(line) for line in p.stdout.splitlines()]
        self.assertEqual([g["exitCode"] for g in got], [0, 1, 2])
        self.assertEqual(got[:2], expected[:2])
        self.assertIn("reason", got[2])


def main():
    if not NODE or not os.path.exists(NODE_GAME):
        print("SKIPPED: needs node and the game's Node build %s (tools/web/build.sh)" % NODE_GAME)
        sys.exit(77)
    common.main()


if __name__ == "__main__":
    main()
