#!/usr/bin/env bash
# Writes the seed corpus of every fuzz target into OUT/<target>/ (default build-fuzz/corpus):
# the shipped scenes and templates for the content loader, and small profile texts, scripts and
# import files shaped like the real ones. The committed cases in fuzz/regressions/ are replayed
# beside it by tools/fuzz/run.sh.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="${1:-$root/build-fuzz/corpus}"
rm -rf "$out"
mkdir -p "$out"/{content_fuzz,profile_json_fuzz,script_fuzz,prefs_import_fuzz,server_request_fuzz}

# Content: every shipped scene and template, named by its path.
(cd "$root/content" && find scenes templates -name '*.json' -print0) |
  while IFS= read -r -d '' f; do cp "$root/content/$f" "$out/content_fuzz/${f//\//_}"; done

# Profile records as the store holds them.
p="$out/profile_json_fuzz"
printf '%s' '{"levelsData":[]}' >"$p/levels_empty"
printf '%s' '{"levelsData":[{"levelNumber":1,"starsCount":3},{"levelNumber":2,"starsCount":0}]}' >"$p/levels_two"
printf '%s' '{"extra": 1, "levelsData": [{"starsCount": 3, "levelNumber": 4, "note": "x"}]}' >"$p/levels_extra"
printf '%s' '{"birds":[{"isOpened":true,"HpValue":1,"shotsValue":2,"powerValue":3}]}' >"$p/birds_one"
printf '%s' '{"birds":[{"isOpened":true,"HpValue":0,"shotsValue":0,"powerValue":0},{"isOpened":false,"HpValue":0,"shotsValue":0,"powerValue":0},{"isOpened":false,"HpValue":2,"shotsValue":5,"powerValue":1}]}' >"$p/birds_three"
printf '%s' 'empty' >"$p/birds_marker"
printf '%s' '{"levelsData":[{"levelNumber":1e999,"starsCount":1}]}' >"$p/levels_huge_number"
printf '%s' '{"birds":[{"isOpened":true,"HpValue":99999999999999999999999,"shotsValue":-1,"powerValue":2147483647}]}' >"$p/birds_out_of_range"

# Scripts: one step of every kind.
s="$out/script_fuzz"
printf '%s' '[{"frame": 1, "do": "press", "object": "Root/Child"}, {"frame": 2, "do": "release", "object": "Root/Child"}]' >"$s/press"
printf '%s' '[{"time": 0.5, "do": "back"}, {"time": 1, "do": "key", "key": "Space", "down": true}]' >"$s/back_key"
printf '%s' '[{"time": 0.5, "do": "set", "object": "Root", "component": "Transform", "field": "x", "value": 9}]' >"$s/set"
printf '%s' '[{"time": 1, "do": "call", "object": "Child", "component": "Ticker", "operation": "Ping", "args": [1]}]' >"$s/call"
printf '%s' '[{"frame": 3, "do": "dump", "file": "d.json"}, {"frame": 4, "do": "screenshot", "file": "s.png"}]' >"$s/dump"
printf '%s' '[{"frame": 0, "do": "launch", "seed": 7, "scene": "Menu"}, {"frame": 1, "do": "answers", "count": 2}, {"frame": 2, "do": "dt", "dt": 0.02}, {"frame": 3, "do": "end"}]' >"$s/recording"
printf '%s' '[{"time": 0.1, "do": "press", "at": [640, 360], "hit": null}, {"time": 0.2, "do": "move", "at": [10, 20]}, {"time": 0.3, "do": "wheel", "at": [1, 2], "notches": -1}, {"time": 0.4, "do": "background", "paused": true}]' >"$s/pointer"

# Preferences import files.
i="$out/prefs_import_fuzz"
printf '%s' '{"Coins": 250, "UserName": "Bob"}' >"$i/coins_name"
printf '%s' '{"LevelsData": "{\"levelsData\":[]}", "SelectedBirdIndex": 1, "Music": 0}' >"$i/profile"
printf '%s' '{"Big": 2147483647, "Small": -2147483648}' >"$i/range"
printf '%s' '{"Bad": 1.5}' >"$i/fraction"

# Server requests: the first byte picks the call (0 login, 1 statistics, 2 score, 4 unlock,
# 6 method and target, 7 authorization header), the rest is what the client sent.
r="$out/server_request_fuzz"
printf '\0%s' '{"deviceId":"device-0001","createAccount":true,"userName":"Bob"}' >"$r/login"
printf '\1%s' '{"statistics":[{"name":"Coins","value":10},{"name":"PlayLevel","value":7}],"gameVersion":"1.0","idempotencyKey":"abcdefghijklmnop"}' >"$r/statistics"
printf '\2%s' '{"score":42,"recording":{"format":1,"scene":"Level1","seed":1,"bird":0,"upgrades":{"bullets":0,"power":0,"hp":0},"platform":"web","claimedHeightKm":42,"steps":[{"frame":0,"do":"dt","dt":0.016},{"frame":9,"do":"end"}]},"idempotencyKey":"score-0000000001"}' >"$r/score"
printf '\4%s' '{"idempotencyKey":"unlock-000000001"}' >"$r/unlock"
printf '\6%s' 'GET /v1/leaderboards/leaderboard_height_record/around?count=3' >"$r/route_around"
printf '\6%s' 'GET /v1/submissions/12345' >"$r/route_submission"
printf '\7%s' 'Bearer 0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef' >"$r/token"
