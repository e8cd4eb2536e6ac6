#!/usr/bin/env bash
# Rasterises the game's icon for the desktop launcher: one PNG per size of the hicolor icon
# theme, OUT/<N>x<N>.png, from the SVG the window also shows (content/sprites/ui/icon.svg,
# written by tools/art/icon.py). Needs rsvg-convert (librsvg2-bin).
#   bash tools/desktop/icons.sh SVG OUT
set -euo pipefail
svg="$1"
out="$2"
mkdir -p "$out"
for n in 16 22 24 32 48 64 128 256 512; do
  # Written aside and moved in place, so an interrupted run leaves no half-written icon.
  rsvg-convert --width "$n" --height "$n" --keep-aspect-ratio --output "$out/.${n}.png" "$svg"
  mv "$out/.${n}.png" "$out/${n}x${n}.png"
done
