#!/usr/bin/env bash
# Builds the browser version of the game into build-web/ (index.html and its files), on the
# libraries tools/web/deps.sh keeps in its cache. Only the game is built: no tests, no tools.
# Environment: SKYBIRD_WEB_BUILD_DIR (default build-web), SKYBIRD_WEB_JOBS (default: cores).
set -euo pipefail
cd "$(dirname "$0")/../.."
. tools/web/env.sh
prefix="$(bash tools/web/deps.sh | tail -1)"
build="${SKYBIRD_WEB_BUILD_DIR:-build-web}"
# With ccache a machine that built the game before compiles only what changed since.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
mkdir -p "$build"
emcmake cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DSKYBIRD_WEB_PREFIX="$prefix" "${launcher[@]}" >"$build/configure.log" 2>&1 ||
  { tail -30 "$build/configure.log" >&2; exit 1; }
cmake --build "$build" -j"${SKYBIRD_WEB_JOBS:-$(nproc)}" --target site skybird-verify
echo "web build: $build/site/index.html"
