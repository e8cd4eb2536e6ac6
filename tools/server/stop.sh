#!/usr/bin/env bash
# Stops what tools/server/start.sh started, by the PIDs it recorded: the server (SIGTERM, so it
# drains), Redis and PostgreSQL.
#   bash tools/server/stop.sh [RUN_DIR]   (default: build/server-run)
set -uo pipefail
cd "$(dirname "$0")/../.."
run="${1:-build/server-run}"
for name in server redis; do
  pidfile="$run/$name.pid"
  pid="$(cat "$pidfile" 2>/dev/null || true)"
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid"
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -f "$pidfile"
done
if [ -f "$run/pg/PG_VERSION" ]; then
  as_pg=()
  [ "$(id -u)" -eq 0 ] && as_pg=(runuser -u postgres --)
  "${as_pg[@]}" /usr/lib/postgresql/15/bin/pg_ctl -D "$run/pg" -w stop -m fast >/dev/null 2>&1 || true
fi
echo "stopped what ran in $run"
