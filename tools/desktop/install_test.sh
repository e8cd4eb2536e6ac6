#!/usr/bin/env bash
# Installs a build into a folder of its own and starts the installed game from there, headless
# and from outside the source and build trees: it must find the installed content, reach the
# menu and keep its profile in the player's data folder.
#   bash tools/desktop/install_test.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/skybird-install-XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "install test: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" || {
  cat "$work/install.log" >&2
  fail "cmake --install failed"
}
id=org.skybird.skybird
expected=(bin/skybird share/skybird/scenes/Menu.json share/skybird/fonts/DejaVuSans.ttf
  share/applications/$id.desktop share/metainfo/$id.metainfo.xml
  share/icons/hicolor/scalable/apps/$id.svg)
# The rasterised sizes are there whenever the build could make them.
[ -d "$build/desktop/icons" ] && expected+=(share/icons/hicolor/48x48/apps/$id.png
  share/icons/hicolor/512x512/apps/$id.png)
for f in "${expected[@]}"; do
  [ -e "$work/prefix/$f" ] || fail "$f was not installed"
done

cd "$work"
status=0
XDG_DATA_HOME="$work/home" XDG_DATA_DIRS="$work/nothing" timeout 120 \
  "$work/prefix/bin/skybird" --headless --seed 1 --frames 90 --dump "$work/dump.json" \
  </dev/null >"$work/out.txt" 2>"$work/err.txt" || status=$?
[ "$status" -eq 0 ] || {
  cat "$work/err.txt" >&2
  fail "the installed game exited with $status"
}
grep -qF "content $work/prefix/share/skybird" "$work/err.txt" || {
  cat "$work/err.txt" >&2
  fail "the installed game did not read the installed content"
}
scene="$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["scene"])' "$work/dump.json")"
[ "$scene" = Menu ] || fail "the installed game ended in scene '$scene', not the menu"
[ -f "$work/home/skybird/prefs.sqlite" ] || fail "no profile in the player's data folder"
echo "install test: the installed game reached the menu from $work/prefix"
