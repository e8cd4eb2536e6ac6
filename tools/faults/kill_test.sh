#!/usr/bin/env bash
# Kills a game saving its profile in a loop with SIGKILL at random moments, and after every kill
# checks that the store opens and is sound, that every save reported done is still there, that
# nothing was moved aside as corrupt, and that `skybird --prefs-dump` reads it.
#
#   bash tools/faults/kill_test.sh [KILLS] [SEED]      (defaults: 300 kills, seed 1)
#
# Environment: SKYBIRD_BUILD_DIR (default build); KILL_MAX_DELAY_MS (longest wait before a kill,
# counted from the moment the profile is loaded, default 30); KILL_EARLY_PERCENT (share of kills
# whose wait counts from the launch instead, so they land while the game starts, reopens the
# store after the last kill and rolls back a save cut short; default 20). The same seed gives
# the same waits; where they land still depends on the machine.
# Exit 0 when every check held, 1 when any failed (the data folders are kept and named), 2 on
# bad arguments or a missing build.
set -euo pipefail
cd "$(dirname "$0")/../.."

usage() {
  echo "usage: bash tools/faults/kill_test.sh [KILLS] [SEED]" >&2
  exit 2
}
kills="${1:-300}"
seed="${2:-1}"
[[ "$kills" =~ ^[1-9][0-9]*$ ]] || usage
[[ "$seed" =~ ^[0-9]+$ ]] || usage
max_delay_ms="${KILL_MAX_DELAY_MS:-30}"
early_percent="${KILL_EARLY_PERCENT:-20}"
[[ "$max_delay_ms" =~ ^[0-9]+$ && "$early_percent" =~ ^[0-9]+$ ]] || usage

build="${SKYBIRD_BUILD_DIR:-build}"
loop="$build/tools/faults/fault_save_loop"
game="$build/skybird"
for bin in "$loop" "$game"; do
  if [ ! -x "$bin" ]; then
    echo "kill_test: $bin is missing; build first (cmake --build $build)" >&2
    exit 2
  fi
done
have_sqlite3=0
command -v sqlite3 >/dev/null && have_sqlite3=1

work="$(mktemp -d "${TMPDIR:-/tmp}/skybird-kill-XXXXXX")"
data="$work/data"
mkdir "$data"
keep=0
cleanup() {
  exec {pause}>&- 2>/dev/null || true
  if ((keep)); then echo "kill_test: kept $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT

# Sub-millisecond waits without starting a process: a read that times out on a pipe nobody
# writes to (held open read-write, so it never sees end of file).
mkfifo "$work/pause"
exec {pause}<>"$work/pause"
wait_us() {
  local us="$1"
  ((us > 0)) || return 0
  read -r -t "$(printf '%d.%06d' $((us / 1000000)) $((us % 1000000)))" -u "$pause" _ || true
}

# Drawn in this shell, never in a $(...) subshell: bash seeds each subshell afresh, and the
# seed would no longer repeat a run.
RANDOM="$seed"
draw=0
random_upto() { # sets draw to 0..$1, from 30 random bits
  draw=$((((RANDOM << 15) | RANDOM) % ($1 + 1)))
}

lost=0 damaged=0 loop_failures=0 journals=0 uncounted=0 early=0 saves=0
failed() { # KIND MESSAGE: keep this data folder and go on with a fresh one
  keep=1
  local kept="$work/failed-$i"
  cp -a "$data" "$kept"
  echo "kill $i: $1: $2 (kept in $kept)" >&2
  rm -rf "$data"
  mkdir "$data"
}
last_step() {
  if [ -s "$data/fault_saves.log" ]; then tail -n 1 "$data/fault_saves.log"; else echo -1; fi
}

start=$(date +%s.%N)
for ((i = 1; i <= kills; i++)); do
  before=$(last_step)
  coproc LOOP { exec "$loop" --data-dir "$data" 2>>"$work/loop.log"; }
  pid=$LOOP_PID
  random_upto 99
  starting=$((draw < early_percent))
  random_upto $((max_delay_ms * 1000))
  if ((starting)); then
    early=$((early + 1))
  elif ! read -r -t 20 -u "${LOOP[0]}" ready || [[ "$ready" != ready* ]]; then
    draw=0 # the loop ended before it was ready; its status tells why
  fi
  wait_us "$draw"
  kill -KILL "$pid" 2>/dev/null || true
  status=0
  { wait "$pid"; } 2>/dev/null || status=$?
  if ((status != 137)); then
    loop_failures=$((loop_failures + 1))
    failed "loop" "fault_save_loop ended with status $status before the kill (see $work/loop.log)"
    continue
  fi
  after=$(last_step)
  ((after > before)) && saves=$((saves + after - before))
  [ -s "$data/prefs.sqlite-journal" ] && journals=$((journals + 1))

  # The game's own reader first: it opens the store as the game does and rolls back a save the
  # kill cut short.
  if ! "$game" --prefs-dump --data-dir "$data" >"$work/dump.json" 2>"$work/dump.log"; then
    damaged=$((damaged + 1))
    failed "damaged" "skybird --prefs-dump failed: $(tail -n 1 "$work/dump.log")"
    continue
  fi
  if ((have_sqlite3)) && [ -f "$data/prefs.sqlite" ]; then
    verdict=$(sqlite3 "$data/prefs.sqlite" "PRAGMA integrity_check" 2>&1 || true)
    if [ "$verdict" != "ok" ]; then
      damaged=$((damaged + 1))
      failed "damaged" "sqlite3 integrity_check: $verdict"
      continue
    fi
  fi
  check_status=0
  verdict=$("$loop" --check "$data" --dump "$work/dump.json" 2>>"$work/loop.log") || check_status=$?
  case "$check_status" in
    0)
      # A save that reached the file just before the kill, too late to be reported.
      if [[ "$verdict" =~ reported\ (-?[0-9]+),\ stored\ (-?[0-9]+) ]] &&
        ((BASH_REMATCH[2] > BASH_REMATCH[1])); then
        uncounted=$((uncounted + 1))
      fi
      ;;
    1)
      lost=$((lost + 1))
      failed "lost" "$verdict"
      ;;
    2)
      damaged=$((damaged + 1))
      failed "damaged" "$verdict"
      ;;
    *)
      loop_failures=$((loop_failures + 1))
      failed "check" "fault_save_loop --check ended with status $check_status: $verdict"
      ;;
  esac
done
end=$(date +%s.%N)

sqlite_note="sqlite3 integrity_check after each kill"
((have_sqlite3)) || sqlite_note="sqlite3 not installed: integrity checked by fault_save_loop only"
echo "kill_test: seed $seed, $kills kills ($early while starting), $saves saves reported," \
  "$journals kills left a journal to roll back, $uncounted saves stored but not yet reported"
echo "kill_test: lost values $lost, damaged stores $damaged, loop failures $loop_failures;" \
  "wall time $(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f", e - s }') s ($sqlite_note)"
((lost + damaged + loop_failures == 0))
