"""Writes, or checks, content files that a generator script makes.

A generator maps each file under content/templates to the function that makes its document;
`--check` reports the files that differ from what the script would write, so a hand edit or a
forgotten rerun shows up in the tests.
"""

import json
import pathlib

import format_json

TEMPLATES = pathlib.Path(__file__).resolve().parents[2] / "content" / "templates"


def formatted(doc):
    """DOC as the content formatter writes it."""
    return format_json.format_text(json.dumps(doc, ensure_ascii=False))


def write_or_check(outputs, script, check):
    """Writes every file of OUTPUTS (path under the templates -> function making its document),
    or with CHECK only compares them; prints each stale file naming SCRIPT, and answers the
    exit code."""
    stale = []
    for rel, make in outputs.items():
        path = TEMPLATES / rel
        text_out = formatted(make())
        if check:
            if not path.exists() or path.read_text(encoding="utf-8") != text_out:
                stale.append(rel)
        else:
            path.write_text(text_out, encoding="utf-8")
    for rel in stale:
        print(f"stale: content/templates/{rel} (run tools/content/{script})")
    return 1 if stale else 0
