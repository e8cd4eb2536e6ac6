#!/usr/bin/env python3
"""The backend's load figures in one run: the cluster (tools/cluster/cluster.py) with three
server instances behind HAProxy against the same load on one, at each board size given (1 and
10 million entries by default, loaded straight into PostgreSQL and rebuilt into Redis by the
servers): statistics updates, board reads (top 10 and around me) and logins, each as requests a
second, p50 and p99 (wrk), and per core the servers spent; verified score submissions a second
per core the verifiers and their replays spent; the board rebuild's time and Redis's memory per
million entries. The parts run on cores of their own where the machine has enough (15 or more
in the list given), and the run says which.

    python3 tools/cluster/load_bench.py [--entries 1000000,10000000] [--seconds 10]
        [--connections 64] [--cpus 0-14] [--submissions 300] [--build build]
        [--json FILE] [--markdown FILE] [--dir DIR]

Starts and stops a cluster of its own (in a new folder in /tmp), on 127.0.0.1 only; every
process it starts is stopped by its PID at the end, after a failure or Ctrl-C too.
"""
import argparse
import http.client
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
import cluster as clusterlib  # noqa: E402

BOARD = "leaderboard_height_record"
TICKS = os.sysconf("SC_CLK_TCK")

# Each wrk connection sends statistics updates with keys of its own (and of this run), as a
# player's game would.
STATS_LUA = r"""
local tokens = {}
for line in io.lines(os.getenv("SKYBIRD_TOKENS")) do tokens[#tokens + 1] = line end
local run = os.getenv("SKYBIRD_RUN")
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
    '"idempotencyKey":"b%s-%02d-%010d"}', counter % 100000, run, thread_id, counter)
  return wrk.format("POST", "/v1/statistics", {["Content-Type"] = "application/json",
    ["Authorization"] = "Bearer " .. token}, body)
end
"""

# The entries around a logged-in player, each request another one's.
AROUND_LUA = r"""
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
  return wrk.format("GET", "/v1/leaderboards/leaderboard_height_record/around?count=2",
    {["Authorization"] = "Bearer " .. tokens[(counter * 31 + thread_id * 7919) % #tokens + 1]})
end
"""

# A login of one of the loaded accounts (device ids bench-device-1 ... bench-device-N).
LOGIN_LUA = r"""
local accounts = tonumber(os.getenv("SKYBIRD_ACCOUNTS"))
local counter = 0
local thread_id = 0
local next_id = 0
function setup(thread)
  next_id = next_id + 1
  thread:set("thread_id", next_id)
end
function request()
  counter = counter + 1
  local body = string.format('{"deviceId":"bench-device-%d","createAccount":false}',
    (counter * 7919 + thread_id * 104729) % accounts + 1)
  return wrk.format("POST", "/v1/login", {["Content-Type"] = "application/json"}, body)
end
"""


def parse_cpus(text):
    out = []
    for part in text.split(","):
        if "-" in part:
            lo, hi = part.split("-")
            out += range(int(lo), int(hi) + 1)
        elif part:
            out.append(int(part))
    return out


def layout(cpus):
    """Which cores each part gets: with 15 or more, each server two, PostgreSQL three,
    pgbouncer (with the standby, the Redis replica and the Sentinels) one, Redis one, HAProxy
    one, wrk three (the rest too); the verifiers use the servers' cores, idle while they run.
    With fewer, nothing is pinned but the whole run stays on the cores given."""
    if len(cpus) < 15:
        every = ",".join(map(str, cpus))
        return {"*": every}, every, False
    c = [str(x) for x in cpus]
    parts = {"server1": ",".join(c[0:2]), "server2": ",".join(c[2:4]),
             "server3": ",".join(c[4:6]), "pg-primary": ",".join(c[6:9]), "pgbouncer": c[9],
             "pg-standby": c[9], "redis-replica": c[9], "sentinel": c[9],
             "redis-primary": c[10], "haproxy": c[11], "verifier": ",".join(c[0:6])}
    return parts, ",".join(c[12:]), True


def cpu_seconds(pid, children=False):
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return 0.0
    used = int(fields[11]) + int(fields[12])
    if children:
        used += int(fields[13]) + int(fields[14])
    return used / TICKS


def process_tree_seconds(root_pids):
    """CPU seconds of the processes ROOT_PIDS and every descendant (PostgreSQL's backends, a
    verifier's replay processes): each live one's own, and what the ones that ended and were
    waited for left in their parents' count."""
    parent = {}
    for d in os.listdir("/proc"):
        if d.isdigit():
            try:
                with open("/proc/%s/stat" % d) as f:
                    parent[int(d)] = int(f.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                pass
    roots = set(root_pids)
    total = 0.0
    for pid in parent:
        p, depth = pid, 0
        while p and p not in roots and depth < 8:
            p, depth = parent.get(p), depth + 1
        if p in roots:
            total += cpu_seconds(pid, children=True)
    return total


# Each part, and whether its children count (PostgreSQL's backends do; Redis's forks for its
# append-only file and its replica are background work, left out).
PARTS = (("servers", "server", False), ("postgres", "pg-primary", True),
         ("pgbouncer", "pgbouncer", False), ("redis", "redis-primary", False),
         ("haproxy", "haproxy", False), ("standby", "pg-standby", True))


def parts_seconds(c):
    """CPU seconds each part of the cluster has spent so far."""
    out = {}
    for label, prefix, tree in PARTS:
        pids = [p["pid"] for p in c.procs(prefix) if clusterlib.alive(p)]
        out[label] = process_tree_seconds(pids) if tree else sum(cpu_seconds(p) for p in pids)
    return out


def settle(c, log):
    """Waits until the stores are quiet after a load: PostgreSQL vacuumed and its standby caught
    up, Redis's append-only file rewritten and its replica in sync, so the background work a
    load leaves does not land in the first measurement."""
    t = time.monotonic()
    c.psql(c.primary_port(), "VACUUM ANALYZE players; VACUUM ANALYZE best_scores;", db="skybird")
    clusterlib.wait_until(lambda: c.psql(c.primary_port(), (
        "SELECT count(*) FROM pg_stat_replication WHERE "
        "pg_wal_lsn_diff(pg_current_wal_lsn(), replay_lsn) < 1048576")) == [["1"]], 600,
        "the standby to replay the load")

    def redis_quiet():
        persistence = c.redis("INFO", "persistence")
        replication = c.redis("INFO", "replication")
        return ("aof_rewrite_in_progress:0" in persistence and
                "rdb_bgsave_in_progress:0" in persistence and
                "aof_rewrite_scheduled:0" in persistence and "state=online" in replication)

    clusterlib.wait_until(redis_quiet, 600, "Redis to finish its background writes")
    log("the stores settled in %.1f s" % (time.monotonic() - t))


def wrk(port, path, seconds, connections, threads, cpus, script=None, env=None):
    cmd = ["taskset", "-c", cpus, "wrk", "-t%d" % threads, "-c%d" % connections,
           "-d%ds" % seconds, "--latency", "--timeout", "5s"]
    if script:
        cmd += ["-s", script]
    cmd.append("http://127.0.0.1:%d%s" % (port, path))
    out = subprocess.run(cmd, capture_output=True, text=True, env=env, timeout=seconds + 60).stdout
    m = re.search(r"Requests/sec:\s+([\d.]+)", out)
    if not m:
        raise RuntimeError("wrk gave no figures: " + out[-500:])

    def ms(label):
        m = re.search(r"\s%s\s+([\d.]+)(us|ms|s)\b" % re.escape(label), out)
        if not m:
            return None
        v = float(m.group(1))
        return v / 1000 if m.group(2) == "us" else v * 1000 if m.group(2) == "s" else v

    non2xx = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
    errors = re.search(r"Socket errors: (.*)", out)
    return {"requests_per_second": float(m.group(1)), "p50_ms": ms("50%"), "p99_ms": ms("99%"),
            "non_2xx": int(non2xx.group(1)) if non2xx else 0,
            "socket_errors": errors.group(1) if errors else ""}


def load_entries(c, first, last, log, sessions=4):
    """Players FIRST..LAST with a best score each, straight into PostgreSQL in SESSIONS
    parallel ranges; device ids bench-device-I, hashed as the server hashes them."""
    t = time.monotonic()
    step = (last - first + sessions) // sessions
    errors = []

    def one(lo, hi):
        try:
            c.psql(c.primary_port(), """
                INSERT INTO players (id, device_hash, name)
                  SELECT i, sha256(convert_to('skybird-device:bench-device-' || i, 'UTF8')),
                         'Bench ' || i FROM generate_series(%d, %d) AS i;
                INSERT INTO best_scores (player_id, board, score, recording)
                  SELECT i, '%s', (hashint4(i) & 65535) %% 100001, '{}'
                  FROM generate_series(%d, %d) AS i;
                """ % (lo, hi, BOARD, lo, hi), db="skybird")
        except Exception as e:  # reported after the others end
            errors.append(e)

    ranges = [(lo, min(last, lo + step - 1)) for lo in range(first, last + 1, step)]
    workers = [threading.Thread(target=one, args=r) for r in ranges]
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    if errors:
        raise errors[0]
    c.psql(c.primary_port(), "SELECT setval('players_id_seq', (SELECT max(id) FROM players));"
           "ANALYZE players; ANALYZE best_scores;", db="skybird")
    took = time.monotonic() - t
    log("loaded players and board entries %d to %d into PostgreSQL in %.1f s" % (first, last, took))
    return took


def get(port, path, timeout=900):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
    try:
        conn.request("GET", path)
        r = conn.getresponse()
        return r.status, r.read()
    finally:
        conn.close()


def login_tokens(port, accounts, n):
    """Sessions of N loaded players spread over the accounts."""
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    tokens = []
    try:
        for i in range(n):
            body = json.dumps({"deviceId": "bench-device-%d" % (1 + i * (accounts // n)),
                               "createAccount": False})
            conn.request("POST", "/v1/login", body=body,
                         headers={"Content-Type": "application/json"})
            r = conn.getresponse()
            data = r.read()
            if r.status != 200:
                raise RuntimeError("login answered %d: %s" % (r.status, data[:200]))
            tokens.append(json.loads(data)["token"])
    finally:
        conn.close()
    return tokens


def redis_memory(c):
    info = c.redis("INFO", "memory")
    return int(re.search(r"used_memory:(\d+)", info).group(1))


def rebuild(c, front, entries, log):
    """The board dropped from Redis and rebuilt from PostgreSQL by the first read; its time
    and the memory it takes."""
    c.redis("DEL", "lb:" + BOARD, "lbn:" + BOARD, "lbm:" + BOARD)
    empty = redis_memory(c)
    t = time.monotonic()
    status, _ = get(front, "/v1/leaderboards/%s/top?count=10" % BOARD)
    clusterlib.wait_until(lambda: c.redis("EXISTS", "lbl:" + BOARD) == 0 and c.redis(
        "ZCARD", "lb:" + BOARD) == entries, 900, "the board rebuild")
    took = time.monotonic() - t
    used = redis_memory(c) - empty
    log("board of %d entries rebuilt in Redis in %.1f s (first read %d); it takes %.1f MB, "
        "%.1f MB per million entries" % (entries, took, status, used / 1e6, used / entries))
    return {"rebuild_seconds": round(took, 1),
            "redis_bytes_per_million_entries": int(used * 1e6 / entries)}


def verified_submissions(c, front, build, count, accounts, log):
    """COUNT players submit the bot's recording of a level at once; the verifiers replay them.
    Accepted a second, and per CPU second of the verifiers and their replays."""
    with tempfile.TemporaryDirectory() as d:
        rec_file = os.path.join(d, "attempt.json")
        subprocess.run([os.path.join(build, "skybird"), "--headless", "--scene", "Level3",
                        "--seed", "11", "--bot", "--record-attempt", rec_file, "--data-dir",
                        os.path.join(d, "data"), "--content", os.path.join(ROOT, "content"),
                        "--log", os.path.join(d, "log")], check=True, timeout=300)
        with open(rec_file) as f:
            rec = json.load(f)
    frames = rec["steps"][-1]["frame"]
    dt = [s["dt"] for s in rec["steps"] if s["do"] == "dt"][0]
    seconds_played = frames * dt
    tokens = login_tokens(front, accounts, count)
    verifiers = [p["pid"] for p in c.procs("verifier")]
    before = process_tree_seconds(verifiers)
    t0 = time.monotonic()
    lock = threading.Lock()
    ids = []

    def submit(chunk):
        conn = http.client.HTTPConnection("127.0.0.1", front, timeout=60)
        for i in chunk:
            body = json.dumps({"score": rec["claimedHeightKm"], "recording": rec,
                               "idempotencyKey": "bench-submission-%06d" % i})
            conn.request("POST", "/v1/leaderboards/%s/scores" % BOARD, body=body, headers={
                "Content-Type": "application/json", "Authorization": "Bearer " + tokens[i]})
            r = conn.getresponse()
            answer = json.loads(r.read())
            with lock:
                ids.append(answer.get("submissionId"))
        conn.close()

    workers = [threading.Thread(target=submit, args=(range(k, count, 16),)) for k in range(16)]
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    clusterlib.wait_until(lambda: c.psql(c.primary_port(), "SELECT count(*) FROM submissions "
                                         "WHERE status = 'pending'", db="skybird") == [["0"]],
                          600, "the replays")
    wall = time.monotonic() - t0
    cpu = process_tree_seconds(verifiers) - before
    accepted = int(c.psql(c.primary_port(), "SELECT count(*) FROM submissions WHERE status = "
                          "'accepted' AND id = ANY('{%s}'::bigint[])" % ",".join(
                              i for i in ids if i), db="skybird")[0][0])
    out = {"submissions": count, "accepted": accepted, "seconds_played_each": round(seconds_played, 1),
           "seconds": round(wall, 1), "accepted_per_second": round(accepted / wall, 1),
           "verifier_cores": round(cpu / wall, 2),
           "accepted_per_core_second": round(accepted / cpu, 1) if cpu else None}
    log("verified submissions: %d of %d accepted (%.1f s of play each) in %.1f s: %.1f/s, "
        "%.1f per CPU second of the verifiers (%.2f cores)" % (
            accepted, count, seconds_played, wall, out["accepted_per_second"],
            out["accepted_per_core_second"] or 0, out["verifier_cores"]))
    return out


def markdown(report):
    lines = ["# skybird backend load (%d cores: %s)" % (report["cores"], report["cpus_used"]), "",
             "Pinning: %s" % ", ".join("%s on %s" % kv for kv in report["pinning"].items()), "",
             "| entries | instances | call | req/s | p50 ms | p99 ms | server cores | req/s per server core | non-2xx | cores by part |",
             "|---|---|---|---|---|---|---|---|---|---|"]
    for scale in report["scales"]:
        for inst in ("three_instances", "one_instance"):
            for call, r in scale.get(inst, {}).items():
                lines.append("| %s | %s | %s | %.0f | %s | %s | %.2f | %.0f | %d | %s |" % (
                    "{:,}".format(scale["entries"]), 3 if inst == "three_instances" else 1, call,
                    r["requests_per_second"], r["p50_ms"], r["p99_ms"], r["server_cores"],
                    r["per_server_core"], r["non_2xx"],
                    ", ".join("%s %.2f" % kv for kv in r["cores_by_part"].items())))
    lines += ["", "| entries | call | three / one | per core, three / one | rebuild s | Redis MB per million |",
              "|---|---|---|---|---|---|"]
    for scale in report["scales"]:
        for call, ratio in scale.get("ratios", {}).items():
            lines.append("| %s | %s | %.2f | %.2f | %s | %.1f |" % (
                "{:,}".format(scale["entries"]), call, ratio["throughput"], ratio["per_core"],
                scale["rebuild_seconds"], scale["redis_bytes_per_million_entries"] / 1e6))
    if report.get("verified_submissions"):
        v = report["verified_submissions"]
        lines += ["", "Verified submissions: %d of %d accepted (%.1f s of play each), %.1f/s, "
                  "%.1f per CPU second of the verifiers and their replays (%.2f cores)." % (
                      v["accepted"], v["submissions"], v["seconds_played_each"],
                      v["accepted_per_second"], v["accepted_per_core_second"] or 0,
                      v["verifier_cores"])]
    lines += ["", "Whole run: %.0f s." % report["seconds"]]
    return "\n".join(lines) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--entries", default="1000000,10000000",
                    help="board sizes, smallest first (each adds to the one before)")
    ap.add_argument("--seconds", type=int, default=10, help="of each wrk run")
    ap.add_argument("--connections", type=int, default=64)
    ap.add_argument("--cpus", default="0-%d" % (os.cpu_count() - 1),
                    help="the cores the whole run may use")
    ap.add_argument("--submissions", type=int, default=300, help="0: no verified submissions")
    ap.add_argument("--verifiers", type=int, default=6)
    ap.add_argument("--tokens", type=int, default=2000, help="logged-in players the load uses")
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--dir", help="where the cluster lives (default: a new folder in /tmp)")
    ap.add_argument("--server-args", default="", help="more flags for each server instance")
    ap.add_argument("--json", default="load-bench.json")
    ap.add_argument("--markdown", default="load-bench.md")
    a = ap.parse_args()
    t0 = time.monotonic()

    def log(msg):
        print("[%6.1fs] %s" % (time.monotonic() - t0, msg), flush=True)

    # A SIGTERM ends the run as Ctrl-C does: through the clean-up below.
    def interrupted(*_):
        raise KeyboardInterrupt()

    signal.signal(signal.SIGTERM, interrupted)
    scales = sorted(int(x) for x in a.entries.split(","))
    cpus = parse_cpus(a.cpus)
    parts, wrk_cpus, pinned = layout(cpus)
    threads = max(1, min(4, len(parse_cpus(wrk_cpus))))
    report = {"cores": os.cpu_count(), "cpus_used": a.cpus,
              "pinning": dict(parts, wrk=wrk_cpus) if pinned else {"everything": wrk_cpus},
              "seconds_each": a.seconds, "connections": a.connections, "scales": []}
    log("%d cores on this machine; this run uses %s; %s" % (
        os.cpu_count(), a.cpus, "; ".join("%s on %s" % kv for kv in report["pinning"].items())))
    build = os.path.abspath(a.build)
    made = not a.dir
    if made:
        # In /tmp, which every user reaches: PostgreSQL runs as its own user.
        a.dir = tempfile.mkdtemp(prefix="skybird-bench-")
        os.chmod(a.dir, 0o755)
    c = clusterlib.Cluster(a.dir, cpus=parts)
    run_label = 0
    try:
        c.start(0, 3, a.verifiers if a.submissions else 0,
                os.path.join(build, "server", "skybird-server"), os.path.join(build, "skybird"),
                os.path.join(ROOT, "content"),
                extra_server_args=["--rate-per-address", "0", "--rate-per-player", "0"] +
                a.server_args.split())
        front = c.state["ports"]["front"]
        for name in ("pg-primary", "redis-primary", "haproxy", "server1"):
            log("%s runs on cores %s" % (name, subprocess.run(
                ["taskset", "-c", "-p", str(c.proc(name)["pid"])], capture_output=True,
                text=True).stdout.strip().rsplit(" ", 1)[-1]))
        loaded = 0
        tok_file = os.path.join(c.root, "tokens.txt")
        scripts = {}
        for name, text in (("stats", STATS_LUA), ("around", AROUND_LUA), ("login", LOGIN_LUA)):
            scripts[name] = os.path.join(c.root, name + ".lua")
            with open(scripts[name], "w") as f:
                f.write(text)
        for entries in scales:
            scale = {"entries": entries}
            report["scales"].append(scale)
            scale["load_seconds"] = round(load_entries(c, loaded + 1, entries, log), 1)
            loaded = entries
            scale.update(rebuild(c, front, entries, log))
            settle(c, log)
            if not os.path.exists(tok_file):
                with open(tok_file, "w") as f:
                    f.write("\n".join(login_tokens(front, entries, a.tokens)) + "\n")
            servers = [p["pid"] for p in c.procs("server")]

            def measure(label, calls):
                nonlocal run_label
                out = {}
                for call in calls:
                    run_label += 1
                    env = dict(os.environ, SKYBIRD_TOKENS=tok_file, SKYBIRD_RUN=str(run_label),
                               SKYBIRD_ACCOUNTS=str(entries))
                    before = sum(cpu_seconds(p) for p in servers)
                    parts_before = parts_seconds(c)
                    began = time.monotonic()
                    if call == "board top 10":
                        r = wrk(front, "/v1/leaderboards/%s/top?count=10" % BOARD, a.seconds,
                                a.connections, threads, wrk_cpus)
                    else:
                        script = {"statistics": "stats", "board around me": "around",
                                  "login": "login"}[call]
                        r = wrk(front, "/", a.seconds, a.connections, threads, wrk_cpus,
                                script=scripts[script], env=env)
                    wall = time.monotonic() - began
                    cores = (sum(cpu_seconds(p) for p in servers) - before) / wall
                    parts_after = parts_seconds(c)
                    # Where the time goes: the cores each part kept busy meanwhile.
                    r["cores_by_part"] = {k: round((parts_after[k] - parts_before[k]) / wall, 2)
                                          for k in parts_after}
                    r["server_cores"] = round(cores, 2)
                    r["per_server_core"] = round(r["requests_per_second"] / cores, 0) if cores else 0
                    out[call] = r
                    log("%s entries, %s: %-15s %8.0f/s  p50 %6.2f ms  p99 %6.2f ms  %.2f server "
                        "cores (%.0f/s per core)  non-2xx %d %s" % (
                            "{:,}".format(entries), label, call, r["requests_per_second"],
                            r["p50_ms"], r["p99_ms"], cores, r["per_server_core"], r["non_2xx"],
                            r["socket_errors"]))
                    log("    cores by part: " + ", ".join(
                        "%s %.2f" % kv for kv in r["cores_by_part"].items()))
                scale[label] = out

            calls = ["statistics", "board top 10", "board around me"]
            measure("three_instances", calls)
            # The same load on one: the other two stop (drained), HAProxy sends all to the first.
            for name in ("server2", "server3"):
                os.kill(c.proc(name)["pid"], signal.SIGTERM)
                c.wait_gone(name)
            clusterlib.wait_until(lambda: [s for s, st in c.balancer_view()
                                           if st.startswith("UP")] == ["s1"], 30,
                                  "the balancer to see one server")
            servers = [c.proc("server1")["pid"]]
            measure("one_instance", calls + (["login"] if entries == scales[0] else []))
            scale["ratios"] = {call: {
                "throughput": round(scale["three_instances"][call]["requests_per_second"] /
                                    scale["one_instance"][call]["requests_per_second"], 2),
                "per_core": round(scale["three_instances"][call]["per_server_core"] /
                                  scale["one_instance"][call]["per_server_core"], 2)
                if scale["one_instance"][call]["per_server_core"] else 0} for call in calls}
            for i in (2, 3):
                c.start_server(i)
            clusterlib.wait_until(lambda: len([s for s, st in c.balancer_view()
                                               if st.startswith("UP")]) == 3, 30,
                                  "the balancer to see three servers")
            if entries == scales[0] and a.submissions:
                report["verified_submissions"] = verified_submissions(
                    c, front, build, a.submissions, entries, log)
    finally:
        try:
            c.stop()
        finally:
            if made:
                shutil.rmtree(a.dir, ignore_errors=True)
    report["seconds"] = round(time.monotonic() - t0, 1)
    with open(a.json, "w") as f:
        json.dump(report, f, indent=1)
    text = markdown(report)
    with open(a.markdown, "w") as f:
        f.write(text)
    print(text)
    log("figures in %s and %s" % (a.json, a.markdown))
    return 0


if __name__ == "__main__":
    sys.exit(main())
