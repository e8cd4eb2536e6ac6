#!/usr/bin/env python3
"""Writes the game's icon, content/sprites/ui/icon.svg, from its own art: the sparrow climbing
over a cloud in the day sky, a dropping falling away below it. The window shows it as its icon;
tools/desktop/icons.sh rasterises it for the desktop launcher. Run it again after changing the
sparrow, the cloud, the dropping or the sky:

    tools/art/icon.py [CONTENT_DIR]
"""
import pathlib
import re
import sys

SIZE = 256
# (sprite, x, y, scale, turn in degrees) in the icon's 256 x 256 square, drawn in this order.
PLACES = [
    ("game/cloud_1", 62, 146, 0.5, 0),
    ("game/dropping", 38, 166, 1.4, 12),
    ("game/bird_0_a", 58, 26, 1.45, -18),
]


def parts(svg_text, prefix):
    """The picture's defs and drawing with every id (and its uses) given PREFIX, so pictures
    drawn side by side keep their own gradients."""
    ids = re.findall(r'\bid="([^"]+)"', svg_text)
    for i in ids:
        svg_text = svg_text.replace(f'id="{i}"', f'id="{prefix}{i}"')
        svg_text = svg_text.replace(f'url(#{i})', f'url(#{prefix}{i})')
    inner = re.search(r"<svg[^>]*>(.*)</svg>", svg_text, re.S).group(1)
    inner = re.sub(r"<!--.*?-->", "", inner, flags=re.S)
    defs = "".join(re.findall(r"<defs>(.*?)</defs>", inner, re.S))
    body = re.sub(r"<defs>.*?</defs>", "", inner, flags=re.S).strip()
    size = re.search(r'viewBox="0 0 ([\d.]+) ([\d.]+)"', svg_text)
    return defs, body, float(size.group(1)), float(size.group(2))


def main():
    content = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else
                           pathlib.Path(__file__).resolve().parents[2] / "content")
    sprites = content / "sprites"
    sky_defs, _, _, _ = parts((sprites / "game/sky.svg").read_text(), "sky")
    defs, drawn = [sky_defs], []
    for n, (name, x, y, scale, turn) in enumerate(PLACES):
        d, body, w, h = parts((sprites / f"{name}.svg").read_text(), f"p{n}")
        defs.append(d)
        # Turned about the picture's own centre.
        drawn.append(f'<g transform="translate({x} {y}) scale({scale}) '
                     f'rotate({turn} {w / 2:g} {h / 2:g})">{body}</g>')
    out = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" '
           f'viewBox="0 0 {SIZE} {SIZE}">\n'
           f"<!-- skybird icon: written by tools/art/icon.py from the game's sprites -->\n"
           f"<defs>{''.join(defs)}</defs>"
           f'<rect x="8" y="8" width="240" height="240" rx="52" fill="url(#skys)" '
           f'stroke="#2e2240" stroke-width="8"/>'
           f"{''.join(drawn)}\n</svg>\n")
    target = sprites / "ui" / "icon.svg"
    target.write_text(out)
    print(f"wrote {target}")


if __name__ == "__main__":
    main()
