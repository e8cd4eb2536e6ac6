#!/usr/bin/env python3
"""The content tools: the JSON formatter's layout and the level generator's table errors."""
import json
import pathlib
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools" / "content"))
from format_json import format_text  # noqa: E402

GENERATOR = ROOT / "tools" / "levels" / "make_levels.py"


class FormatterTest(unittest.TestCase):
    def test_number_arrays_stay_on_one_line_and_long_objects_break(self):
        text = json.dumps({"objects": [{"name": "A", "position": [1, 2, 0],
                                        "children": [{"name": "B" * 190}]}],
                           "keys": [[0, 1], [0.5, 0.25], [1, 1]] * 20})
        out = format_text(text)
        self.assertIn('"position": [1, 2, 0]', out)
        lines = out.splitlines()
        # No number stands alone on a line; long lists of pairs wrap within the width; a placed
        # entry too long for one line breaks one member a line.
        self.assertFalse([l for l in lines if l.strip().rstrip(",").replace(".", "").isdigit()])
        self.assertTrue(all(len(l) <= 100 for l in lines if "BBB" not in l), max(lines, key=len))
        self.assertIn('      "name": "A",', lines)
        self.assertEqual(json.loads(out), json.loads(text))

    def test_formatting_twice_changes_nothing(self):
        for f in list((ROOT / "content" / "scenes").glob("Level*.json"))[:5]:
            once = format_text(f.read_text())
            self.assertEqual(format_text(once), once, f)


class GeneratorTest(unittest.TestCase):
    def run_table(self, table):
        with tempfile.TemporaryDirectory() as d:
            (pathlib.Path(d) / "scenes").mkdir()
            t = pathlib.Path(d) / "t.toml"
            t.write_text(table)
            return subprocess.run([sys.executable, str(GENERATOR), "--table", str(t), "--content", d],
                                  capture_output=True, text=True)

    BASE = """
[themes.meadow]
backdrop = "themes/Meadow"
sky = "sprites/game/sky"
color = "#6fb9ef"
clouds = ["clouds/Day"]
[kinds]
Bug = "world/Bug"
Storm = "Storm"
[beach]
theme = "meadow"
finish_km = 20
characters = ["Granny"]
stars = [0.3, 0.6]
"""

    def test_a_good_table_writes_every_scene(self):
        r = self.run_table(self.BASE + """
[[level]]
n = 1
theme = "meadow"
finish_km = 30
characters = ["Granny"]
stars = [0.3, 0.6]
bands = [[0.1, 0.9, 3, "Bug"]]
placed = [["Storm", 0, 0.5]]
""")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("2 scenes", r.stdout)

    def test_table_errors_name_the_level_and_what_is_wrong(self):
        level = '\n[[level]]\nn = 1\ntheme = "{theme}"\nfinish_km = 30\ncharacters = ["Granny"]\n' \
                'stars = [0.3, 0.6]\nbands = [{band}]\n'
        cases = [
            ("meadow", '[0.1, 0.9, 3, "Dragon"]', "Level1: unknown kind 'Dragon'"),
            ("moon", '[0.1, 0.9, 3, "Bug"]', "Level1: unknown theme 'moon'"),
            ("meadow", '[0.9, 0.1, 3, "Bug"]', "Level1: band 1: 'from' must be below 'to'"),
            ("meadow", '[0.1, 0.9]', "Level1: band 1: expected [from, to, every"),
        ]
        for theme, band, message in cases:
            r = self.run_table(self.BASE + level.format(theme=theme, band=band))
            self.assertEqual(r.returncode, 2, message)
            self.assertIn(message, r.stderr)


if __name__ == "__main__":
    unittest.main()
