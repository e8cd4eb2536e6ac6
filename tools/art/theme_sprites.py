#!/usr/bin/env python3
"""Writes the SVG art of the campaign's later themes (city, mountains, night, space) and of their
flying things into content/sprites/. The shapes are drawn from seeded random numbers, so running
it again writes the same files; edit a shape here and run it to change its art.

    tools/art/theme_sprites.py [CONTENT_DIR]
"""
import math
import pathlib
import random
import sys

INK = "#2e2240"  # the outline colour every sprite of the game shares


def svg(w, h, comment, body, defs="", ppu=None):
    unit = f' data-pixels-per-unit="{ppu}"' if ppu else ""
    d = f"<defs>{defs}</defs>" if defs else ""
    return (f'<svg xmlns="http://www.w3.org/2000/svg"{unit} width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">\n<!-- skybird {comment} -->\n{d}{body}\n</svg>\n')


def grad(gid, top, bottom, horizontal=False):
    x2, y2 = ("100%", "0%") if horizontal else ("0%", "100%")
    return (f'<linearGradient id="{gid}" x1="0%" y1="0%" x2="{x2}" y2="{y2}">'
            f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/>'
            f"</linearGradient>")


def skyline(rng, w, h, base, lo, hi, fill, window, lit, width=(60, 140)):
    """Buildings side by side across the strip; the pattern meets itself at the ends."""
    out, x = [], 0
    while x < w:
        bw = min(rng.randint(*width), w - x)
        top = rng.randint(lo, hi)
        out.append(f'<rect x="{x}" y="{top}" width="{bw}" height="{h - top}" fill="{fill}"/>')
        if rng.random() < 0.3:  # a roof step or an antenna
            out.append(f'<rect x="{x + bw * 0.3:.0f}" y="{top - 18}" width="{bw * 0.4:.0f}" '
                       f'height="18" fill="{fill}"/>')
        elif rng.random() < 0.3:
            out.append(f'<rect x="{x + bw / 2 - 2:.0f}" y="{top - 40}" width="4" height="40" '
                       f'fill="{fill}"/>')
        for wy in range(top + 14, base - 10, 26):
            for wx in range(x + 10, x + bw - 14, 20):
                c = lit if rng.random() < 0.25 else window
                out.append(f'<rect x="{wx}" y="{wy}" width="10" height="14" rx="2" fill="{c}"/>')
        x += bw + rng.randint(0, 12)
    out.append(f'<rect x="0" y="{base}" width="{w}" height="{h - base}" fill="{fill}"/>')
    return "".join(out)


def ridge(rng, w, h, peaks, lo, hi, jag):
    """A mountain ridge path across the strip that starts and ends at the same height."""
    pts, n = [], peaks * 2
    ys = [rng.randint(lo, hi) if i % 2 == 0 else rng.randint(hi, hi + (hi - lo)) for i in range(n)]
    ys.append(ys[0])
    for i in range(n + 1):
        x = w * i / n
        pts.append((x, ys[i]))
    path = [f"M0 {h} L0 {pts[0][1]}"]
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        for k in range(1, 5):
            t = k / 4
            jitter = 0 if k == 4 else rng.uniform(-jag, jag)
            path.append(f"L{x0 + (x1 - x0) * t:.1f} {y0 + (y1 - y0) * t + jitter:.1f}")
    path.append(f"L{w} {h} Z")
    return " ".join(path), pts


def city(rng):
    far = svg(2000, 420, "distant pale city skyline, tiles left to right",
              skyline(rng, 2000, 420, 380, 120, 260, "url(#cf)", "#c9dcef", "#e8f1fa"),
              grad("cf", "#a9c3df", "#8eaacb"))
    near = svg(2000, 420, "near city blocks with lit windows, tiles left to right",
               skyline(rng, 2000, 420, 400, 150, 300, "url(#cn)", "#4a5f86", "#ffd77a",
                       (90, 180)), grad("cn", "#6d84b0", "#50648f"))
    dashes = "".join(f'<rect x="{x}" y="196" width="60" height="10" rx="4" fill="#f5f0d8"/>'
                     for x in range(20, 2000, 120))
    curbs = "".join(f'<rect x="{x}" y="70" width="2" height="36" fill="#9aa0ab"/>'
                    for x in range(0, 2000, 80))
    street = svg(2000, 300, "city street: pavement, kerb and road, tiles left to right",
                 '<rect x="0" y="70" width="2000" height="40" fill="url(#pv)"/>' + curbs +
                 f'<rect x="0" y="106" width="2000" height="14" fill="#8c8f99" stroke="{INK}" '
                 'stroke-width="3"/><rect x="0" y="120" width="2000" height="180" '
                 'fill="url(#rd)"/>' + dashes,
                 grad("pv", "#d8dbe2", "#b9bdc7") + grad("rd", "#5b5f6b", "#3d404a"))
    lamp = svg(80, 420, "street lamp",
               f'<rect x="34" y="60" width="12" height="350" rx="4" fill="#4a5f86" stroke="{INK}" '
               f'stroke-width="4"/><rect x="22" y="396" width="36" height="20" rx="5" '
               f'fill="#4a5f86" stroke="{INK}" stroke-width="4"/><path d="M10 64 Q40 20 70 64 Z" '
               f'fill="#4a5f86" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>'
               f'<ellipse cx="40" cy="70" rx="18" ry="9" fill="#ffe38a" stroke="{INK}" '
               'stroke-width="3"/>')
    return {"game/city_far": far, "game/city_near": near, "game/ground_street": street,
            "scenery/lamp_post": lamp}


def mountains(rng):
    out = {}
    for name, lo, hi, top, bottom, snow, comment in (
            ("mountains_far", 40, 150, "#b9c7e6", "#93a5cf", True, "distant snowy peaks"),
            ("mountains_near", 120, 220, "#7fae8e", "#5b8c6d", False, "near green mountains")):
        path, pts = ridge(rng, 2000, 420, 4, lo, hi, 10)
        body = f'<path d="{path}" fill="url(#m)"/>'
        if snow:
            for x, y in pts[::2]:
                body += (f'<path d="M{x - 55:.0f} {y + 50:.0f} L{x:.0f} {y:.0f} L{x + 55:.0f} '
                         f'{y + 50:.0f} L{x + 25:.0f} {y + 40:.0f} L{x:.0f} {y + 55:.0f} '
                         f'L{x - 25:.0f} {y + 42:.0f} Z" fill="#f4f8ff"/>')
        out["game/" + name] = svg(2000, 420, comment + ", tiles left to right", body,
                                  grad("m", top, bottom))
    stones = "".join(
        f'<ellipse cx="{rng.randint(0, 2000)}" cy="{rng.randint(130, 280)}" '
        f'rx="{rng.randint(14, 30)}" ry="{rng.randint(8, 16)}" fill="#8d8a96" opacity="0.8"/>'
        for _ in range(40))
    out["game/ground_rock"] = svg(
        2000, 300, "rocky mountain meadow ground strip, tiles left to right",
        '<rect x="0" y="70" width="2000" height="230" fill="url(#rk)"/>' + stones +
        f'<path d="M0 70 L2000 70 L2000 112 ' +
        " ".join(f"L{2000 - x} {104 + 6 * math.sin(x / 250 * 2 * math.pi):.1f}"
                 for x in range(0, 2001, 20)) +
        f' Z" fill="url(#gr)" stroke="{INK}" stroke-width="3"/>',
        grad("rk", "#8a7763", "#5b4a3c") + grad("gr", "#9bd36a", "#5ea545"))
    out["scenery/pine"] = svg(
        200, 380, "mountain pine, swaying from its foot",
        f'<rect x="88" y="300" width="24" height="80" fill="#7a4a26" stroke="{INK}" '
        'stroke-width="4"/>' + "".join(
            f'<path d="M{100 - w} {y} L100 {y - 110} L{100 + w} {y} Z" fill="url(#pn)" '
            f'stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>'
            for w, y in ((92, 310), (76, 240), (58, 170))),
        grad("pn", "#4fae6a", "#2f7a4a"))
    return out


def night(rng):
    stars = "".join(
        f'<circle cx="{rng.randint(0, 1920)}" cy="{rng.randint(0, 760)}" '
        f'r="{rng.choice([1.5, 2, 2.5, 3])}" fill="#ffffff" opacity="{rng.choice([0.5, 0.7, 0.9])}"/>'
        for _ in range(140))
    sky = svg(1920, 1080, "night sky with stars and the moon",
              '<rect width="1920" height="1080" fill="url(#s)"/>' + stars +
              '<circle cx="1300" cy="420" r="150" fill="#fff8d6" opacity="0.12"/>'
              f'<circle cx="1300" cy="420" r="95" fill="url(#mo)" stroke="{INK}" stroke-width="4"/>'
              '<circle cx="1268" cy="392" r="19" fill="#e6dca8"/><circle cx="1330" cy="446" '
              'r="13" fill="#e6dca8"/><circle cx="1322" cy="380" r="8" fill="#e6dca8"/>',
              grad("s", "#0b1033", "#2b2f6e") + grad("mo", "#fff8d6", "#f1e3a0"))
    moon = svg(240, 240, "full moon with craters",
               f'<circle cx="120" cy="120" r="100" fill="url(#mo)" stroke="{INK}" '
               'stroke-width="4"/><circle cx="86" cy="92" r="20" fill="#e6dca8"/>'
               '<circle cx="150" cy="146" r="14" fill="#e6dca8"/><circle cx="140" cy="78" r="9" '
               'fill="#e6dca8"/>', grad("mo", "#fff8d6", "#f1e3a0"))
    return {"game/sky_night": sky, "scenery/moon": moon}


def space(rng):
    stars = "".join(
        f'<circle cx="{rng.randint(0, 1920)}" cy="{rng.randint(0, 1080)}" '
        f'r="{rng.choice([1.5, 2, 3])}" fill="{rng.choice(["#ffffff", "#ffe9a8", "#bfe3ff"])}" '
        f'opacity="{rng.choice([0.6, 0.8, 1])}"/>' for _ in range(220))
    sky = svg(1920, 1080, "open space: deep violet with stars and a faint nebula",
              '<rect width="1920" height="1080" fill="url(#s)"/><ellipse cx="1300" cy="380" '
              'rx="560" ry="220" fill="url(#nb)"/>' + stars +
              '<circle cx="1640" cy="860" r="150" fill="url(#pe)" opacity="0.9"/>'
              '<path d="M1510 800 Q1640 770 1770 810" stroke="#7fc6ff" stroke-width="14" '
              'fill="none" opacity="0.5"/>',
              grad("s", "#07051a", "#22124a") + grad("pe", "#4f8fe0", "#27408f") +
              '<radialGradient id="nb"><stop offset="0" stop-color="#9a4fc4" stop-opacity="0.35"/>'
              '<stop offset="1" stop-color="#9a4fc4" stop-opacity="0"/></radialGradient>')
    planet = svg(360, 240, "ringed planet",
                 f'<ellipse cx="180" cy="120" rx="170" ry="38" fill="none" stroke="{INK}" '
                 'stroke-width="16"/><ellipse cx="180" cy="120" rx="170" ry="38" fill="none" '
                 f'stroke="#f2c27a" stroke-width="10"/><circle cx="180" cy="120" r="80" '
                 f'fill="url(#pl)" stroke="{INK}" stroke-width="5"/>'
                 '<path d="M112 96 Q180 80 248 100" stroke="#f7d9a8" stroke-width="10" '
                 'fill="none" opacity="0.7"/><path d="M10 120 Q180 190 350 120" fill="none" '
                 f'stroke="#f2c27a" stroke-width="10"/>', grad("pl", "#ff9f6b", "#c8543f"))
    return {"game/sky_space": sky, "scenery/planet": planet}


def flyers(rng):
    """The later themes' flying things: each faces left, as everything the spawners send does."""
    o = f'stroke="{INK}" stroke-width="3"'
    eye = ('<circle cx="{x}" cy="{y}" r="5" fill="#ffffff" stroke="#2e2240" stroke-width="2"/>'
           '<circle cx="{x2}" cy="{y}" r="2.6" fill="#2e2240"/>')
    out = {}
    out["world/drone"] = svg(
        120, 70, "camera drone with four rotors",
        f'<rect x="14" y="10" width="36" height="6" rx="3" fill="#cfd6e3" {o}/>'
        f'<rect x="70" y="10" width="36" height="6" rx="3" fill="#cfd6e3" {o}/>'
        f'<path d="M30 16 L40 34 M90 16 L80 34" {o}/>'
        f'<rect x="34" y="28" width="52" height="22" rx="9" fill="url(#dr)" {o}/>'
        f'<circle cx="46" cy="56" r="8" fill="#33384a" {o}/><circle cx="44" cy="55" r="3" '
        'fill="#7fd1ff"/><circle cx="80" cy="39" r="3" fill="#ff5a5a"/>',
        grad("dr", "#f1f4fa", "#aeb8cc"), 40)
    out["world/seagull"] = svg(
        110, 70, "seagull gliding left",
        f'<path d="M50 34 C60 12 80 4 104 8 C88 18 76 30 66 40 Z" fill="#dfe6ee" {o} '
        'stroke-linejoin="round"/><path d="M72 8 L104 8 L96 14 Z" fill="#3a3f4f"/>'
        f'<ellipse cx="50" cy="42" rx="28" ry="12" fill="url(#gl)" {o}/>'
        f'<circle cx="24" cy="36" r="11" fill="#ffffff" {o}/>'
        f'<path d="M14 36 L2 40 L14 42 Z" fill="#ffb43f" {o} stroke-linejoin="round"/>' +
        eye.format(x=21, y=34, x2=19.5), grad("gl", "#ffffff", "#cdd6e2"), 40)
    out["world/kite"] = svg(
        90, 140, "diamond kite with a ribbon tail",
        f'<path d="M45 4 L84 48 L45 96 L6 48 Z" fill="url(#kt)" {o} stroke-linejoin="round"/>'
        '<path d="M45 4 L45 96 M6 48 L84 48" stroke="#2e2240" stroke-width="2.5"/>'
        '<path d="M45 96 Q60 108 44 118 Q28 128 46 138" fill="none" stroke="#2e2240" '
        'stroke-width="3"/><path d="M40 108 L52 112 L40 116 Z M42 126 L54 130 L42 134 Z" '
        'fill="#ffd23f"/>', grad("kt", "#ff6b8a", "#c93d6a"), 40)
    out["world/bat"] = svg(
        120, 64, "night bat, wings spread",
        f'<path d="M60 30 C44 6 22 4 4 14 C14 20 14 30 10 38 C22 32 30 38 34 46 C40 38 50 36 60 40 '
        f'C70 36 80 38 86 46 C90 38 98 32 110 38 C106 30 106 20 116 14 C98 4 76 6 60 30 Z" '
        f'fill="url(#bt)" {o} stroke-linejoin="round"/><circle cx="60" cy="36" r="12" '
        f'fill="#5b4a86" {o}/><path d="M52 26 L54 18 L58 26 M62 26 L66 18 L68 26" fill="#5b4a86" '
        f'{o}/><circle cx="56" cy="35" r="2.5" fill="#ffe066"/><circle cx="64" cy="35" r="2.5" '
        'fill="#ffe066"/>', grad("bt", "#6d5aa0", "#3b2f66"), 40)
    out["world/ufo"] = svg(
        150, 90, "flying saucer with a glass dome",
        f'<path d="M48 40 C48 12 102 12 102 40 Z" fill="#bff0ff" {o} opacity="0.95"/>'
        '<circle cx="75" cy="30" r="9" fill="#7ee07a" stroke="#2e2240" stroke-width="2.5"/>'
        '<circle cx="72" cy="28" r="2.2" fill="#2e2240"/><circle cx="79" cy="28" r="2.2" '
        f'fill="#2e2240"/><ellipse cx="75" cy="50" rx="70" ry="18" fill="url(#uf)" {o}/>'
        + "".join(f'<circle cx="{x}" cy="52" r="5" fill="#ffe066" stroke="#2e2240" '
                  'stroke-width="2"/>' for x in (27, 51, 75, 99, 123)) +
        '<path d="M52 68 L40 86 M98 68 L110 86" stroke="#2e2240" stroke-width="4" '
        'stroke-linecap="round"/>', grad("uf", "#c5cbe0", "#7c86a8"), 40)
    pts = []
    for k in range(11):
        a = 2 * math.pi * k / 11
        r = 40 + rng.uniform(-7, 5)
        pts.append(f"{50 + r * math.cos(a):.1f},{50 + r * math.sin(a):.1f}")
    out["world/asteroid"] = svg(
        100, 100, "tumbling asteroid",
        f'<polygon points="{" ".join(pts)}" fill="url(#as)" {o} stroke-linejoin="round"/>'
        '<circle cx="36" cy="40" r="9" fill="#6b5f58" opacity="0.8"/><circle cx="62" cy="62" '
        'r="12" fill="#6b5f58" opacity="0.8"/><circle cx="64" cy="30" r="5" fill="#6b5f58" '
        'opacity="0.8"/>', grad("as", "#a89a8e", "#6f625a"), 40)
    out["world/satellite"] = svg(
        160, 80, "satellite with two solar panels",
        f'<rect x="4" y="22" width="50" height="36" fill="url(#sp)" {o}/>'
        f'<rect x="106" y="22" width="50" height="36" fill="url(#sp)" {o}/>'
        '<path d="M20 22 V58 M37 22 V58 M122 22 V58 M139 22 V58 M4 40 H54 M106 40 H156" '
        'stroke="#9fd0ff" stroke-width="2"/><path d="M54 40 H106" stroke="#2e2240" '
        f'stroke-width="4"/><rect x="62" y="20" width="36" height="40" rx="6" fill="#f2c94c" '
        f'{o}/><path d="M80 20 L80 6" stroke="#2e2240" stroke-width="3"/><circle cx="80" cy="5" '
        'r="4" fill="#ff5a5a"/>', grad("sp", "#3d6fd1", "#234a9a"), 40)
    return out


def main():
    content = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else
                           pathlib.Path(__file__).resolve().parents[2] / "content")
    rng = random.Random(20261225)
    sprites = {}
    for part in (city, mountains, night, space, flyers):
        sprites.update(part(rng))
    for name, text in sprites.items():
        path = content / "sprites" / (name + ".svg")
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text, encoding="utf-8")
    print(f"{len(sprites)} sprites written under {content / 'sprites'}")


if __name__ == "__main__":
    main()
