#!/usr/bin/env bash
# CI's short run of the cluster fault harness: builds the game and skybird-server (Release),
# then runs tools/faults/cluster_faults.py with 20 players and 3-second phases around each of
# the five faults, its cluster in a new folder in /tmp (removed after a run that passed); exits
# 1 when an acknowledged write is lost or doubled, a player ran out of tries, or the board and
# PostgreSQL disagree. Needs root (a network namespace, nftables).
#   bash tools/faults/cluster_test.sh [harness flags...]
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${SKYBIRD_BUILD_DIR:-build}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"${SKYBIRD_JOBS:-$(nproc)}" --target skybird skybird-server >/dev/null
exec python3 tools/faults/cluster_faults.py --build "$build" --players 20 --phase 3 \
  --json "$build/cluster-faults.json" "$@"
