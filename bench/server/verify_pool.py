#!/usr/bin/env python3
"""Verified submissions through skybird-server's verifier pool: long-lived replay workers against
a process per replay (--verify-one-shot), the same recordings in the same run, in alternating
rounds on one server (PostgreSQL and Redis in a temporary folder, tests/server/harness.py).

The recordings are the game's bot playing 30-second attempts of several levels. Each round submits
SUBMISSIONS of them from 16 players' connections at once and waits for every verdict. A figure is
accepted submissions per CPU second of the server and its replay processes (user + system, live
and finished), that is verified attempts a second per core, and per second of wall time.

    flock /work/measure.lock taskset -c 12-14 python3 bench/server/verify_pool.py \
        [--build DIR] [--submissions N] [--verifiers V] [--rounds R]
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "server"))
import harness  # noqa: E402

BOARD = "/v1/leaderboards/leaderboard_height_record"
TICKS = os.sysconf("SC_CLK_TCK")
# (level, launch seed) of the attempts: each runs 28 to 31 seconds of play.
ATTEMPTS = [("Level2", 3), ("Level3", 1), ("Level3", 3), ("Level4", 3), ("Level5", 7),
            ("Level12", 7)]


def tree_cpu(root_pid):
    """CPU seconds of ROOT_PID, the children it has reaped, and every live descendant."""
    parent, used = {}, {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        pid = int(name)
        parent[pid] = int(fields[1])
        # utime, stime, cutime, cstime are fields 14-17 of the line (11-14 after the name).
        used[pid] = (int(fields[11]) + int(fields[12]),
                     int(fields[13]) + int(fields[14]))
    total = used.get(root_pid, (0, 0))[1]  # what its finished children used
    for pid in used:
        p = pid
        while p in parent and p != root_pid and p > 1:
            p = parent[p]
        if p == root_pid:
            total += used[pid][0]
    return total / TICKS


def record(game, d):
    recs = []
    for scene, seed in ATTEMPTS:
        out = os.path.join(d, "%s-%d.json" % (scene, seed))
        subprocess.run([game, "--headless", "--scene", scene, "--seed", str(seed), "--bot",
                        "--record-attempt", out, "--data-dir", os.path.join(d, "data-" + scene),
                        "--content", os.path.join(ROOT, "content"),
                        "--log", os.path.join(d, "log")], check=True)
        recs.append(json.load(open(out)))
    return recs


def round_of(stack, recs, players, submissions, tag):
    results = []
    lock = threading.Lock()

    def submit(chunk):
        cl = stack.client()
        for i in chunk:
            rec = recs[i % len(recs)]
            s, ans, _ = cl.request("POST", BOARD + "/scores", {
                "score": rec["claimedHeightKm"], "recording": rec,
                "idempotencyKey": "bench-%s-%08d" % (tag, i)}, token=players[i % len(players)])
            with lock:
                results.append(ans.get("status") if ans else s)

    pid = stack.server.proc.pid
    before = tree_cpu(pid)
    t0 = time.monotonic()
    threads = [threading.Thread(target=submit, args=(range(k, submissions, 16),))
               for k in range(16)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    wall = time.monotonic() - t0
    cpu = tree_cpu(pid) - before
    return results.count("accepted"), len(results), wall, cpu


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--submissions", type=int, default=300)
    ap.add_argument("--verifiers", type=int, default=3)
    ap.add_argument("--rounds", type=int, default=3)
    a = ap.parse_args()
    server_bin = os.path.join(a.build, "server", "skybird-server")
    game = os.path.join(a.build, "skybird")
    harness.skip_unless_servers()
    with tempfile.TemporaryDirectory() as d:
        recs = record(game, d)
    for rec in recs:
        frames = rec["steps"][-1]["frame"]
        print("  attempt %-8s %5d frames (%.1f s of play), %d km" %
              (rec["scene"], frames, frames / 60.0, rec["claimedHeightKm"]))
    print("  mean: %.1f s of play" % (sum(r["steps"][-1]["frame"] for r in recs) / 60.0 / len(recs)))
    flags = ["--threads", "4", "--verifiers", str(a.verifiers),
             "--content", os.path.join(ROOT, "content"), "--rate-per-address", "1000000000",
             "--rate-per-player", "1000000000", "--verify-wait-ms", "60000"]
    stack = harness.Stack(server_bin, flags, access_log=False)
    try:
        c = stack.client()
        players = [c.login("bench-verify-device-%d" % i)["token"] for i in range(64)]
        figures = {"persistent": [], "one-shot": []}
        n = 0
        for r in range(a.rounds):
            for mode in ("persistent", "one-shot"):
                stack.restart_server([] if mode == "persistent" else ["--verify-one-shot"])
                # One unmeasured round trip starts the workers and renders the sounds once.
                round_of(stack, recs, players, a.verifiers, "warm%d" % n)
                n += 1
                accepted, total, wall, cpu = round_of(stack, recs, players, a.submissions,
                                                      "r%d" % n)
                n += 1
                if accepted != total:
                    raise SystemExit("%s: only %d of %d accepted" % (mode, accepted, total))
                figures[mode].append((accepted / cpu, accepted / wall, cpu / wall))
                print("  round %d %-10s %d accepted in %.2f s: %.1f/s, %.1f per CPU second "
                      "(%.2f cores)" % (r + 1, mode, accepted, wall, accepted / wall,
                                        accepted / cpu, cpu / wall), flush=True)
        med = {m: [statistics.median(f[i] for f in v) for i in range(3)]
               for m, v in figures.items()}
        print("verified 30-second attempts per second per core (median of %d rounds):" % a.rounds)
        for m in ("one-shot", "persistent"):
            print("  %-10s %6.1f per CPU second, %6.1f/s on %d verifiers" %
                  (m, med[m][0], med[m][1], a.verifiers))
        print("  persistent / one-shot: %.2fx per CPU second" %
              (med["persistent"][0] / med["one-shot"][0]))
    finally:
        stack.close()


if __name__ == "__main__":
    main()
