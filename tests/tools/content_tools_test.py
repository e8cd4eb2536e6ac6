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
    def run_table(self, table, content=None, check=False):
        with tempfile.TemporaryDirectory() as d:
            content = pathlib.Path(content or d)
            (content / "scenes").mkdir(exist_ok=True)
            t = pathlib.Path(d) / "t.toml"
            t.write_text(table)
            return subprocess.run([sys.executable, str(GENERATOR), "--table", str(t), "--content", str(content)]
                                  + (["--check"] if check else []), capture_output=True, text=True)

    def levels(self, count, bands='[[0.1, 0.9, 3, "Bug"]]'):
        return "".join(f'\n[[level]]\nn = {n}\ntheme = "meadow"\nfinish_km = 30\ncharacters = ["Granny"]\n'
                       f'stars = [0.3, 0.6]\nbands = {bands}\n' for n in range(1, count + 1))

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

    def test_only_a_band_of_kinds_that_look_right_upside_down_is_mirrored(self):
        table = 'mirrored = ["Ball"]\n' + self.BASE.replace("[kinds]", '[kinds]\nBall = "world/BeachBall"') + self.levels(
            1, '[[0.1, 0.5, 3, "Ball"], [0.5, 0.9, 3, "Ball Bug"], [0.1, 0.9, 3, "Bug"]]')
        with tempfile.TemporaryDirectory() as d:
            r = self.run_table(table, content=d)
            self.assertEqual(r.returncode, 0, r.stderr)
            scene = json.loads((pathlib.Path(d) / "scenes" / "Level1.json").read_text())
        bands = {o["name"]: o["components"][0] for o in scene["objects"] if o.get("name", "").startswith("Band")}
        self.assertEqual([bands[f"Band{i}"].get("isYMirrored", False) for i in (1, 2, 3)], [True, False, False])

    def test_the_map_gets_one_entry_per_level_and_check_sees_a_map_behind_the_table(self):
        menu = {"objects": [{"name": "Canvas", "children": [{"name": "Map", "components": [
            {"$type": "Campaign", "scrollRect": "Canvas/Map/View", "levels": ["Canvas/Map/View/Content/1"]}],
            "children": [{"name": "View", "components": [{"$type": "UiRect", "sizeDelta": [470, 720]}],
                          "children": [{"template": "menu/MapContent"}]}]}]}]}
        with tempfile.TemporaryDirectory() as d:
            (pathlib.Path(d) / "scenes").mkdir()
            (pathlib.Path(d) / "scenes" / "Menu.json").write_text(json.dumps(menu, indent=1))
            for count in (20, 21):
                r = self.run_table(self.BASE + self.levels(count), content=d, check=True)
                self.assertEqual(r.returncode, 1, "the map does not match the table yet")
                self.assertIn("Menu.json: differs from the table", r.stdout)
                r = self.run_table(self.BASE + self.levels(count), content=d)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(self.run_table(self.BASE + self.levels(count), content=d, check=True).returncode, 0)
                written = json.loads((pathlib.Path(d) / "scenes" / "Menu.json").read_text())
                levels = written["objects"][0]["children"][0]["components"][0]["levels"]
                self.assertEqual(levels, [f"Canvas/Map/View/Content/{n}" for n in range(1, count + 1)])
                entries = json.loads((pathlib.Path(d) / "templates" / "menu" / "MapContent.json").read_text())
                self.assertEqual([e["name"] for e in entries["children"]], [str(n) for n in range(1, count + 1)])
                scroll = [e["overrides"][""]["CampaignLevel"]["sctollValue"] for e in entries["children"]]
                # From the top of the list to its bottom, each entry in the middle of the view where it can be.
                self.assertEqual((scroll[0], scroll[-1]), (1, 0))
                self.assertEqual(scroll, sorted(scroll, reverse=True))
                self.assertEqual(entries["components"][0]["sizeDelta"][1], 2 * 72 + 128 * (count - 1))


if __name__ == "__main__":
    unittest.main()
