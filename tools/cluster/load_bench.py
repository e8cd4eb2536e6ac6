#!/usr/bin/env python3
"""Load on the cluster: board reads and statistics updates through HAProxy with three server
instances against the same load on one, with N board entries loaded into PostgreSQL (and so
into the Redis board it is rebuilt into); Redis's memory per million entries. wrk (Debian)
makes the load; the parts are pinned to cores of their own where the machine has enough.

    python3 tools/cluster/load_bench.py [--entries 1000000] [--seconds 10] [--connections 64]
                                        [--build build] [--json FILE]

Starts and stops a cluster of its own (in a new folder in /tmp), on 127.0.0.1 only.
"""
import argparse
import http.client
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
import cluster as clusterlib  # noqa: E402

BOARD = "leaderboard_height_record"

# Each wrk connection sends statistics updates with keys of its own, as a player's game would.
STATS_LUA = r"""
local tokens = {}
for line in io.lines(os.getenv("SKYBIRD_TOKENS")) do tokens[#tokens + 1] = line end
local counter = 0
local thread_id = 0
local next_id = 0
function setup(thread)
  next_id = next_id + 1
  thread:set("thread_id", next_id)
end
function request()
  counter = counter + 1
  local token = tokens[(counter + thread_id * 7919) % #tokens + 1]
  local body = string.format('{"statistics":[{"name":"Coins","value":%d}],"gameVersion":"bench",' ..
    '"idempotencyKey":"bench-%04d-%010d"}', counter % 100000, thread_id, counter)
  return wrk.format("POST", "/v1/statistics", {["Content-Type"] = "application/json",
    ["Authorization"] = "Bearer " .. token}, body)
end
"""


def wrk(port, path, seconds, connections, threads, script=None, env=None, cpus=None):
    cmd = ["wrk", "-t%d" % threads, "-c%d" % connections, "-d%ds" % seconds, "--latency",
           "--timeout", "5s"]
    if script:
        cmd += ["-s", script]
    cmd.append("http://127.0.0.1:%d%s" % (port, path))
    if cpus:
        cmd = ["taskset", "-c", cpus] + cmd
    out = subprocess.run(cmd, capture_output=True, text=True, env=env).stdout
    rps = float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1))

    def ms(label):
        m = re.search(r"\s%s\s+([\d.]+)(us|ms|s)\b" % re.escape(label), out)
        if not m:
            return None
        v = float(m.group(1))
        return v / 1000 if m.group(2) == "us" else v * 1000 if m.group(2) == "s" else v

    non2xx = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
    errors = re.search(r"Socket errors: (.*)", out)
    return {"requests_per_second": rps, "p50_ms": ms("50%"), "p99_ms": ms("99%"),
            "non_2xx": int(non2xx.group(1)) if non2xx else 0,
            "socket_errors": errors.group(1) if errors else ""}


def load_entries(c, n, log):
    """N players with a best score each, straight into PostgreSQL."""
    t = time.monotonic()
    c.psql(c.primary_port(), """
        INSERT INTO players (device_hash, name)
          SELECT decode(md5('bench-device-' || i), 'hex'), 'Bench ' || i
          FROM generate_series(1, %d) AS i;
        INSERT INTO best_scores (player_id, board, score, recording)
          SELECT id, '%s', (hashtext(id::text) & 65535) %% 100001, '{}' FROM players;
        ANALYZE players; ANALYZE best_scores;
        """ % (n, BOARD), db="skybird")
    log("loaded %d board entries into PostgreSQL in %.1f s" % (n, time.monotonic() - t))


def get(port, path):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=120)
    try:
        conn.request("GET", path)
        r = conn.getresponse()
        return r.status, r.read()
    finally:
        conn.close()


def login_tokens(port, n):
    tokens = []
    for i in range(n):
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
        body = json.dumps({"deviceId": "bench-player-%05d" % i, "createAccount": True})
        conn.request("POST", "/v1/login", body=body, headers={"Content-Type": "application/json"})
        r = conn.getresponse()
        tokens.append(json.loads(r.read())["token"])
        conn.close()
    return tokens


def redis_memory(c):
    info = c.redis("INFO", "memory")
    return int(re.search(r"used_memory:(\d+)", info).group(1))


def pin(pid, cpus):
    # Every thread of the process, so a server's request threads stay on its cores.
    subprocess.run(["taskset", "-a", "-p", "-c", cpus, str(pid)], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--entries", type=int, default=1000000)
    ap.add_argument("--seconds", type=int, default=10)
    ap.add_argument("--connections", type=int, default=64)
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--dir", help="where the cluster lives (default: a new folder in /tmp)")
    ap.add_argument("--json")
    a = ap.parse_args()
    t0 = time.monotonic()

    def log(msg):
        print("[%6.1fs] %s" % (time.monotonic() - t0, msg), flush=True)

    build = os.path.abspath(a.build)
    made = not a.dir
    if made:
        # In /tmp, which every user reaches: PostgreSQL runs as its own user.
        a.dir = tempfile.mkdtemp(prefix="skybird-bench-")
        os.chmod(a.dir, 0o755)
    c = clusterlib.Cluster(a.dir)
    c.start(0, 3, 0, os.path.join(build, "server", "skybird-server"),
            os.path.join(build, "skybird"), os.path.join(ROOT, "content"),
            extra_server_args=["--rate-per-address", "0", "--rate-per-player", "0"])
    report = {"cores": os.cpu_count(), "entries": a.entries, "seconds": a.seconds,
              "connections": a.connections}
    try:
        front = c.state["ports"]["front"]
        # Cores: each server 2, PostgreSQL 2 (+ pgbouncer), Redis 1, HAProxy 1, wrk the rest.
        cores = os.cpu_count()
        if cores >= 12:
            layout = {"server1": "0,1", "server2": "2,3", "server3": "4,5", "pg-primary": "6,7",
                      "pgbouncer": "7", "redis-primary": "8", "haproxy": "9"}
            wrk_cpus = "10-%d" % (cores - 1)
            for name, cpus in layout.items():
                pin(c.proc(name)["pid"], cpus)
            # PostgreSQL's backends are children of the postmaster started after the pin.
            report["pinning"] = dict(layout, wrk=wrk_cpus)
        else:
            wrk_cpus = None
            report["pinning"] = "none (fewer than 12 cores)"
        before = redis_memory(c)
        load_entries(c, a.entries, log)
        t = time.monotonic()
        # The first read rebuilds the board from PostgreSQL (others read PostgreSQL meanwhile).
        status, _ = get(front, "/v1/leaderboards/%s/top?count=10" % BOARD)
        clusterlib.wait_until(lambda: c.redis("EXISTS", "lbl:" + BOARD) == 0 and c.redis(
            "ZCARD", "lb:" + BOARD) == a.entries, 600, "the board rebuild")
        log("board built in Redis in %.1f s" % (time.monotonic() - t))
        used = redis_memory(c) - before
        report["redis_bytes_per_million_entries"] = int(used * 1e6 / a.entries)
        log("Redis holds the board in %.1f MB (%.1f MB per million entries)"
            % (used / 1e6, used / a.entries))
        tokens = login_tokens(front, 200)
        tok = tempfile.NamedTemporaryFile("w", delete=False, dir=c.root)
        tok.write("\n".join(tokens) + "\n")
        tok.close()
        lua = os.path.join(c.root, "stats.lua")
        with open(lua, "w") as f:
            f.write(STATS_LUA)
        env = dict(os.environ, SKYBIRD_TOKENS=tok.name)
        threads = 4

        def measure(label):
            top = wrk(front, "/v1/leaderboards/%s/top?count=10" % BOARD, a.seconds,
                      a.connections, threads, cpus=wrk_cpus)
            stats = wrk(front, "/", a.seconds, a.connections, threads, script=lua, env=env,
                        cpus=wrk_cpus)
            report[label] = {"board_top10": top, "statistics": stats}
            log("%s: board top 10 %.0f/s p99 %.2f ms; statistics %.0f/s p99 %.2f ms"
                % (label, top["requests_per_second"], top["p99_ms"],
                   stats["requests_per_second"], stats["p99_ms"]))

        measure("three_instances")
        # The same load on one: the other two stop (drained), HAProxy sends all to the third.
        for name in ("server2", "server3"):
            os.kill(c.proc(name)["pid"], 15)
            c.wait_gone(name)
        clusterlib.wait_until(lambda: [s for s, st in c.balancer_view() if st.startswith("UP")]
                              == ["s1"], 30, "the balancer to see one server")
        measure("one_instance")
        for kind in ("board_top10", "statistics"):
            report["ratio_" + kind] = round(
                report["three_instances"][kind]["requests_per_second"] /
                report["one_instance"][kind]["requests_per_second"], 2)
    finally:
        c.stop()
        if made:
            shutil.rmtree(a.dir, ignore_errors=True)
    print(json.dumps(report, indent=1))
    if a.json:
        with open(a.json, "w") as f:
            json.dump(report, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
