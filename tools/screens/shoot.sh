#!/usr/bin/env bash
# Screenshots of the screens with labels, in one language: the menu, the first start's notice of
# what the game sends, the level's HUD, the free shots offer, the pause window, the continue
# offer and the result window (with a new record).
#   bash tools/screens/shoot.sh LANG [OUT_DIR] [skybird flags...]
# e.g. bash tools/screens/shoot.sh de /tmp/shots; writes OUT_DIR/LANG-<screen>.png (default
# OUT_DIR: build/screens). Headless, from fresh profiles, with fixed seeds, so two runs of the
# same build and content give the same pictures. SHOOT_SCENE names the level (default Level1).
set -euo pipefail
cd "$(dirname "$0")/../.."

if [ $# -lt 1 ]; then
  echo "usage: bash tools/screens/shoot.sh LANG [OUT_DIR] [skybird flags...]" >&2
  exit 2
fi
lang="$1"
out="${2:-build/screens}"
shift $(($# < 2 ? $# : 2))
game="${SKYBIRD_BINARY:-build/skybird}"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

shot() {  # NAME: the screenshot step of that screen
  printf '"do": "screenshot", "file": "%s/%s-%s.png"' "$out" "$lang" "$1"
}
gc='"object": "GameController", "component": "GameController"'

# The level: the HUD as play begins, the free shots offer slid in, the pause window; then the
# bird climbs (the press held) and its loss at height makes the continue offer.
cat >"$work/level.json" <<JSON
[
  {"time": 3.0, $(shot hud)},
  {"time": 3.0, "do": "call", "object": "GameplayUI(Clone)/AdsWindow", "component": "FreeForAds", "operation": "Init"},
  {"time": 3.6, $(shot freeshots)},
  {"time": 3.7, "do": "call", $gc, "operation": "PauseGame"},
  {"time": 3.8, $(shot pause)},
  {"time": 3.9, "do": "call", $gc, "operation": "ResumeGame"},
  {"time": 4.0, "do": "press", "object": "Main Camera/BirdController"},
  {"time": 9.0, "do": "release", "object": "Main Camera/BirdController"},
  {"time": 9.0, "do": "call", $gc, "operation": "HP", "args": [1]},
  {"time": 9.0, "do": "call", $gc, "operation": "GameOver", "args": [false]},
  {"time": 9.6, $(shot continue)},
  {"time": 9.7, "do": "end"}
]
JSON
# The result window after points that beat the (fresh) record.
cat >"$work/result.json" <<JSON
[
  {"time": 3.0, "do": "call", $gc, "operation": "AddPoint", "args": [1234, null]},
  {"time": 3.1, "do": "call", $gc, "operation": "GameOver", "args": [true]},
  {"time": 4.5, $(shot result)},
  {"time": 4.6, "do": "end"}
]
JSON
cat >"$work/menu.json" <<JSON
[
  {"time": 3.0, $(shot menu)},
  {"time": 3.1, "do": "end"}
]
JSON

# A first start shows the notice of what the game sends (the "notice" run); the menu run is a
# player's who has dismissed it.
cat >"$work/notice.json" <<JSON
[
  {"time": 3.0, $(shot notice)},
  {"time": 3.1, "do": "end"}
]
JSON
echo '{"PrivacyNotice": 1}' >"$work/seen.json"
"$game" --data-dir "$work/data-menu" --prefs-import "$work/seen.json" >/dev/null

for run in level result menu notice; do
  scene=(--scene "${SHOOT_SCENE:-Level1}")
  [ "$run" = menu ] || [ "$run" = notice ] && scene=()
  "$game" --headless --lang "$lang" --seed 7 "${scene[@]}" --data-dir "$work/data-$run" \
    --script "$work/$run.json" --log "$work/$run.log" "$@" ||
    { echo "the $run run failed; its log:" >&2; cat "$work/$run.log" >&2; exit 1; }
done
ls "$out/$lang"-*.png
