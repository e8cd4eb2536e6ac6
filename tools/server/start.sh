#!/usr/bin/env bash
# Starts private PostgreSQL 15 and Redis instances under a folder of their own (never the
# system's services), then skybird-server over them on 127.0.0.1, and prints its address.
#   bash tools/server/start.sh [BUILD_DIR] [RUN_DIR]   (defaults: build, build/server-run)
#   SKYBIRD_SERVER_PORT=N  the server's port (default 8080; 0 picks a free one)
# Everything keeps running after this script ends; tools/server/stop.sh stops it by the PIDs
# recorded in RUN_DIR.
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
run="$(mkdir -p "${2:-$build/server-run}" && cd "${2:-$build/server-run}" && pwd)"
pgbin=/usr/lib/postgresql/15/bin
server="$build/server/skybird-server"
[ -x "$server" ] || { echo "no $server: build it first (bash tools/setup.sh server)" >&2; exit 1; }

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# PostgreSQL will not run as root: its folder then belongs to the postgres user.
as_pg=()
if [ "$(id -u)" -eq 0 ]; then as_pg=(runuser -u postgres --); fi
mkdir -p "$run/pgsock"
if [ ! -f "$run/pg/PG_VERSION" ]; then
  mkdir -p "$run/pg"
  [ ${#as_pg[@]} -eq 0 ] || chown postgres: "$run/pg" "$run/pgsock"
  "${as_pg[@]}" "$pgbin/initdb" -D "$run/pg" -U skybird --auth=trust -E UTF8 >/dev/null
  pg_port="$(free_port)"
  {
    echo "listen_addresses = '127.0.0.1'"
    echo "port = $pg_port"
    echo "unix_socket_directories = '$run/pgsock'"
    echo "max_connections = 300"
  } >>"$run/pg/postgresql.conf"
fi
[ ${#as_pg[@]} -eq 0 ] || chown postgres: "$run/pgsock"
pg_port="$(sed -n 's/^port = //p' "$run/pg/postgresql.conf" | tail -1)"
touch "$run/pg.log"
[ ${#as_pg[@]} -eq 0 ] || chown postgres: "$run/pg.log"
if ! "${as_pg[@]}" "$pgbin/pg_ctl" -D "$run/pg" status >/dev/null 2>&1; then
  "${as_pg[@]}" "$pgbin/pg_ctl" -D "$run/pg" -l "$run/pg.log" -w start >/dev/null
fi
"$pgbin/psql" -h 127.0.0.1 -p "$pg_port" -U skybird -d postgres -AtXc \
  "SELECT 1 FROM pg_database WHERE datname = 'skybird'" | grep -q 1 ||
  "$pgbin/createdb" -h 127.0.0.1 -p "$pg_port" -U skybird skybird

if [ -f "$run/redis.pid" ] && kill -0 "$(cat "$run/redis.pid")" 2>/dev/null; then
  redis_port="$(cat "$run/redis.port")"
else
  redis_port="$(free_port)"
  echo "$redis_port" >"$run/redis.port"
  redis-server --port "$redis_port" --bind 127.0.0.1 --dir "$run" --save "" --appendonly no \
    --daemonize yes --pidfile "$run/redis.pid" --logfile "$run/redis.log"
  for _ in $(seq 50); do [ -s "$run/redis.pid" ] && break; sleep 0.1; done
fi

if [ -f "$run/server.pid" ] && kill -0 "$(cat "$run/server.pid")" 2>/dev/null; then
  echo "skybird-server already runs (PID $(cat "$run/server.pid")) on http://127.0.0.1:$(cat "$run/server.port")"
  exit 0
fi
rm -f "$run/server.port"
# Recordings made in the browser replay on the game's Node build, when it is built
# (tools/web/build.sh); without it the server refuses them as not verified.
web=()
node_game="${SKYBIRD_NODE_GAME:-build-web/skybird-verify.js}"
if [ -f "$node_game" ] && command -v node >/dev/null; then
  web=(--web-verifier "$(command -v node) $(cd "$(dirname "$node_game")" && pwd)/$(basename "$node_game")")
  echo "browser recordings replay with the Node build $node_game"
fi
# The schema is brought up to date by the server as it starts.
setsid "$server" --listen "127.0.0.1:${SKYBIRD_SERVER_PORT:-8080}" \
  --database-url "postgresql://skybird@127.0.0.1:$pg_port/skybird" --redis "127.0.0.1:$redis_port" \
  --verify-dir "$run/verify" --port-file "$run/server.port" --access-log "${web[@]}" \
  </dev/null >>"$run/server.log" 2>&1 &
echo $! >"$run/server.pid"
for _ in $(seq 300); do
  [ -s "$run/server.port" ] && break
  kill -0 "$(cat "$run/server.pid")" 2>/dev/null || { tail -5 "$run/server.log" >&2; exit 1; }
  sleep 0.1
done
echo "PostgreSQL on 127.0.0.1:$pg_port, Redis on 127.0.0.1:$redis_port (data in $run)"
echo "skybird-server on http://127.0.0.1:$(cat "$run/server.port") (log: $run/server.log; stop: bash tools/server/stop.sh $run)"
