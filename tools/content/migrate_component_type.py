#!/usr/bin/env python3
"""Renames the component-type key of content files from "type" to "$type".

A component entry named its type with "type", which made a component field called "type"
(Image.type) impossible to set beside it. The loader now reads "$type", a key no field name can
take. This rewrites every component entry of the given files or folders in place, keeping the
hand-made layout: only the key of each entry's type is touched, found by walking the parsed
document, so a field value or an override that happens to say "type" stays as it is.

    python3 tools/content/migrate_component_type.py content/
"""
import json
import pathlib
import sys


def parse_with_positions(text):
    decoder = json.JSONDecoder()
    positions = []  # offsets of every '"type"' key that names a component

    def scan_object_keys(start):
        # Returns {key: offset} of the top-level keys of the object at text[start] == '{'.
        keys = {}
        depth = 0
        i = start
        in_str = False
        key_expected = False
        while i < len(text):
            c = text[i]
            if in_str:
                if c == '\\':
                    i += 2
                    continue
                if c == '"':
                    in_str = False
            elif c == '"':
                if depth == 1 and key_expected:
                    end = text.index('"', i + 1)
                    while text[end - 1] == '\\':
                        end = text.index('"', end + 1)
                    keys[json.loads(text[i:end + 1])] = i
                    key_expected = False
                    i = end + 1
                    continue
                in_str = True
            elif c in '{[':
                depth += 1
                key_expected = c == '{' and depth == 1
            elif c in '}]':
                depth -= 1
                if depth == 0:
                    return keys
            elif c == ',' and depth == 1:
                key_expected = True
            i += 1
        return keys

    def walk(value, start):
        # value: parsed value whose text begins at offset start.
        if isinstance(value, dict):
            keys = scan_object_keys(start)
            for k, v in value.items():
                vstart = text.index(':', keys[k] + len(json.dumps(k))) + 1
                while text[vstart] in ' \t\r\n':
                    vstart += 1
                if k == 'components' and isinstance(v, list):
                    walk_components(v, vstart)
                walk(v, vstart)
        elif isinstance(value, list):
            for item, istart in list_items(value, start):
                walk(item, istart)

    def list_items(value, start):
        i = start + 1
        for item in value:
            while text[i] in ' \t\r\n,':
                i += 1
            yield item, i
            _, end = decoder.raw_decode(text, i)
            i = end

    def walk_components(lst, start):
        for item, istart in list_items(lst, start):
            if isinstance(item, dict) and isinstance(item.get('type'), str) and '$type' not in item:
                positions.append(scan_object_keys(istart)['type'])

    walk(json.loads(text), len(text) - len(text.lstrip()))
    return positions


def migrate(path):
    text = path.read_text(encoding='utf-8')
    positions = parse_with_positions(text)
    for p in sorted(positions, reverse=True):
        text = text[:p] + '"$type"' + text[p + len('"type"'):]
    if positions:
        json.loads(text)  # never write a file that no longer parses
        path.write_text(text, encoding='utf-8')
    return len(positions)


def main(args):
    if not args:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    total = 0
    for arg in args:
        root = pathlib.Path(arg)
        files = sorted(root.rglob('*.json')) if root.is_dir() else [root]
        for f in files:
            try:
                n = migrate(f)
            except (ValueError, KeyError) as e:
                print(f"{f}: skipped, not readable JSON ({e})", file=sys.stderr)
                continue
            if n:
                print(f"{f}: {n} component entries")
                total += n
    print(f"{total} component entries renamed")
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
