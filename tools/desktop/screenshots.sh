#!/usr/bin/env bash
# The screenshots of the game's AppStream metadata, made by the game itself (--screenshot,
# headless, seeded so they come out the same each time): the menu, a level being climbed by
# the bot, a helicopter higher up. They are published at <homepage>/screenshots/ (the
# metadata's addresses, SKYBIRD_HOMEPAGE in desktop/install.cmake).
#   bash tools/desktop/screenshots.sh GAME CONTENT OUT
set -euo pipefail
game="$1"
content="$2"
out="$3"
mkdir -p "$out"
profiles="$(mktemp -d "${TMPDIR:-/tmp}/skybird-shots-XXXXXX")"
trap 'rm -rf "$profiles"' EXIT
# name, then the run's flags; each starts from a profile of its own.
shots=(
  "menu|--seconds 3"
  "level|--scene Level3 --bot --seconds 9"
  "helicopter|--scene Level12 --bot --seconds 14"
)
# A player's who has dismissed the first start's notice of what the game sends.
echo '{"PrivacyNotice": 1}' >"$profiles/seen.json"
for shot in "${shots[@]}"; do
  name="${shot%%|*}"
  read -ra flags <<<"${shot#*|}"
  "$game" --content "$content" --data-dir "$profiles/$name" --prefs-import "$profiles/seen.json" \
    >/dev/null
  "$game" --headless --seed 5 --content "$content" --data-dir "$profiles/$name" \
    --log "$profiles/$name.log" "${flags[@]}" --screenshot "$out/$name.png"
  echo "screenshot: $out/$name.png"
done
