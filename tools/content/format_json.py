#!/usr/bin/env python3
"""Formats content JSON files the way they are best read and diffed.

Arrays of numbers (positions, colours, curve keys) always stay on one line; an entry of a list
(a placed object, a component, a child) and a list of plain values (template names) stay on one
line when they fit in ITEM_WIDTH, so a scene reads one placed thing a line; any other array or object stays on one line when it fits in WIDTH,
and is otherwise broken one member a line, indented by two. Key order is kept. Running it twice
changes nothing.

    tools/content/format_json.py FILE_OR_DIR...          rewrite in place
    tools/content/format_json.py --check FILE_OR_DIR...  list files that would change; exit 1 if any
"""
import argparse
import json
import pathlib
import sys

WIDTH = 100
ITEM_WIDTH = 240


def number(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool)


def flat(v):
    """The value on one line, with a space after each comma and colon."""
    return json.dumps(v, ensure_ascii=False, separators=(", ", ": "))


def is_number_array(v):
    return isinstance(v, list) and v and all(number(x) or is_number_array(x) for x in v)


def fmt(v, indent, lead, item=False):
    """V written at INDENT spaces, its first line already holding LEAD characters; ITEM when V is
    an entry of a list."""
    one = flat(v)
    if not isinstance(v, (list, dict)) or not v:
        return one
    if is_number_array(v) and all(number(x) for x in v):
        return one
    scalars = isinstance(v, list) and not any(isinstance(x, (list, dict)) for x in v)
    wide = (item and isinstance(v, dict)) or scalars
    if indent + lead + len(one) + 1 <= (ITEM_WIDTH if wide else WIDTH):
        return one
    pad = " " * (indent + 2)
    if isinstance(v, list):
        # Short number pairs such as curve keys: as many to a line as fit.
        if all(is_number_array(x) and all(number(y) for y in x) for x in v):
            lines, line = [], ""
            for x in v:
                part = flat(x)
                if line and len(pad) + len(line) + len(part) + 2 > WIDTH:
                    lines.append(line + ",")
                    line = ""
                line = line + (", " if line else "") + part
            lines.append(line)
            return "[\n" + "\n".join(pad + l for l in lines) + "\n" + " " * indent + "]"
        items = [pad + fmt(x, indent + 2, 0, item=True) for x in v]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    items = []
    for k, x in v.items():
        key = json.dumps(k, ensure_ascii=False) + ": "
        items.append(pad + key + fmt(x, indent + 2, len(key)))
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"


def format_text(text):
    return fmt(json.loads(text), 0, 0) + "\n"


def files(paths):
    for p in map(pathlib.Path, paths):
        if p.is_dir():
            yield from sorted(p.rglob("*.json"))
        else:
            yield p


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="only list files that would change")
    ap.add_argument("paths", nargs="+")
    args = ap.parse_args()
    changed = 0
    for f in files(args.paths):
        text = f.read_text(encoding="utf-8")
        try:
            out = format_text(text)
        except json.JSONDecodeError as e:
            print(f"{f}: not valid JSON: {e}", file=sys.stderr)
            changed += 1
            continue
        if out != text:
            changed += 1
            if args.check:
                print(f)
            else:
                f.write_text(out, encoding="utf-8")
    return 1 if args.check and changed else 0


if __name__ == "__main__":
    sys.exit(main())
