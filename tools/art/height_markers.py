#!/usr/bin/env python3
"""Writes the HUD's current-height markers, one a bird (content/sprites/ui/hud_height_marker_N.svg):
a tag pointing left at the scale with the head of the bird in play, in its colours.

    tools/art/height_markers.py [CONTENT_DIR]
"""
import pathlib
import sys

INK = "#2e2240"  # the outline colour every sprite of the game shares

# Head, beak and crest of each bird, as its flying pictures have them (sprites/game/bird_N_*.svg).
BIRDS = [
    {"name": "sparrow", "head": "#c98549", "beak": "#ffb43b"},
    {"name": "parrot", "head": "#ef3b34", "beak": "#ffd23f"},
    {"name": "eagle", "head": "#fbf8f0", "beak": "#ffcf2e"},
]


def marker(bird):
    tag = "M6 32 L30 8 L110 8 Q116 8 116 14 L116 50 Q116 56 110 56 L30 56 Z"
    return (
        '<svg xmlns="http://www.w3.org/2000/svg" width="120" height="64" viewBox="0 0 120 64">\n'
        f"<!-- skybird current height marker ({bird['name']}): a tag pointing left at the scale "
        "-->\n"
        f'<path d="{tag}" fill="{INK}" opacity="0.35" transform="translate(0 4)"/>'
        '<defs><linearGradient id="m" x1="0%" y1="0%" x2="0%" y2="100%">'
        '<stop offset="0" stop-color="#fff27a"/><stop offset="1" stop-color="#ffb43b"/>'
        "</linearGradient></defs>"
        f'<path d="{tag}" fill="url(#m)" stroke="{INK}" stroke-width="5" '
        'stroke-linejoin="round"/>'
        f'<circle cx="58" cy="32" r="16" fill="{bird["head"]}" stroke="{INK}" stroke-width="4"/>'
        f'<circle cx="63" cy="28" r="5" fill="#ffffff" stroke="{INK}" stroke-width="2"/>'
        f'<circle cx="64" cy="28.5" r="2.6" fill="{INK}"/>'
        f'<path d="M72 28 L84 31 L72 36 Z" fill="{bird["beak"]}" stroke="{INK}" '
        'stroke-width="2.5" stroke-linejoin="round"/>'
        f'<path d="M92 40 L100 24 L108 40" fill="none" stroke="{INK}" stroke-width="5" '
        'stroke-linecap="round" stroke-linejoin="round"/>\n'
        "</svg>\n")


def main():
    content = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else
                           pathlib.Path(__file__).resolve().parents[2] / "content")
    for i, bird in enumerate(BIRDS):
        (content / "sprites" / "ui" / f"hud_height_marker_{i}.svg").write_text(marker(bird))


if __name__ == "__main__":
    main()
