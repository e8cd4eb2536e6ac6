"""Real PostgreSQL and Redis in a temporary folder, and skybird-server over them, for tests.

Each runs on a free port of 127.0.0.1 and is stopped (by its PID) when the harness closes.
PostgreSQL refuses to run as root: as root its folder is handed to the 'postgres' user (or
'nobody') and its programs run as that user.
"""
import http.client
import json
import os
import pwd
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

PG_BIN = os.environ.get("SKYBIRD_PG_BIN", "/usr/lib/postgresql/15/bin")
SKIP = 77  # ctest's SKIP_RETURN_CODE


def missing_servers():
    """The programs the tests need that this machine lacks."""
    need = [os.path.join(PG_BIN, "initdb"), os.path.join(PG_BIN, "pg_ctl")]
    missing = [p for p in need if not os.access(p, os.X_OK)]
    if not shutil.which("redis-server"):
        missing.append("redis-server")
    return missing


def skip_unless_servers():
    missing = missing_servers()
    if missing:
        print("SKIPPED: needs PostgreSQL 15 and Redis (missing: %s); "
              "bash tools/setup.sh server installs them" % ", ".join(missing))
        sys.exit(SKIP)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_until(check, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if check():
            return
        time.sleep(0.05)
    raise RuntimeError("timed out waiting for " + what)


class Postgres:
    def __init__(self, root):
        self.dir = os.path.join(root, "pg")
        self.sock = os.path.join(root, "pgsock")
        os.makedirs(self.dir)
        os.makedirs(self.sock)
        self.port = free_port()
        self.user = None
        if os.geteuid() == 0:
            for name in ("postgres", "nobody"):
                try:
                    self.user = pwd.getpwnam(name)
                    break
                except KeyError:
                    pass
            os.chmod(root, 0o755)
            for d in (self.dir, self.sock):
                os.chown(d, self.user.pw_uid, self.user.pw_gid)
        self.log = os.path.join(root, "pg.log")
        open(self.log, "w").close()
        if self.user:
            os.chown(self.log, self.user.pw_uid, self.user.pw_gid)
        self.run([os.path.join(PG_BIN, "initdb"), "-D", self.dir, "-U", "skybird",
                  "--auth=trust", "-E", "UTF8", "--no-sync"])
        with open(os.path.join(self.dir, "postgresql.conf"), "a") as f:
            f.write("listen_addresses = '127.0.0.1'\nport = %d\n" % self.port)
            f.write("unix_socket_directories = '%s'\nmax_connections = 200\n" % self.sock)
            f.write("fsync = on\nsynchronous_commit = on\nshared_buffers = 128MB\n")
        self.start()
        self.run([os.path.join(PG_BIN, "createdb"), "-h", "127.0.0.1", "-p", str(self.port),
                  "-U", "skybird", "skybird"])
        self.url = "postgresql://skybird@127.0.0.1:%d/skybird" % self.port

    def run(self, cmd, check=True):
        if self.user:
            cmd = ["runuser", "-u", self.user.pw_name, "--"] + cmd
        return subprocess.run(cmd, check=check, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, cwd="/")

    def ctl(self, *args):
        self.run([os.path.join(PG_BIN, "pg_ctl"), "-D", self.dir, "-l", self.log, "-w"] +
                 list(args))

    def start(self):
        self.ctl("start")

    def restart(self):
        self.ctl("restart", "-m", "fast")

    def stop(self):
        self.run([os.path.join(PG_BIN, "pg_ctl"), "-D", self.dir, "-w", "stop", "-m", "fast"],
                 check=False)

    def sql(self, query):
        """Rows of QUERY through psql, as lists of strings."""
        out = subprocess.run(["psql", self.url, "-AtX", "-F", "\t", "-c", query], check=True,
                             capture_output=True, text=True).stdout
        return [line.split("\t") for line in out.splitlines() if line]


class Redis:
    def __init__(self, root):
        self.port = free_port()
        self.proc = subprocess.Popen(
            ["redis-server", "--port", str(self.port), "--bind", "127.0.0.1", "--save", "",
             "--appendonly", "no", "--dir", root],
            stdout=open(os.path.join(root, "redis.log"), "w"), stderr=subprocess.STDOUT)
        wait_until(self.ping, 20, "redis")
        self.address = "127.0.0.1:%d" % self.port

    def command(self, *args):
        """One command over RESP; the reply's first line."""
        with socket.create_connection(("127.0.0.1", self.port), timeout=5) as s:
            out = "*%d\r\n" % len(args) + "".join(
                "$%d\r\n%s\r\n" % (len(str(a).encode()), a) for a in args)
            s.sendall(out.encode())
            return s.recv(65536).decode(errors="replace").split("\r\n")[0]

    def ping(self):
        try:
            return self.command("PING") == "+PONG"
        except OSError:
            return False

    def stop(self):
        self.proc.send_signal(signal.SIGTERM)
        self.proc.wait(timeout=20)


class Server:
    def __init__(self, root, binary, pg, redis, extra=(), access_log=True):
        self.port_file = os.path.join(root, "server.port")
        if os.path.exists(self.port_file):
            os.remove(self.port_file)
        self.log_path = os.path.join(root, "server.log")
        self.proc = subprocess.Popen(
            [binary, "--listen", "127.0.0.1:0", "--database-url", pg.url, "--redis",
             redis.address, "--port-file", self.port_file,
             "--verify-dir", os.path.join(root, "verify")] +
            (["--access-log"] if access_log else []) +
            ([] if "--drain-seconds" in extra else ["--drain-seconds", "0"]) + list(extra),
            stdout=self._log_file(), stderr=subprocess.STDOUT)
        wait_until(lambda: os.path.exists(self.port_file) or self.proc.poll() is not None, 60,
                   "the server")
        if self.proc.poll() is not None:
            raise RuntimeError("the server exited: " + self.log())
        self.port = int(open(self.port_file).read())

    def _log_file(self):
        self._out = open(self.log_path, "a")
        return self._out

    def log(self):
        with open(self.log_path) as f:
            return f.read()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            self.proc.wait(timeout=30)
        out = getattr(self, "_out", None)
        if out:
            out.close()
        return self.proc.returncode


class Client:
    """Keep-alive HTTP client of one server."""

    def __init__(self, port):
        self.port = port
        self.conn = None

    def request(self, method, path, body=None, token=None, raw=None, headers=None):
        """(status, parsed JSON body or None, response headers)."""
        h = dict(headers or {})
        if token:
            h["Authorization"] = "Bearer " + token
        data = raw if raw is not None else (json.dumps(body).encode() if body is not None else None)
        if data is not None:
            h["Content-Type"] = "application/json"
        for attempt in range(2):
            try:
                if self.conn is None:
                    self.conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=60)
                self.conn.request(method, path, body=data, headers=h)
                resp = self.conn.getresponse()
                text = resp.read()
                if resp.getheader("Connection", "").lower() == "close":
                    self.conn.close()
                    self.conn = None
                try:
                    parsed = json.loads(text) if text else None
                except ValueError:
                    parsed = None
                return resp.status, parsed, dict(resp.getheaders())
            except (ConnectionError, http.client.HTTPException, OSError):
                if self.conn:
                    self.conn.close()
                self.conn = None
                if attempt == 1:
                    raise
        raise AssertionError("unreachable")

    def login(self, device, name=None, create=True):
        body = {"deviceId": device, "createAccount": create}
        if name:
            body["userName"] = name
        status, answer, _ = self.request("POST", "/v1/login", body)
        assert status == 200, (status, answer)
        return answer


class Stack:
    """PostgreSQL, Redis and one server in a temporary folder; close() stops them all."""

    def __init__(self, binary, server_flags=(), access_log=True):
        self.root = tempfile.mkdtemp(prefix="skybird-server-test-")
        self.binary = binary
        self.pg = self.redis = self.server = None
        try:
            self.pg = Postgres(self.root)
            self.redis = Redis(self.root)
            self.flags = list(server_flags)
            self.access_log = access_log
            self.server = Server(self.root, binary, self.pg, self.redis, self.flags, access_log)
        except BaseException:
            self.close()
            raise

    def client(self):
        return Client(self.server.port)

    def restart_server(self, extra=()):
        self.server.stop()
        self.server = Server(self.root, self.binary, self.pg, self.redis, self.flags + list(extra),
                             self.access_log)

    def close(self):
        for part in (self.server, self.redis, self.pg):
            if part:
                try:
                    part.stop()
                except Exception as e:  # keep stopping the others
                    print("harness: stopping %s: %s" % (type(part).__name__, e))
        if os.environ.get("SKYBIRD_KEEP_TEST_DIR"):
            print("harness: kept", self.root)
        else:
            shutil.rmtree(self.root, ignore_errors=True)
