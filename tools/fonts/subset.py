#!/usr/bin/python3
"""Rewrites the game's fonts (content/fonts/) as subsets of the Debian fonts they come from.

Every string in content/**/*.json is scanned; each font keeps the characters of that text it
has and the fonts before it lack (the font library picks the font per character in the same
order), plus fixed ranges for the main font so short edits in Latin, Greek or Cyrillic need no
new run. Layout tables are kept whole: Arabic needs its joining forms and ligatures, and every
script its kerning. Run it after adding text in a new script or a new CJK or Arabic character
(the fonts test says when one is missing):

    bash tools/setup.sh fonts                # install what it needs, rewrite the subsets and licence files
    /usr/bin/python3 tools/fonts/subset.py --check    # exit 1 when a subset lacks a character
    /usr/bin/python3 tools/fonts/subset.py --content DIR   # the fonts of another content folder
"""
import argparse
import json
import logging
import pathlib
import shutil
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

ROOT = pathlib.Path(__file__).resolve().parents[2]
CONTENT = ROOT / "content"
OUT = CONTENT / "fonts"
# The engine's font tests draw with fonts of their own, so a change of content leaves them be.
TEST_OUT = ROOT / "tests" / "engine" / "data" / "fonts"
TEST_TEXT = ("0123456789 .,:;!?%+-()'\" abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ"
             " é ü ß · ЖжЯя Продолжить игру за просмотр рекламы Ωω 高度等级五天空の鳥 한국어 مرحبا بالعالم ،؟ 42")

# ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic, and the punctuation labels use.
MAIN_RANGES = [(0x20, 0x7E), (0xA0, 0x17F), (0x370, 0x3FF), (0x400, 0x4FF), (0x2010, 0x2027),
               (0x2030, 0x203A), (0x20AC, 0x20AC), (0x2122, 0x2122)]

# Right-to-left scripts come from their own fonts: the main font's few Arabic letters are not
# shaped as well.
RTL_RANGES = [(0x0590, 0x08FF), (0xFB1D, 0xFDFF), (0xFE70, 0xFEFF)]

NOTO = "/usr/share/fonts/truetype/noto/"
NOTO_CJK = "/usr/share/fonts/opentype/noto/"
# In the order the font library tries them. "pair" names the regular font whose characters a
# bold one takes, so bold and regular text show the same characters. "number" picks a face of a
# collection (2: the Simplified Chinese one, whose kana and hangul serve Japanese and Korean).
FONTS = [
    {"out": "DejaVuSans.ttf", "src": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
     "ranges": MAIN_RANGES, "never": RTL_RANGES},
    {"out": "DejaVuSans-Bold.ttf", "src": "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
     "pair": "DejaVuSans.ttf"},
    {"out": "NotoSansArabic-Regular.ttf", "src": NOTO + "NotoSansArabic-Regular.ttf"},
    {"out": "NotoSansArabic-Bold.ttf", "src": NOTO + "NotoSansArabic-Bold.ttf",
     "pair": "NotoSansArabic-Regular.ttf"},
    {"out": "NotoSansCJKsc-Regular.otf", "src": NOTO_CJK + "NotoSansCJK-Regular.ttc", "number": 2},
    {"out": "NotoSansCJKsc-Bold.otf", "src": NOTO_CJK + "NotoSansCJK-Bold.ttc", "number": 2,
     "pair": "NotoSansCJKsc-Regular.otf"},
]

LICENCES = {
    "LICENSE-DejaVu.txt": ["/usr/share/doc/fonts-dejavu-core/copyright"],
    "LICENSE-NotoSansArabic.txt": ["/usr/share/doc/fonts-noto-core/copyright"],
    "LICENSE-NotoSansCJK.txt": ["/usr/share/doc/fonts-noto-cjk/copyright"],
}


def strings(node):
    if isinstance(node, str):
        yield node
    elif isinstance(node, list):
        for item in node:
            yield from strings(item)
    elif isinstance(node, dict):
        for key, value in node.items():
            yield key
            yield from strings(value)


def content_characters(content):
    chars = set()
    for path in sorted(content.rglob("*.json")):
        try:
            doc = json.loads(path.read_text(encoding="utf-8"))
        except (OSError, ValueError) as e:
            sys.exit(f"{path}: {e}")
        for s in strings(doc):
            chars.update(ord(c) for c in s if ord(c) >= 0x20)
    return chars


def load(f, lazy=False):
    # The source's own timestamp is kept, so the same content gives the same bytes.
    return TTFont(f["src"], fontNumber=f.get("number", -1), lazy=lazy, recalcTimestamp=False)


def cmap(path):
    return set(TTFont(path, lazy=True).getBestCmap() or {})


def plan(chars, main_ranges=True):
    """Code points per output font: what it has of `chars` that the fonts before it lack."""
    covered = set()
    regular = {}
    out = {}
    for f in FONTS:
        have = set(load(f, lazy=True).getBestCmap() or {})
        have -= {cp for lo, hi in f.get("never", []) for cp in range(lo, hi + 1)}
        if "pair" in f:
            out[f["out"]] = regular[f["pair"]] & have
            continue
        ranges = f.get("ranges", []) if main_ranges else []
        fixed = {cp for lo, hi in ranges for cp in range(lo, hi + 1)}
        mine = ((chars - covered) | fixed) & have
        covered |= mine
        regular[f["out"]] = mine
        out[f["out"]] = mine
    return out, chars - covered


def write(codepoints, out):
    out.mkdir(parents=True, exist_ok=True)
    for f in FONTS:
        options = subset.Options()
        options.layout_features = ["*"]
        options.name_IDs = ["*"]
        options.name_languages = ["*"]
        options.notdef_outline = True
        options.glyph_names = False
        font = load(f)
        sub = subset.Subsetter(options)
        sub.populate(unicodes=sorted(codepoints[f["out"]]))
        sub.subset(font)
        font.save(out / f["out"])
    for stale in out.glob("*"):
        if stale.name not in {f["out"] for f in FONTS} | set(LICENCES):
            stale.unlink()
    for name, sources in LICENCES.items():
        with open(out / name, "w", encoding="utf-8") as dst:
            for i, src in enumerate(sources):
                if i:
                    dst.write("\n" + "=" * 72 + "\n\n")
                with open(src, encoding="utf-8") as s:
                    shutil.copyfileobj(s, dst)


def main():
    # Tables the subsetter cannot cut (a font tool's timestamp) are dropped, as they should be.
    logging.getLogger("fontTools.subset").setLevel(logging.ERROR)
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="only check the shipped subsets")
    ap.add_argument("--content", type=pathlib.Path, default=CONTENT,
                    help="content folder whose fonts/ to write (default: the game's); the "
                         "tests' fonts are written only for the game's")
    args = ap.parse_args()
    content = args.content.resolve()
    out_dir = content / "fonts"
    chars = content_characters(content)
    if args.check:
        shipped = set()
        for f in FONTS:
            if "pair" not in f:
                shipped |= cmap(out_dir / f["out"])
        missing = sorted(chars - shipped)
        if missing:
            print("characters no shipped font has: " + " ".join(f"U+{cp:04X}" for cp in missing))
            print("run: bash tools/setup.sh fonts")
            return 1
        return 0
    codepoints, lacking = plan(chars)
    if lacking:
        print("no font has: " + " ".join(f"U+{cp:04X} {chr(cp)}" for cp in sorted(lacking)),
              file=sys.stderr)
    write(codepoints, out_dir)
    written = [(out_dir, codepoints)]
    if content == CONTENT.resolve():
        test_codepoints = plan({ord(c) for c in TEST_TEXT}, main_ranges=False)[0]
        write(test_codepoints, TEST_OUT)
        written.append((TEST_OUT, test_codepoints))
    for out, points in written:
        for f in FONTS:
            size = (out / f["out"]).stat().st_size
            print(f"{out / f['out']}: {len(points[f['out']])} characters, {size} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
