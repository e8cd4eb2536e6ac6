#!/usr/bin/env bash
# Installs what is missing (Debian packages), builds, then plays or tests.
#   bash tools/setup.sh play [skybird flags...]   build and start the game
#   bash tools/setup.sh test                      build and run every test, instrumented with
#                                                 AddressSanitizer and UndefinedBehaviorSanitizer
#                                                 (build-asan/; tools/sanitize.sh asan)
#   bash tools/setup.sh web                       build the browser version and serve it
#   bash tools/setup.sh web-test                  build it and play it in headless Chromium
#   bash tools/setup.sh package                   build the Debian package (CPack) into dist/,
#                                                 with the metadata's screenshots
#   bash tools/setup.sh server                    build and start the backend server on
#                                                 127.0.0.1 over private PostgreSQL and Redis
#                                                 instances (build/server-run/; stop them with
#                                                 bash tools/server/stop.sh)
#   bash tools/setup.sh cluster [start|status|stop|promote]
#                                                 the backend as a cluster on this machine:
#                                                 3 servers behind HAProxy, PostgreSQL with a
#                                                 standby, Redis with a replica and Sentinels,
#                                                 2 verifiers (build-cluster/)
#   bash tools/setup.sh deps                      only install what is missing
#   bash tools/setup.sh fonts                     rewrite content/fonts/ from the Debian fonts
#                                                 (after adding text in a new script or new
#                                                 Chinese, Japanese, Korean or Arabic letters)
set -euo pipefail
cd "$(dirname "$0")/.."

mode="${1:-play}"
shift || true
case "$mode" in
  play | test | web | web-test | package | deps | fonts | server | cluster) ;;
  *)
    echo "usage: bash tools/setup.sh play|test|web|web-test|package|deps|fonts|server|cluster" >&2
    exit 2
    ;;
esac

packages=(build-essential cmake pkg-config git
  libbox2d-dev nlohmann-json3-dev libsqlite3-dev libglm-dev libcli11-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libxxhash-dev
  libgtest-dev libgmock-dev libbenchmark-dev lld
  libcurl4-openssl-dev libboost-dev libpq-dev libhiredis-dev libsodium-dev)
# The backend server's tests and its private instances: PostgreSQL 15 and Redis.
case "$mode" in
  test | deps | server) packages+=(postgresql-15 postgresql-client-15 redis-server python3) ;;
esac
# The desktop install: the icon's rasteriser, and the launcher's and metadata's validators the
# tests run; the package's dependencies are found by dpkg-shlibdeps.
packages+=(librsvg2-bin desktop-file-utils appstream)
[ "$mode" = package ] && packages+=(dpkg-dev python3)
# The cluster and its fault harness: the stores, the balancer, the pooler, and what cuts links.
case "$mode" in
  cluster | deps) packages+=(postgresql-15 postgresql-client-15 redis-server haproxy pgbouncer
    nftables iproute2 python3 wrk) ;;
esac
# The browser build: Emscripten, and the tools that fetch and unpack Debian source packages.
case "$mode" in
  web | web-test) packages+=(emscripten dpkg-dev python3 ccache brotli) ;;
esac
# The browser build for Node, which replays the browser's recordings on the server.
case "$mode" in
  web | web-test | server | cluster) packages+=(nodejs) ;;
esac
[ "$mode" = web-test ] && packages+=(chromium)

# The game ships its fonts (content/fonts/); only rewriting them needs the full fonts and the
# subsetter, so the build and the tests do without them.
if [ "$mode" = fonts ]; then
  packages=(python3-fonttools fonts-dejavu-core fonts-noto-core fonts-noto-cjk)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  # Another install under way on the machine is waited for, not failed on.
  apt=($sudo apt-get -o DPkg::Lock::Timeout=600)
  "${apt[@]}" update -qq
  # The database servers installed here run only as private instances the tests and
  # tools/server/start.sh start: the system's own services are not started by the install.
  policy=""
  if [ ! -e /usr/sbin/policy-rc.d ] && [ -w /usr/sbin ]; then
    printf '#!/bin/sh\nexit 101\n' >/usr/sbin/policy-rc.d && chmod +x /usr/sbin/policy-rc.d
    policy=/usr/sbin/policy-rc.d
  fi
  DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq "${missing[@]}"
  [ -z "$policy" ] || rm -f "$policy"
fi

[ "$mode" = deps ] && exit 0
# The system's Python: the subsetter is a Debian package, not in other interpreters' paths.
[ "$mode" = fonts ] && exec /usr/bin/python3 tools/fonts/subset.py "$@"

case "$mode" in
  web | web-test)
    # The web libraries are built from Debian source packages: apt needs deb-src entries.
    if ! apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Version:'; then
      sudo=""
      [ "$(id -u)" -eq 0 ] || sudo="sudo"
      echo "Adding deb-src entries for the suites in use (/etc/apt/sources.list.d/skybird-src.sources)"
      bash tools/web/deb_src.sh | $sudo tee /etc/apt/sources.list.d/skybird-src.sources >/dev/null
      $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
    fi
    bash tools/web/build.sh
    if [ "$mode" = web-test ]; then
      exec python3 tools/web/chromium_test.py build-web
    fi
    exec python3 tools/web/serve.py build-web/site
    ;;
esac

# The tests run in one build only, the instrumented one: a memory or undefined-behaviour fault
# fails the suite the first time it happens, and a second, plain build of every test would only
# repeat the same checks.
[ "$mode" = test ] && exec bash tools/sanitize.sh asan

if [ "$mode" = package ]; then
  # A build of its own for others: its game finds only installed content, never this tree.
  build=build-package
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DSKYBIRD_TREE_CONTENT=OFF \
    -DSKYBIRD_TESTS=OFF -DSKYBIRD_BENCH=OFF >/dev/null
  cmake --build "$build" -j"${SKYBIRD_JOBS:-$(nproc)}"
  rm -f "$build"/skybird_*.deb
  (cd "$build" && cpack -G DEB >/dev/null)
  mkdir -p dist
  cp "$build"/skybird_*.deb dist/
  bash tools/desktop/screenshots.sh "$build/skybird" content dist/screenshots
  ls dist/skybird_*.deb
  exit 0
fi

if [ "$mode" = cluster ]; then
  action="${1:-start}"
  if [ "$action" = start ]; then
    build="${SKYBIRD_BUILD_DIR:-build}"
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" -j"${SKYBIRD_JOBS:-$(nproc)}" --target skybird skybird-server
  fi
  exec python3 tools/cluster/cluster.py "$action" "${@:2}"
fi

build="${SKYBIRD_BUILD_DIR:-build}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
# Only the game: the tests and benchmarks build with the test command or a plain cmake --build.
cmake --build "$build" -j"$(nproc)" --target skybird

case "$mode" in
  server)
    exec bash tools/server/start.sh "$build"
    ;;
  play)
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
      exec "$build/skybird" "$@"
    fi
    echo "No display: running headless for 5 seconds; the picture is in $build/skybird.png"
    exec "$build/skybird" --headless --seconds 5 --screenshot "$build/skybird.png" "$@"
    ;;
esac
