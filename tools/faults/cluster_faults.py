#!/usr/bin/env python3
"""Faults under load: the backend cluster (tools/cluster/cluster.py) in a network namespace of
its own, simulated players sending logins, statistics, achievement unlocks, board reads and
score submissions through HAProxy, each keeping its own record of what the server acknowledged,
while faults are injected one after another:

    server    kill -9 one skybird-server instance (started again after the phase)
    verifier  kill -9 a verifier while it holds a replay job (started again after the phase)
    link      cut the servers' link to the database (nftables drops it) for a few seconds
    redis     kill -9 the Redis primary: Sentinel promotes the replica, the servers follow it
    postgres  kill -9 the PostgreSQL primary and promote the standby (pgbouncer repointed)

After each fault the players pause, the verifiers finish what is queued, and every record is
checked against PostgreSQL: every acknowledged write is there exactly once (none lost, none
applied twice), no request needed more tries than a player allows, and the board the API
serves is what PostgreSQL says. The report gives the faults injected, the requests made, the
acknowledged writes lost and doubled, and the longest pause a player saw; exit 1 when any
goal is missed.

    python3 tools/faults/cluster_faults.py [--players N] [--phase SECONDS] [--faults a,b,...]
                                           [--seed N] [--json FILE]

Needs root (the namespace, nftables). Everything it starts is stopped by PID at the end, and
the namespace removed with whatever is still in it. Traffic stays on the namespace's own
loopback.
"""
import argparse
import http.client
import json
import os
import random
import signal
import shutil
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools", "cluster"))
import cluster as clusterlib  # noqa: E402

BOARD = "leaderboard_height_record"
ACHIEVEMENTS = ["achievement_sunglasses", "achievement_bubble", "achievement_cap"]
FAULTS = ["server", "verifier", "link", "redis", "postgres"]


class Stats:
    """What every player did, added up under one lock."""

    def __init__(self):
        self.lock = threading.Lock()
        self.requests = 0           # HTTP requests sent, every retry counted
        self.calls = 0              # calls made (one or more requests each)
        self.retried = 0            # calls that needed more than one request
        self.exhausted = []         # calls that ran out of tries: (player, what, last error)
        self.refused = []           # calls answered with a client error
        self.longest_pause = 0.0    # seconds from a call's first request to its answer
        self.longest_what = ""
        self.phase_pause = 0.0      # the longest since the last check

    def call_done(self, requests, pause, what):
        with self.lock:
            self.requests += requests
            self.calls += 1
            if requests > 1:
                self.retried += 1
            if pause > self.longest_pause:
                self.longest_pause, self.longest_what = pause, what
            self.phase_pause = max(self.phase_pause, pause)


class Player(threading.Thread):
    """One simulated player: logs in, then plays until told to stop; every acknowledged write
    goes into its own record."""

    TRIES = 12          # requests one call may make before the player gives up on it
    TIMEOUT = 8.0       # seconds one request may take

    def __init__(self, index, port, seed, recordings, stats, gate, stop):
        super().__init__(daemon=True)
        self.index = index
        self.port = port
        self.rng = random.Random(seed * 1000 + index)
        self.recordings = recordings
        self.stats = stats
        self.gate = gate      # set while the players may run
        self.stop = stop
        self.idle = threading.Event()
        self.conn = None
        self.device = "faults-%d-device-%04d" % (seed, index)
        self.token = None
        self.player_id = None
        self.seq = 0
        # The record: what the server acknowledged, and every key ever sent (acknowledged or not).
        self.stats_acked = {}         # value -> idempotency key
        self.stats_sent = set()       # values sent at least once
        self.achievements_acked = set()
        self.submissions_acked = {}   # idempotency key -> submission id
        self.submit_keys = set()      # every submission key sent
        self.best_claim = 0
        self.submitted = 0
        self.submit_now = threading.Event()   # a fault wants replays under way

    # -- HTTP --------------------------------------------------------------------------------
    def request(self, method, path, body=None, auth=True):
        """One request: (status, body, headers), or raises OSError on a broken connection."""
        headers = {}
        if auth and self.token:
            headers["Authorization"] = "Bearer " + self.token
        data = None
        if body is not None:
            data = json.dumps(body).encode()
            headers["Content-Type"] = "application/json"
        if self.conn is None:
            self.conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=self.TIMEOUT)
        try:
            self.conn.request(method, path, body=data, headers=headers)
            resp = self.conn.getresponse()
            text = resp.read()
        except (OSError, http.client.HTTPException) as e:
            self.conn.close()
            self.conn = None
            raise OSError(str(e) or type(e).__name__)
        if resp.getheader("Connection", "").lower() == "close":
            self.conn.close()
            self.conn = None
        try:
            parsed = json.loads(text) if text else None
        except ValueError:
            parsed = None
        return resp.status, parsed, resp

    def call(self, what, method, path, body=None, auth=True, ok=(200,)):
        """A call retried as a game client would (broken connections, 5xx, 429 after its
        Retry-After) up to TRIES requests; the answer, or None when it never came."""
        start = time.monotonic()
        last = ""
        for attempt in range(1, self.TRIES + 1):
            try:
                status, parsed, resp = self.request(method, path, body, auth)
            except OSError as e:
                status, parsed, last = None, None, "connection: %s" % e
            else:
                if status in ok:
                    self.stats.call_done(attempt, time.monotonic() - start, what)
                    return status, parsed
                if status == 401 and auth and what != "login":
                    self.login()
                    continue
                if status < 500 and status != 429:
                    with self.stats.lock:
                        self.stats.refused.append((self.index, what, status, parsed))
                    self.stats.call_done(attempt, time.monotonic() - start, what)
                    return None
                last = "HTTP %d %s" % (status, parsed)
            if self.stop.is_set():
                break
            pause = min(1.5, 0.05 * 2 ** attempt) * (0.5 + self.rng.random())
            if status == 429:
                pause = min(5.0, float(resp.getheader("Retry-After") or 1))
            time.sleep(pause)
        with self.stats.lock:
            self.stats.exhausted.append((self.index, what, last))
        self.stats.call_done(self.TRIES, time.monotonic() - start, what)
        return None

    # -- what a player does ------------------------------------------------------------------
    def login(self):
        r = self.call("login", "POST", "/v1/login",
                      {"deviceId": self.device, "createAccount": True,
                       "userName": "Faults %d" % self.index}, auth=False)
        if r:
            self.token = r[1]["token"]
            self.player_id = str(r[1]["playerId"])

    def key(self, kind):
        return "faults-%s-%04d-%08d" % (kind, self.index, self.seq)

    def statistic(self):
        # Each update carries a value of its own, so each shows as one row of the event table.
        self.seq += 1
        value, key = self.seq, self.key("stat")
        self.stats_sent.add(value)
        r = self.call("statistics", "POST", "/v1/statistics",
                      {"statistics": [{"name": "Coins", "value": value}],
                       "gameVersion": "faults", "idempotencyKey": key})
        if r:
            self.stats_acked[value] = key

    def unlock(self):
        self.seq += 1
        ach = self.rng.choice(ACHIEVEMENTS)
        r = self.call("achievement", "POST", "/v1/achievements/%s/unlock" % ach,
                      {"idempotencyKey": self.key("ach")})
        if r:
            self.achievements_acked.add(ach)

    def read_board(self):
        self.call("board", "GET", "/v1/leaderboards/%s/top?count=10" % BOARD, auth=False)

    def submit(self):
        self.seq += 1
        key = self.key("sub")
        recording, height = self.rng.choice(self.recordings)
        self.submit_keys.add(key)
        self.submitted += 1
        r = self.call("submission", "POST", "/v1/leaderboards/%s/scores" % BOARD,
                      {"score": height, "recording": recording, "idempotencyKey": key},
                      ok=(200, 202))
        if r:
            self.submissions_acked[key] = str(r[1]["submissionId"])
            self.best_claim = max(self.best_claim, height)

    def run(self):
        self.login()
        while not self.stop.is_set():
            if not self.gate.is_set():
                self.idle.set()
                self.gate.wait(0.2)
                continue
            self.idle.clear()
            if not self.token:
                self.login()
                continue
            roll = self.rng.random()
            if self.submit_now.is_set() and self.recordings:
                self.submit_now.clear()
                self.submit()
            elif roll < 0.05 and self.submitted < 3 and self.recordings:
                self.submit()
            elif roll < 0.12:
                self.unlock()
            elif roll < 0.30:
                self.read_board()
            else:
                self.statistic()
            time.sleep(self.rng.uniform(0.05, 0.15))
        self.idle.set()


# -- checks ----------------------------------------------------------------------------------
def rows(c, sql):
    return c.psql(c.primary_port(), sql, db="skybird")


def check(c, players, front):
    """Every player's record against PostgreSQL and the API's board: (lost, duplicates, notes)."""
    lost, dups, notes = 0, 0, []
    by_id = {p.player_id: p for p in players if p.player_id}
    counts = {}
    for pid, value, n in rows(c, "SELECT player_id, value, count(*) FROM stat_events "
                                 "WHERE game_version = 'faults' GROUP BY 1, 2"):
        counts[(pid, int(value))] = int(n)
    achieved = {(pid, a) for pid, a in rows(c, "SELECT player_id, id FROM achievements")}
    subs = {}
    for pid, sid in rows(c, "SELECT player_id, id FROM submissions"):
        subs.setdefault(pid, set()).add(sid)
    for pid, p in by_id.items():
        for value in p.stats_acked:
            n = counts.get((pid, value), 0)
            if n == 0:
                lost += 1
                notes.append("player %d: acknowledged statistic %d is missing" % (p.index, value))
        for value in p.stats_sent:
            n = counts.get((pid, value), 0)
            if n > 1:
                dups += n - 1
                notes.append("player %d: statistic %d applied %d times" % (p.index, value, n))
        for a in p.achievements_acked:
            if (pid, a) not in achieved:
                lost += 1
                notes.append("player %d: acknowledged %s is missing" % (p.index, a))
        have = subs.get(pid, set())
        for key, sid in p.submissions_acked.items():
            if sid not in have:
                lost += 1
                notes.append("player %d: acknowledged submission %s is missing" % (p.index, sid))
        if len(have) > len(p.submit_keys):
            dups += len(have) - len(p.submit_keys)
            notes.append("player %d: %d submissions stored for %d keys sent"
                         % (p.index, len(have), len(p.submit_keys)))
    # The board the API serves against PostgreSQL's best scores.
    truth = {(pid, int(score)) for pid, score in
             rows(c, "SELECT player_id, score FROM best_scores WHERE board = '%s'" % BOARD)}
    status, body = None, None
    # A server serves a top list it read up to 250 ms before again.
    time.sleep(0.3)
    for _ in range(40):
        conn = http.client.HTTPConnection("127.0.0.1", front, timeout=5)
        try:
            conn.request("GET", "/v1/leaderboards/%s/top?count=100" % BOARD)
            resp = conn.getresponse()
            status, body = resp.status, json.loads(resp.read() or b"null")
        except (OSError, ValueError):
            status = None
        finally:
            conn.close()
        if status == 200:
            break
        time.sleep(0.25)
    board = {(str(e["playerId"]), int(e["score"])) for e in (body or {}).get("entries", [])}
    board_ok = status == 200 and board == truth
    if not board_ok:
        notes.append("the board (%s entries, HTTP %s) differs from PostgreSQL's %d best scores: "
                     "missing %s, extra %s" % (len(board), status, len(truth),
                                               sorted(truth - board)[:5], sorted(board - truth)[:5]))
    return lost, dups, board_ok, len(truth), notes


def pending(c):
    return int(rows(c, "SELECT count(*) FROM submissions WHERE status = 'pending'")[0][0])


def settle(c, seconds):
    """Waits for the verifiers to finish every queued replay; the count still pending."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            n = pending(c)
        except RuntimeError:
            n = -1
        if n == 0:
            return 0
        time.sleep(0.25)
    return pending(c)


# -- faults ----------------------------------------------------------------------------------
def fault_server(c, phase, log, players):
    log("kill -9 server2 (pid %d)" % c.proc("server2")["pid"])
    c.kill("server2")
    c.wait_gone("server2")
    time.sleep(phase)
    c.start_server(2)
    log("server2 started again")


def fault_verifier(c, phase, log, players):
    # Mid-job: a few players submit now, and the first verifier seen holding one is killed.
    for p in players[:8]:
        p.submit_now.set()
    deadline = time.monotonic() + max(phase, 20)
    holder = None
    while time.monotonic() < deadline and not holder:
        got = rows(c, "SELECT claimed_by FROM submissions WHERE status = 'pending' AND "
                      "claimed_by LIKE 'verifier%' LIMIT 1")
        holder = got[0][0] if got and got[0][0] else None
        if not holder:
            time.sleep(0.02)
    name = holder or "verifier1"
    log("kill -9 %s (pid %d)%s" % (name, c.proc(name)["pid"],
                                    " while it holds a job" if holder else ", which held no job"))
    c.kill(name)
    c.wait_gone(name)
    time.sleep(phase)
    c.start_verifier(int(name[len("verifier"):]))
    log("%s started again" % name)
    return bool(holder)


def nft(*args):
    subprocess.run(["nft"] + list(args), check=True)


def fault_link(c, phase, log, players, cut=3.0):
    port = c.state["ports"]["pgbouncer"]
    log("cutting the servers' link to the database (tcp port %d) for %g s" % (port, cut))
    nft("add", "table", "inet", "skybird_faults")
    nft("add", "chain", "inet", "skybird_faults", "out",
        "{ type filter hook output priority 0 ; policy accept ; }")
    nft("add", "rule", "inet", "skybird_faults", "out", "tcp", "dport", str(port), "drop")
    nft("add", "rule", "inet", "skybird_faults", "out", "tcp", "sport", str(port), "drop")
    try:
        time.sleep(cut)
    finally:
        nft("delete", "table", "inet", "skybird_faults")
    log("link restored")
    time.sleep(phase)


def fault_redis(c, phase, log, players):
    # Scores accepted just before the kill are the ones a promoted replica may lack.
    for p in players[:8]:
        p.submit_now.set()
    time.sleep(1.0)
    old = c.redis_master_port()
    name = "redis-primary" if c.proc("redis-primary")["port"] == old else "redis-replica"
    log("kill -9 the Redis primary %s (port %s)" % (name, old))
    c.kill(name)
    c.wait_gone(name)
    clusterlib.wait_until(lambda: c.redis_master_port() not in (None, old), 30,
                          "Sentinel to promote the replica")
    log("Sentinel promoted port %d" % c.redis_master_port())
    time.sleep(phase)
    c.restart_redis(name)
    log("%s started again (Sentinel makes it a replica)" % name)


def fault_postgres(c, phase, log, players):
    log("kill -9 the PostgreSQL primary (pid %d)" % c.proc("pg-primary")["pid"])
    c.kill("pg-primary")
    c.wait_gone("pg-primary")
    c.promote()
    log("standby promoted; pgbouncer points at it")
    time.sleep(phase)


def prove_checks(c, players, front, log):
    """Damages what the checks read (an acknowledged statistic deleted, another applied twice,
    a board entry dropped from Redis) and asks the checks to see it: a harness whose checks
    cannot fail proves nothing. True when they saw all three."""
    victim = next((p for p in players if len(p.stats_acked) >= 2), None)
    if not victim:
        return False
    first, second = sorted(victim.stats_acked)[:2]
    rows(c, "DELETE FROM stat_events WHERE player_id = %d AND game_version = 'faults' AND "
            "value = %d RETURNING 1" % (int(victim.player_id), first))
    rows(c, "INSERT INTO stat_events (player_id, name, value, game_version) VALUES "
            "(%d, 'Coins', %d, 'faults') RETURNING 1" % (int(victim.player_id), second))
    top = rows(c, "SELECT player_id FROM best_scores ORDER BY player_id LIMIT 1")
    if top:
        c.redis("ZREM", "lb:" + BOARD, top[0][0])
    lost, dups, board_ok, _, _ = check(c, players, front)
    log("the checks on damaged data: %d lost, %d duplicates, board %s"
        % (lost, dups, "equal" if board_ok else "differs"))
    return lost == 1 and dups == 1 and (not top or not board_ok)


# -- the run ---------------------------------------------------------------------------------
def make_recordings(game, content, work, count, log):
    """Real attempts played by the game's bot (Level1, Level2...), with the heights reached."""
    out = []
    for seed in range(1, count + 1):
        path = os.path.join(work, "attempt%d.json" % seed)
        subprocess.run([game, "--headless", "--content", content, "--data-dir",
                        os.path.join(work, "rec%d" % seed), "--scene", "Level%d" % seed, "--bot",
                        "--seed", str(seed), "--record-attempt", path],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(path) as f:
            rec = json.load(f)
        out.append((rec, int(rec["claimedHeightKm"])))
    log("recorded %d attempts by the bot (heights %s km)" % (len(out), [h for _, h in out]))
    return out


def inside(a):
    t0 = time.monotonic()

    def log(msg):
        print("[%6.1fs] %s" % (time.monotonic() - t0, msg), flush=True)

    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    work = os.path.abspath(a.dir)
    c = clusterlib.Cluster(os.path.join(work, "cluster"))
    os.makedirs(work, exist_ok=True)
    recordings = make_recordings(a.game_binary, a.content, work, 3, log)
    log("starting the cluster")
    c.start(0, 3, 2, a.server_binary, a.game_binary, a.content,
            extra_server_args=["--rate-per-address", "0", "--rate-per-player", "0"],
            verify_lease=a.lease)
    front = c.state["ports"]["front"]
    stats = Stats()
    gate, stop = threading.Event(), threading.Event()
    gate.set()
    players = [Player(i, front, a.seed, recordings, stats, gate, stop) for i in range(a.players)]
    for p in players:
        p.start()
    report = {"players": a.players, "phase_seconds": a.phase, "faults": [], "lost": 0,
              "duplicates": 0, "board_mismatches": 0}
    ok = True
    try:
        time.sleep(a.phase)
        for fault in a.faults:
            injected = {"server": fault_server, "verifier": fault_verifier, "link": fault_link,
                        "redis": fault_redis, "postgres": fault_postgres}[fault](c, a.phase, log, players)
            gate.clear()
            for p in players:
                p.idle.wait(Player.TRIES * 2 + Player.TIMEOUT)
            left = settle(c, 90)
            lost, dups, board_ok, entries, notes = check(c, players, front)
            entry = {"fault": fault, "lost": lost, "duplicates": dups, "board_equal": board_ok,
                     "board_entries": entries, "pending_after": left, "requests": stats.requests,
                     "longest_pause_seconds": round(stats.phase_pause, 3)}
            stats.phase_pause = 0.0
            if fault == "verifier":
                entry["killed_mid_job"] = bool(injected)
            report["faults"].append(entry)
            report["lost"] += lost
            report["duplicates"] += dups
            report["board_mismatches"] += 0 if board_ok else 1
            log("after %s: %d lost, %d duplicates, board %s (%d entries), %d replays pending, "
                "longest pause %.2f s" % (fault, lost, dups, "equal" if board_ok else "DIFFERS",
                                          entries, left, entry["longest_pause_seconds"]))
            for n in notes[:10]:
                log("  " + n)
            ok = ok and lost == 0 and dups == 0 and board_ok and left == 0
            gate.set()
            time.sleep(a.phase / 2)
        gate.clear()
        for p in players:
            p.idle.wait(Player.TRIES * 2 + Player.TIMEOUT)
        report["checks_see_damage"] = prove_checks(c, players, front, log)
        ok = ok and report["checks_see_damage"]
    finally:
        stop.set()
        gate.set()
        for p in players:
            p.join(Player.TRIES * 2 + Player.TIMEOUT)
        c.stop()
    acked = sum(len(p.stats_acked) + len(p.achievements_acked) + len(p.submissions_acked)
                for p in players)
    report.update({"requests": stats.requests, "calls": stats.calls, "retried_calls": stats.retried,
                   "acknowledged_writes": acked, "exhausted_retries": len(stats.exhausted),
                   "refused": len(stats.refused), "longest_pause_seconds":
                   round(stats.longest_pause, 3), "longest_pause_call": stats.longest_what,
                   "seconds": round(time.monotonic() - t0, 1)})
    ok = ok and not stats.exhausted and not stats.refused and len(report["faults"]) == len(a.faults)
    for e in stats.exhausted[:5]:
        log("out of tries: player %d %s (%s)" % e)
    for e in stats.refused[:5]:
        log("refused: player %d %s: HTTP %s %s" % e)
    report["passed"] = ok
    print(json.dumps(report, indent=1))
    if a.json:
        with open(a.json, "w") as f:
            json.dump(report, f, indent=1)
    print("%s: %d faults injected, %d requests (%d calls, %d retried), %d acknowledged writes, "
          "%d lost, %d duplicates, longest pause %.2f s (%s), %d calls out of tries"
          % ("passed" if ok else "FAILED", len(report["faults"]), stats.requests, stats.calls,
             stats.retried, acked, report["lost"], report["duplicates"], stats.longest_pause,
             stats.longest_what, len(stats.exhausted)))
    return 0 if ok else 1


def outside(a):
    """Makes the namespace, runs the harness in it, and removes it with all left in it."""
    if os.geteuid() != 0:
        print("cluster_faults: needs root (a network namespace and nftables)", file=sys.stderr)
        return 2
    ns = "skybird-faults-%d" % os.getpid()
    subprocess.run(["ip", "netns", "add", ns], check=True)
    try:
        cmd = ["ip", "netns", "exec", ns, sys.executable, os.path.abspath(__file__), "--inside"]
        cmd += sys.argv[1:]
        return subprocess.run(cmd).returncode
    finally:
        # Whatever a failed run left in the namespace goes with it, by PID.
        out = subprocess.run(["ip", "netns", "pids", ns], capture_output=True, text=True).stdout
        for pid in out.split():
            try:
                os.kill(int(pid), signal.SIGKILL)
            except ProcessLookupError:
                pass
        subprocess.run(["ip", "netns", "del", ns])


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--inside", action="store_true", help=argparse.SUPPRESS)
    ap.add_argument("--players", type=int, default=30)
    ap.add_argument("--phase", type=float, default=6.0, help="seconds of load around each fault")
    ap.add_argument("--faults", default=",".join(FAULTS))
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--lease", type=int, default=5, help="seconds a verifier's job claim lasts")
    ap.add_argument("--dir", help="where the cluster lives (default: a new folder in /tmp, "
                    "removed after a run that passed)")
    ap.add_argument("--json", help="write the report here too")
    ap.add_argument("--build", default=os.path.join(ROOT, "build"),
                    help="the build folder of skybird-server and the game")
    ap.add_argument("--content", default=os.path.join(ROOT, "content"))
    a = ap.parse_args()
    a.build = os.path.abspath(a.build)
    a.server_binary = os.path.join(a.build, "server", "skybird-server")
    a.game_binary = os.path.join(a.build, "skybird")
    a.faults = [f for f in a.faults.split(",") if f]
    if not a.inside and not a.dir:
        # In /tmp, which every user reaches: PostgreSQL runs as its own user.
        a.dir = tempfile.mkdtemp(prefix="skybird-faults-")
        os.chmod(a.dir, 0o755)
        sys.argv += ["--dir", a.dir]
        a.made_dir = True
    bad = [f for f in a.faults if f not in FAULTS]
    if bad:
        ap.error("unknown fault(s) %s; the faults are %s" % (bad, ",".join(FAULTS)))
    if a.inside:
        return inside(a)
    code = outside(a)
    if code == 0 and getattr(a, "made_dir", False):
        shutil.rmtree(a.dir, ignore_errors=True)
    elif getattr(a, "made_dir", False):
        print("the cluster's folder (logs) is kept in %s" % a.dir)
    return code


if __name__ == "__main__":
    sys.exit(main())
