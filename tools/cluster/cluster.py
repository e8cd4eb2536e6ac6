#!/usr/bin/env python3
"""The game's backend as a cluster on one machine, every part its own process on 127.0.0.1,
all in one private folder (default build-cluster/):

    PostgreSQL primary  <- streaming (synchronous) -- PostgreSQL standby (pg_basebackup)
    pgbouncer (transaction pooling) in front of the primary: the servers' one database address
    Redis primary  <- replication -- Redis replica; three Sentinels watch them
    skybird-server x N (stateless) behind HAProxy (health checks on /v1/ready)
    skybird-server --verifier-only x M: take replay jobs from PostgreSQL's queue

    tools/cluster/cluster.py start [--dir DIR] [--port PORT] [--servers N] [--verifiers M]
    tools/cluster/cluster.py status|stop|promote [--dir DIR]

Every process is started by this script, its PID kept in DIR/cluster.json, and stopped by that
PID (checked with its start time, so a reused PID is never signalled). Passwords are made
at start, kept in DIR/secrets/ (mode 0600), and never printed or put on a command line.
PostgreSQL and pgbouncer refuse to run as root: as root they run as the 'postgres' user.
"""
import argparse
import json
import os
import pwd
import secrets
import shutil
import signal
import socket
import subprocess
import sys
import time
import urllib.request

PG_BIN = os.environ.get("SKYBIRD_PG_BIN", "/usr/lib/postgresql/15/bin")
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
NODE_GAME = os.environ.get("SKYBIRD_NODE_GAME", os.path.join(ROOT, "build-web", "skybird-verify.js"))
SENTINEL_MASTER = "skybird"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def port_open(port, host="127.0.0.1"):
    try:
        with socket.create_connection((host, port), timeout=0.5):
            return True
    except OSError:
        return False


def wait_until(check, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if check():
            return
        time.sleep(0.05)
    raise RuntimeError("timed out after %gs waiting for %s" % (seconds, what))


def http_status(port, path, timeout=2.0):
    try:
        with urllib.request.urlopen("http://127.0.0.1:%d%s" % (port, path), timeout=timeout) as r:
            return r.status
    except urllib.error.HTTPError as e:
        return e.code
    except OSError:
        return None


def start_ticks(pid):
    """When PID started (clock ticks since boot), None when there is no such live process: with
    the PID it names one process for good, as a PID alone does not once it is reused."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return None if fields[0] in ("Z", "X") else int(fields[19])


def alive(proc):
    """True while PROC's PID is still the process that was started."""
    return start_ticks(proc["pid"]) == proc["started"]


def redis_command(port, *args, timeout=2.0, password=None):
    """One command over RESP (after AUTH with PASSWORD): the reply decoded (str, int, list,
    None) or an Exception."""
    def encode(cmd):
        return ("*%d\r\n" % len(cmd) + "".join(
            "$%d\r\n%s\r\n" % (len(str(a).encode()), a) for a in cmd)).encode()

    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
        if password:
            s.sendall(encode(["AUTH", password]))
        s.sendall(encode(args))
        f = s.makefile("rb")

        def read():
            line = f.readline().rstrip(b"\r\n")
            kind, rest = line[:1], line[1:].decode(errors="replace")
            if kind == b"+":
                return rest
            if kind == b"-":
                return RuntimeError(rest)
            if kind == b":":
                return int(rest)
            if kind == b"$":
                n = int(rest)
                if n < 0:
                    return None
                data = f.read(n + 2)[:-2]
                return data.decode(errors="replace")
            if kind == b"*":
                n = int(rest)
                return None if n < 0 else [read() for _ in range(n)]
            raise RuntimeError("bad reply %r" % line)

        if password:
            auth = read()
            if isinstance(auth, Exception):
                return auth
        return read()


class Cluster:
    def __init__(self, root, cpus=None):
        """CPUS: the cores each process is started on ({name or name without its number:
        "0,1"}, "*" for the rest; none: wherever the system puts them)."""
        self.root = os.path.abspath(root)
        self.cpus = dict(cpus or {})
        self.state_file = os.path.join(self.root, "cluster.json")
        self.state = None
        if os.path.exists(self.state_file):
            with open(self.state_file) as f:
                self.state = json.load(f)
        self.pg_user = None
        if os.geteuid() == 0:
            self.pg_user = pwd.getpwnam("postgres")

    # -- helpers ---------------------------------------------------------------------------
    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def save(self):
        tmp = self.state_file + ".tmp"
        with open(tmp, "w") as f:
            json.dump(self.state, f, indent=1)
        os.replace(tmp, self.state_file)

    def as_pg(self, cmd):
        """CMD run as the database's user: setpriv execs it, so the PID is the program's own."""
        if not self.pg_user:
            return cmd
        return ["setpriv", "--reuid=postgres", "--regid=postgres", "--init-groups", "--"] + cmd

    def give_pg(self, *paths):
        if self.pg_user:
            for p in paths:
                os.chown(p, self.pg_user.pw_uid, self.pg_user.pw_gid)

    def run_pg(self, cmd, env=None, input=None):
        r = subprocess.run(self.as_pg(cmd), cwd="/", env=env, input=input, capture_output=True,
                           text=True)
        if r.returncode != 0:
            raise RuntimeError("%s failed: %s" % (os.path.basename(cmd[0]), r.stderr.strip()))
        return r.stdout

    def secret(self, name):
        with open(self.path("secrets", name)) as f:
            return f.read().strip()

    def cores_of(self, name):
        return self.cpus.get(name) or self.cpus.get(name.rstrip("0123456789")) or self.cpus.get("*")

    def spawn(self, name, cmd, program, log, env=None, port=None, extra=None):
        """Starts CMD in the background; its record (PID, program, port, log) in the state."""
        cores = self.cores_of(name)
        if cores:
            # taskset execs the program, so the PID is still the program's own; its threads
            # and children (PostgreSQL's backends, a verifier's replays) stay on those cores.
            cmd = ["taskset", "-c", cores] + cmd
        out = open(log, "ab")
        proc = subprocess.Popen(cmd, stdout=out, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                cwd=self.root, env=env, start_new_session=True)
        out.close()
        rec = {"name": name, "pid": proc.pid, "started": start_ticks(proc.pid), "program": program,
               "log": log}
        if port:
            rec["port"] = port
        rec.update(extra or {})
        self.state["processes"].append(rec)
        self.save()
        return rec

    def proc(self, name):
        for p in self.state["processes"]:
            if p["name"] == name:
                return p
        raise KeyError(name)

    def procs(self, prefix):
        return [p for p in self.state["processes"] if p["name"].startswith(prefix)]

    def psql(self, port, sql, db="postgres", variables=None):
        """SQL as the database's superuser over the private socket; rows as lists."""
        cmd = [os.path.join(PG_BIN, "psql"), "-h", self.path("run"), "-p", str(port), "-d", db,
               "-U", "postgres", "-AtX", "-F", "\t", "-v", "ON_ERROR_STOP=1"]
        for k, v in (variables or {}).items():
            cmd += ["-v", "%s=%s" % (k, v)]
        out = self.run_pg(cmd, input=sql)
        return [line.split("\t") for line in out.splitlines() if line]

    def pg_ready(self, port):
        r = subprocess.run([os.path.join(PG_BIN, "pg_isready"), "-q", "-h", "127.0.0.1", "-p",
                            str(port)])
        return r.returncode == 0

    # -- start -----------------------------------------------------------------------------
    def start(self, front_port, servers, verifiers, server_binary, game_binary, content,
              extra_server_args=(), verify_lease=None):
        if self.state and any(alive(p) for p in self.state["processes"]):
            raise RuntimeError("a cluster runs in %s already: stop it first" % self.root)
        if front_port and port_open(front_port):
            raise RuntimeError("port %d is taken: give another with --port" % front_port)
        if os.path.exists(self.root):
            shutil.rmtree(self.root)
        for d in ("", "secrets", "run", "logs", "pg", "redis", "verify"):
            os.makedirs(self.path(d), exist_ok=True)
        os.chmod(self.root, 0o755)
        os.chmod(self.path("secrets"), 0o700)
        if self.pg_user and subprocess.run(self.as_pg(["test", "-x", self.root])).returncode:
            raise RuntimeError("the postgres user cannot reach %s (a folder above it is closed "
                               "to others): give --dir a folder it can reach, such as one in "
                               "/tmp" % self.root)
        ports = {k: free_port() for k in ("pg_primary", "pg_standby", "pgbouncer", "redis_primary",
                                          "redis_replica", "sentinel1", "sentinel2", "sentinel3")}
        ports["front"] = front_port or free_port()
        for i in range(1, servers + 1):
            ports["server%d" % i] = free_port()
        self.state = {"root": self.root, "ports": ports, "processes": [], "servers": servers,
                      "verifiers": verifiers, "pg_primary": "pg-primary"}
        self.save()
        self.make_secrets()
        self.start_postgres()
        self.start_pgbouncer(ports["pg_primary"])
        self.start_redis()
        if server_binary:
            self.start_servers(server_binary, game_binary, content, servers, verifiers,
                               list(extra_server_args), verify_lease)
        self.start_haproxy(servers)
        if server_binary:
            wait_until(lambda: http_status(ports["front"], "/v1/ready") == 200, 60,
                       "the balancer to answer ready")

    def make_secrets(self):
        for name in ("pg-skybird", "pg-replicator", "redis"):
            with open(os.open(self.path("secrets", name), os.O_WRONLY | os.O_CREAT, 0o600), "w") as f:
                f.write(secrets.token_hex(24) + "\n")
        ports = self.state["ports"]
        app, repl = self.secret("pg-skybird"), self.secret("pg-replicator")
        # The servers' (this user's) and the database user's own copies of the password file.
        lines = "".join("127.0.0.1:%d:*:skybird:%s\n" % (ports[k], app)
                        for k in ("pg_primary", "pg_standby", "pgbouncer"))
        lines += "".join("127.0.0.1:%d:*:replicator:%s\n" % (ports[k], repl)
                         for k in ("pg_primary", "pg_standby"))
        for name in ("pgpass", "pgpass-postgres"):
            p = self.path("secrets", name)
            with open(os.open(p, os.O_WRONLY | os.O_CREAT, 0o600), "w") as f:
                f.write(lines)
        self.give_pg(self.path("secrets", "pgpass-postgres"))
        # pgbouncer's list of who may log in, and the password it logs in to PostgreSQL with.
        p = self.path("secrets", "pgbouncer-users")
        with open(os.open(p, os.O_WRONLY | os.O_CREAT, 0o600), "w") as f:
            f.write('"skybird" "%s"\n' % app)
        self.give_pg(p)
        if self.pg_user:
            os.chmod(self.path("secrets"), 0o711)  # the postgres user reaches only its own files

    def pg_conf(self, port):
        return ("listen_addresses = '127.0.0.1'\nport = %d\nunix_socket_directories = '%s'\n"
                "max_connections = 200\nshared_buffers = 128MB\nfsync = on\n"
                "wal_level = replica\nmax_wal_senders = 10\nmax_replication_slots = 10\n"
                "wal_keep_size = 256MB\nhot_standby = on\nwal_sender_timeout = 5s\n"
                "wal_receiver_timeout = 5s\n" % (port, self.path("run")))

    def start_postgres(self):
        ports = self.state["ports"]
        primary, standby = self.path("pg", "primary"), self.path("pg", "standby")
        self.give_pg(self.path("pg"), self.path("run"))
        os.chmod(self.path("run"), 0o700)
        # The superuser logs in only over the private socket; every TCP login needs a password.
        self.run_pg([os.path.join(PG_BIN, "initdb"), "-D", primary, "-U", "postgres", "-E", "UTF8",
                     "--auth-local=trust", "--auth-host=scram-sha-256", "--no-sync"])
        with open(os.path.join(primary, "postgresql.conf"), "a") as f:
            f.write(self.pg_conf(ports["pg_primary"]))
        self.spawn_postgres("pg-primary", primary, ports["pg_primary"])
        self.psql(ports["pg_primary"],
                  "CREATE ROLE skybird LOGIN PASSWORD :'app';\n"
                  "CREATE ROLE replicator REPLICATION LOGIN PASSWORD :'repl';\n"
                  "CREATE DATABASE skybird OWNER skybird;\n",
                  variables={"app": self.secret("pg-skybird"), "repl": self.secret("pg-replicator")})
        # The standby: a base backup of the primary, streaming from a slot of its own.
        env = dict(os.environ, PGPASSFILE=self.path("secrets", "pgpass-postgres"))
        self.run_pg([os.path.join(PG_BIN, "pg_basebackup"), "-h", "127.0.0.1", "-p",
                     str(ports["pg_primary"]), "-U", "replicator", "-D", standby, "-X", "stream",
                     "-C", "-S", "standby1", "-R", "-w", "--no-sync", "-c", "fast"], env=env)
        # After the lines -R wrote there, so these are the ones that hold.
        with open(os.path.join(standby, "postgresql.auto.conf"), "a") as f:
            f.write("port = %d\n" % ports["pg_standby"])
            # Once promoted it has no standby of its own to wait for.
            f.write("synchronous_standby_names = ''\n")
            f.write("primary_conninfo = 'host=127.0.0.1 port=%d user=replicator passfile=%s "
                    "application_name=standby1'\nprimary_slot_name = 'standby1'\n"
                    % (ports["pg_primary"], self.path("secrets", "pgpass-postgres")))
        self.spawn_postgres("pg-standby", standby, ports["pg_standby"])
        # From now on a commit is acknowledged once the standby has it on disk too, so promoting
        # the standby loses no acknowledged write. (Set only now: until the standby streams,
        # every commit would wait for it.)
        self.psql(ports["pg_primary"], "ALTER SYSTEM SET synchronous_standby_names = 'standby1';\n"
                  "ALTER SYSTEM SET synchronous_commit = 'on';\nSELECT pg_reload_conf();\n")
        wait_until(lambda: self.psql(ports["pg_primary"],
                                     "SELECT count(*) FROM pg_stat_replication "
                                     "WHERE application_name = 'standby1' AND sync_state = 'sync'")
                   == [["1"]], 60, "the standby to stream synchronously")

    def spawn_postgres(self, name, data, port):
        cmd = self.as_pg([os.path.join(PG_BIN, "postgres"), "-D", data])
        self.spawn(name, cmd, "postgres", self.path("logs", name + ".log"), port=port,
                   extra={"data": data})
        wait_until(lambda: self.pg_ready(port), 60, name)

    def pgbouncer_ini(self, pg_port):
        ports = self.state["ports"]
        return """[databases]
skybird = host=127.0.0.1 port=%d dbname=skybird
[pgbouncer]
listen_addr = 127.0.0.1
listen_port = %d
unix_socket_dir =
auth_type = scram-sha-256
auth_file = %s
; Transactions share a few server connections: the servers' many request threads hold
; client connections here, not PostgreSQL backends.
pool_mode = transaction
default_pool_size = 20
max_client_conn = 1000
server_login_retry = 1
server_connect_timeout = 3
query_wait_timeout = 20
ignore_startup_parameters = extra_float_digits
""" % (pg_port, ports["pgbouncer"], self.path("secrets", "pgbouncer-users"))

    def start_pgbouncer(self, pg_port):
        ini = self.path("pgbouncer.ini")
        with open(ini, "w") as f:
            f.write(self.pgbouncer_ini(pg_port))
        self.give_pg(ini)
        self.spawn("pgbouncer", self.as_pg(["pgbouncer", ini]), "pgbouncer",
                   self.path("logs", "pgbouncer.log"), port=self.state["ports"]["pgbouncer"])
        wait_until(lambda: port_open(self.state["ports"]["pgbouncer"]), 30, "pgbouncer")

    def start_redis(self):
        ports = self.state["ports"]
        os.chmod(self.path("redis"), 0o700)  # their files hold the password
        for name, port, extra in (("redis-primary", ports["redis_primary"], ""),
                                  ("redis-replica", ports["redis_replica"],
                                   "replicaof 127.0.0.1 %d\n" % ports["redis_primary"])):
            d = self.path("redis", name)
            os.makedirs(d)
            conf = os.path.join(d, "redis.conf")
            # Clients, the replica and the Sentinels all log in; the file holds the password,
            # so only this user reads it.
            with open(os.open(conf, os.O_WRONLY | os.O_CREAT, 0o600), "w") as f:
                f.write("bind 127.0.0.1\nport %d\ndir %s\nappendonly yes\nappendfsync everysec\n"
                        "save \"\"\ndaemonize no\nrequirepass %s\nmasterauth %s\n%s"
                        % (port, d, self.secret("redis"), self.secret("redis"), extra))
            self.spawn(name, ["redis-server", conf], "redis-server",
                       self.path("logs", name + ".log"), port=port, extra={"conf": conf})
            wait_until(lambda: port_open(port), 30, name)
        wait_until(lambda: "master_link_status:up" in str(redis_command(
            ports["redis_replica"], "INFO", "replication", password=self.secret("redis"))), 30,
            "the Redis replica to sync")
        for i in (1, 2, 3):
            port = ports["sentinel%d" % i]
            d = self.path("redis", "sentinel%d" % i)
            os.makedirs(d)
            conf = os.path.join(d, "sentinel.conf")
            with open(os.open(conf, os.O_WRONLY | os.O_CREAT, 0o600), "w") as f:
                pw = self.secret("redis")
                f.write("bind 127.0.0.1\nport %d\ndir %s\nrequirepass %s\n"
                        "sentinel sentinel-pass %s\nsentinel monitor %s 127.0.0.1 %d 2\n"
                        "sentinel auth-pass %s %s\n"
                        "sentinel down-after-milliseconds %s 1000\n"
                        "sentinel failover-timeout %s 10000\n"
                        "sentinel parallel-syncs %s 1\n"
                        % (port, d, pw, pw, SENTINEL_MASTER, ports["redis_primary"],
                           SENTINEL_MASTER, pw, SENTINEL_MASTER, SENTINEL_MASTER, SENTINEL_MASTER))
            self.spawn("sentinel%d" % i, ["redis-server", conf, "--sentinel"], "redis-server",
                       self.path("logs", "sentinel%d.log" % i), port=port)
            wait_until(lambda: port_open(port), 30, "sentinel%d" % i)

    def restart_redis(self, name):
        """Starts a stopped Redis instance again as it was; Sentinel turns a former primary into
        a replica of the one it promoted."""
        old = self.proc(name)
        if alive(old):
            raise RuntimeError(name + " still runs")
        self.forget(name)
        self.spawn(name, ["redis-server", old["conf"]], "redis-server", old["log"],
                   port=old["port"], extra={"conf": old["conf"]})
        wait_until(lambda: port_open(old["port"]), 30, name)

    def sentinels(self):
        p = self.state["ports"]
        return ",".join("127.0.0.1:%d" % p["sentinel%d" % i] for i in (1, 2, 3))

    def server_env(self):
        return dict(os.environ, PGPASSFILE=self.path("secrets", "pgpass"),
                    SKYBIRD_REDIS_PASSWORD=self.secret("redis"))

    def redis(self, *args):
        """One command to the Redis primary of now."""
        return redis_command(self.redis_master_port(), *args, password=self.secret("redis"))

    def server_args(self, game_binary, content):
        ports = self.state["ports"]
        args = ["--database-url", "postgresql://skybird@127.0.0.1:%d/skybird" % ports["pgbouncer"],
                "--redis", "sentinel:%s/%s" % (self.sentinels(), SENTINEL_MASTER)]
        if game_binary:
            args += ["--verifier", game_binary]
        if content:
            args += ["--content", content]
        # Browser recordings replay on the game's Node build where it is built.
        node = shutil.which("node")
        if node and os.path.exists(NODE_GAME):
            args += ["--web-verifier", "%s %s" % (node, NODE_GAME)]
        return args

    def start_servers(self, binary, game_binary, content, servers, verifiers, extra, lease):
        self.state["server_binary"] = binary
        self.state["server_args"] = self.server_args(game_binary, content) + extra
        # How long a verifier's claim on a job lasts before another may take it.
        self.state["verifier_args"] = ["--verify-lease-seconds", str(lease)] if lease else []
        self.save()
        for i in range(1, servers + 1):
            self.start_server(i)
        for i in range(1, verifiers + 1):
            self.start_verifier(i)

    def start_server(self, i):
        port = self.state["ports"]["server%d" % i]
        cmd = [self.state["server_binary"], "--listen", "127.0.0.1:%d" % port,
               "--trust-forwarded", "--drain-seconds", "2", "--verifiers", "0",
               "--verify-dir", self.path("verify", "server%d" % i)] + self.state["server_args"]
        name = "server%d" % i
        self.forget(name)
        self.spawn(name, cmd, os.path.basename(self.state["server_binary"]),
                   self.path("logs", name + ".log"), env=self.server_env(), port=port)
        wait_until(lambda: http_status(port, "/v1/ready") == 200, 60, name + " to be ready")

    def start_verifier(self, i):
        name = "verifier%d" % i
        cmd = [self.state["server_binary"], "--verifier-only", "--verifiers", "1",
               "--verifier-name", name, "--verify-dir", self.path("verify", name)] + \
            self.state["server_args"] + self.state["verifier_args"]
        self.forget(name)
        self.spawn(name, cmd, os.path.basename(self.state["server_binary"]),
                   self.path("logs", name + ".log"), env=self.server_env())

    def forget(self, name):
        self.state["processes"] = [p for p in self.state["processes"] if p["name"] != name]
        self.save()

    def start_haproxy(self, servers):
        ports = self.state["ports"]
        lines = ["server s%d 127.0.0.1:%d check" % (i, ports["server%d" % i])
                 for i in range(1, servers + 1)]
        cfg = self.path("haproxy.cfg")
        with open(cfg, "w") as f:
            f.write("""global
  stats socket %s mode 600 level admin
defaults
  mode http
  option http-keep-alive
  option forwardfor
  timeout connect 1s
  timeout client 30s
  timeout server 30s
  timeout http-request 10s
  # A request that found no connection (a server just killed) goes to another server.
  retries 2
  option redispatch 1
  retry-on conn-failure empty-response
frontend api
  bind 127.0.0.1:%d
  default_backend servers
backend servers
  balance leastconn
  option httpchk GET /v1/ready
  http-check expect status 200
  # Checked every half second; two failures take a server out, two successes bring it back.
  default-server inter 500ms fall 2 rise 2 on-marked-down shutdown-sessions
  %s
""" % (self.path("run", "haproxy.sock"), ports["front"], "\n  ".join(lines)))
        self.spawn("haproxy", ["haproxy", "-db", "-f", cfg], "haproxy",
                   self.path("logs", "haproxy.log"), port=ports["front"])
        wait_until(lambda: port_open(ports["front"]), 30, "haproxy")

    # -- faults and operations ---------------------------------------------------------------
    def kill(self, name, sig=signal.SIGKILL):
        p = self.proc(name)
        if alive(p):
            os.kill(p["pid"], sig)
        return p

    def wait_gone(self, name, seconds=30):
        p = self.proc(name)
        wait_until(lambda: not alive(p), seconds, name + " to end")

    def promote(self):
        """Promotes the standby when the primary is gone, and points pgbouncer at it: the
        servers keep their one database address and reconnect through it."""
        primary = self.proc("pg-primary")
        if alive(primary):
            raise RuntimeError("the primary still runs: stop it first (a promoted standby beside "
                               "a live primary would split the writes)")
        standby = self.proc("pg-standby")
        self.run_pg([os.path.join(PG_BIN, "pg_ctl"), "-D", standby["data"], "promote", "-w",
                     "-t", "60"])
        wait_until(lambda: self.psql(standby["port"], "SELECT pg_is_in_recovery()") == [["f"]],
                   60, "the promoted standby to take writes")
        with open(self.path("pgbouncer.ini"), "w") as f:
            f.write(self.pgbouncer_ini(standby["port"]))
        os.kill(self.proc("pgbouncer")["pid"], signal.SIGHUP)  # reload: the new address
        self.state["pg_primary"] = "pg-standby"
        self.save()

    def primary_port(self):
        return self.proc(self.state["pg_primary"])["port"]

    def redis_master_port(self):
        p = self.state["ports"]
        for i in (1, 2, 3):
            try:
                addr = redis_command(p["sentinel%d" % i], "SENTINEL", "get-master-addr-by-name",
                                     SENTINEL_MASTER, password=self.secret("redis"))
                if isinstance(addr, list):
                    return int(addr[1])
            except OSError:
                pass
        return None

    # -- stop and status ---------------------------------------------------------------------
    def stop(self):
        if not self.state:
            print("no cluster in %s" % self.root)
            return
        # The balancer first (no new requests), the servers next (each drains), the stores last.
        order = ["haproxy", "server", "verifier", "sentinel", "redis", "pgbouncer", "pg-standby",
                 "pg-primary"]
        procs = sorted(self.state["processes"],
                       key=lambda p: next(i for i, o in enumerate(order) if p["name"].startswith(o)))
        for p in procs:
            if not alive(p):
                continue
            # PostgreSQL's fast shutdown (SIGINT) ends its sessions instead of waiting for them.
            # The signal is sent again every 2 s: Redis declines one while it writes its
            # append-only file and takes the next.
            sig = signal.SIGINT if p["program"] == "postgres" else signal.SIGTERM
            try:
                for _ in range(15):
                    if not alive(p):
                        break
                    os.kill(p["pid"], sig)
                    try:
                        wait_until(lambda: not alive(p), 2, p["name"])
                    except RuntimeError:
                        pass
                if alive(p):
                    raise RuntimeError(p["name"])
            except RuntimeError:
                print("%s did not stop in 30 s: killed" % p["name"])
                os.kill(p["pid"], signal.SIGKILL)
                wait_until(lambda: not alive(p), 10, p["name"])
        left = [p["name"] for p in self.state["processes"] if alive(p)]
        if left:
            raise RuntimeError("still running: " + ", ".join(left))
        print("cluster in %s stopped (%d processes)" % (self.root, len(procs)))

    def status(self):
        if not self.state:
            print("no cluster in %s" % self.root)
            return 1
        for p in self.state["processes"]:
            print("%-14s pid %-8d %-8s %s" % (p["name"], p["pid"], "up" if alive(p) else "DOWN",
                                               "127.0.0.1:%d" % p["port"] if "port" in p else ""))
        if alive(self.proc("haproxy")):
            print("balancer's servers:", ", ".join("%s %s" % s for s in self.balancer_view()))
        return 0

    def balancer_view(self):
        """(server, status) as HAProxy sees them."""
        with socket.socket(socket.AF_UNIX) as s:
            s.connect(self.path("run", "haproxy.sock"))
            s.sendall(b"show stat\n")
            data = b""
            while chunk := s.recv(65536):
                data += chunk
        rows = [line.split(",") for line in data.decode().splitlines() if line and line[0] != "#"]
        return [(r[1], r[17]) for r in rows if r[0] == "servers" and r[1] not in ("BACKEND",)]

    def describe(self):
        p = self.state["ports"]
        print("skybird cluster in %s" % self.root)
        print("  API (HAProxy)       http://127.0.0.1:%d/v1/" % p["front"])
        for i in range(1, self.state["servers"] + 1):
            if "server%d" % i in p:
                print("  server %d            127.0.0.1:%d" % (i, p["server%d" % i]))
        print("  PostgreSQL primary  127.0.0.1:%d, standby 127.0.0.1:%d, pgbouncer 127.0.0.1:%d"
              % (p["pg_primary"], p["pg_standby"], p["pgbouncer"]))
        print("  Redis primary       127.0.0.1:%d, replica 127.0.0.1:%d, sentinels %s"
              % (p["redis_primary"], p["redis_replica"], self.sentinels()))
        print("  logs in %s; stop with: bash tools/setup.sh cluster stop" % self.path("logs"))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("command", choices=["start", "stop", "status", "promote"])
    ap.add_argument("--dir", default=os.path.join(ROOT, "build-cluster"))
    ap.add_argument("--port", type=int, default=18080, help="the balancer's port (0: any)")
    ap.add_argument("--servers", type=int, default=3)
    ap.add_argument("--verifiers", type=int, default=2)
    ap.add_argument("--server-binary", default=os.path.join(ROOT, "build", "server", "skybird-server"))
    ap.add_argument("--game-binary", default=os.path.join(ROOT, "build", "skybird"))
    ap.add_argument("--content", default=os.path.join(ROOT, "content"))
    a = ap.parse_args()
    c = Cluster(a.dir)
    if a.command == "start":
        binary = a.server_binary if os.access(a.server_binary, os.X_OK) else None
        if not binary:
            print("no skybird-server at %s: starting the stores and the balancer only"
                  % a.server_binary)
        try:
            c.start(a.port, a.servers, a.verifiers, binary, a.game_binary, a.content)
        except BaseException:
            # A half-started cluster is not left running.
            if c.state:
                c.stop()
            raise
        c.describe()
        return 0
    if a.command == "stop":
        c.stop()
        return 0
    if a.command == "promote":
        c.promote()
        print("the standby is the primary now; pgbouncer points at it")
        return 0
    return c.status()


if __name__ == "__main__":
    sys.exit(main())
