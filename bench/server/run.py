#!/usr/bin/env python3
"""skybird-server under load: PostgreSQL and Redis in a temporary folder (tests/server/harness.py),
ACCOUNTS accounts and board entries loaded, then wrk against login, a statistics update, the
top 10 and the entries around a player, and verified score submissions replayed by the game.
Each figure is requests a second, per CPU second the server spent (its utime + stime, and its
replay processes' for the submissions), and wrk's p50 and p99 latency.

    python3 bench/server/run.py [--accounts N] [--seconds S] [--threads T] [--connections C]
                                [--build DIR] [--submissions N] [--verifiers V]
"""
import argparse
import json
import os
import re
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


def cpu_seconds(pid, children=False):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # utime, stime, cutime, cstime are fields 14-17 of the whole line (11-14 after the name).
    used = int(fields[11]) + int(fields[12])
    if children:
        used += int(fields[13]) + int(fields[14])
    return used / TICKS


def load(pg, accounts):
    began = time.monotonic()
    pg.sql(
        "INSERT INTO players (id, device_hash, name) SELECT i, "
        "sha256(convert_to('skybird-device:bench-device-' || i, 'UTF8')), 'Player' || i "
        "FROM generate_series(1, %d) i" % accounts)
    pg.sql("SELECT setval('players_id_seq', %d)" % accounts)
    pg.sql(
        "INSERT INTO best_scores (player_id, board, score, recording) SELECT i, "
        "'leaderboard_height_record', (hashint4(i) & 65535) %% 300, '{}' "
        "FROM generate_series(1, %d) i" % accounts)
    pg.sql("VACUUM ANALYZE")
    return time.monotonic() - began


def wrk(port, script, seconds, threads, connections, env):
    out = subprocess.run(
        ["wrk", "-t%d" % threads, "-c%d" % connections, "-d%ds" % seconds, "--latency",
         "-s", os.path.join(HERE, script), "http://127.0.0.1:%d" % port],
        capture_output=True, text=True, env=dict(os.environ, **env), check=True).stdout
    rate = float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1))
    lat = dict(re.findall(r"^\s+(50|99)%\s+(\S+)", out, re.M))
    non2xx = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
    return rate, lat.get("50"), lat.get("99"), int(non2xx.group(1)) if non2xx else 0, out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--accounts", type=int, default=1000000)
    ap.add_argument("--seconds", type=int, default=10)
    ap.add_argument("--threads", type=int, default=4, help="the server's request threads")
    ap.add_argument("--connections", type=int, default=32)
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--submissions", type=int, default=120)
    ap.add_argument("--verifiers", type=int, default=4)
    ap.add_argument("--tokens", type=int, default=2000)
    a = ap.parse_args()
    server_bin = os.path.join(a.build, "server", "skybird-server")
    game = os.path.join(a.build, "skybird")
    harness.skip_unless_servers()
    stack = harness.Stack(server_bin, ["--threads", str(a.threads), "--verifiers", str(a.verifiers),
                                       "--content", os.path.join(ROOT, "content"),
                                       "--rate-per-address", "1000000000", "--rate-per-player",
                                       "1000000000", "--verify-wait-ms", "60000"],
                          access_log=False)
    try:
        print("loading %d accounts and board entries ..." % a.accounts, flush=True)
        print("  loaded in %.1f s" % load(stack.pg, a.accounts))
        c = stack.client()
        began = time.monotonic()
        status, top, _ = c.request("GET", BOARD + "/top?count=10")
        print("  first board read (Redis rebuilt from PostgreSQL): %.1f s, %s" %
              (time.monotonic() - began, status))
        tokens_file = os.path.join(stack.root, "tokens.txt")
        with open(tokens_file, "w") as f:
            for i in range(1, a.tokens + 1):
                f.write(c.login("bench-device-%d" % (i * (a.accounts // a.tokens)), create=False)["token"] + "\n")
        env = {"BENCH_TOKENS": tokens_file, "BENCH_ACCOUNTS": str(a.accounts)}
        pid = stack.server.proc.pid
        rows = []
        for name, script in (("login", "login.lua"), ("statistics update", "stats.lua"),
                             ("board top 10", "top.lua"), ("board around me", "around.lua")):
            before = cpu_seconds(pid)
            t0 = time.monotonic()
            rate, p50, p99, bad, out = wrk(stack.server.port, script, a.seconds, 4, a.connections, env)
            wall = time.monotonic() - t0
            cpu = cpu_seconds(pid) - before
            cores = cpu / wall
            rows.append((name, rate, rate / cores if cores else 0, cores, p50, p99, bad))
            print("  %-18s %8.0f req/s  %7.0f req/s per core (%.2f cores)  p50 %s  p99 %s  non-2xx %d"
                  % rows[-1], flush=True)

        if a.submissions <= 0:
            return
        # Verified submissions: the game's bot plays a level; its recording is submitted by many
        # players at once and replayed by the pool.
        with tempfile.TemporaryDirectory() as d:
            rec_file = os.path.join(d, "attempt.json")
            subprocess.run([game, "--headless", "--scene", "Level3", "--seed", "11", "--bot",
                            "--record-attempt", rec_file, "--data-dir", os.path.join(d, "data"),
                            "--content", os.path.join(ROOT, "content"),
                            "--log", os.path.join(d, "log")], check=True)
            rec = json.load(open(rec_file))
        frames = rec["steps"][-1]["frame"]
        dt = [s["dt"] for s in rec["steps"] if s["do"] == "dt"][0]
        print("  the attempt: %s, %d frames (%.1f s of play), %d km" %
              (rec["scene"], frames, frames * dt, rec["claimedHeightKm"]))
        players = [stack.client().login("bench-device-%d" % (i + 1), create=False)["token"]
                   for i in range(a.submissions)]
        results = []
        lock = threading.Lock()

        def submit(chunk):
            cl = stack.client()
            for i in chunk:
                s, ans, _ = cl.request("POST", BOARD + "/scores", {
                    "score": rec["claimedHeightKm"], "recording": rec,
                    "idempotencyKey": "bench-sub-%08d" % i}, token=players[i])
                with lock:
                    results.append(ans.get("status"))

        before = cpu_seconds(pid, children=True)
        t0 = time.monotonic()
        workers = [threading.Thread(target=submit, args=(range(k, a.submissions, 16),))
                   for k in range(16)]
        for w in workers:
            w.start()
        for w in workers:
            w.join()
        wall = time.monotonic() - t0
        cpu = cpu_seconds(pid, children=True) - before
        accepted = results.count("accepted")
        print("  verified submissions: %d accepted of %d in %.1f s: %.1f/s, %.1f per CPU second "
              "(%.2f cores incl. replays)" % (accepted, len(results), wall, accepted / wall,
                                              accepted / cpu, cpu / wall))
    finally:
        stack.close()


if __name__ == "__main__":
    main()
