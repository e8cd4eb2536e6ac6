#!/usr/bin/env python3
"""Writes the campaign's level scenes from their table.

tools/levels/campaign.toml describes each level in a few lines (theme, finish height, stars,
pickups, spawner bands, placed things, ground characters); this writes content/scenes/LevelN.json
and content/scenes/Beach.json from it. Each scene extends content/scenes/base/Level.json (camera,
bird, ground, game controller) and holds only what makes that level itself. It also writes the
menu map's entries, one per level (content/templates/menu/MapContent.json, and the list of them
on the map's Campaign component in content/scenes/Menu.json), so the table is the one place that
says how many levels the campaign has. Edit the table and run this again; the written files are
checked in, so a change shows as a diff of both.

    tools/levels/make_levels.py [--table FILE] [--content DIR] [--check]

--check writes nothing and exits 1 when a scene on disk differs from what the table gives.
"""
import argparse
import json
import math
import pathlib
import random
import re
import sys
import tomllib

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools" / "content"))
from format_json import format_text  # noqa: E402

BIRD_X = -10  # the bird's column: it climbs straight up and cannot steer sideways
STAR_X = -6  # just clear of the bird (its radius and a star's add up to 2.2)
PICKUP_GAP = 2.5  # between a berry and a seed bag on the column, so their pictures do not overlap
KM_PER_UNIT = 135 / 400  # the HUD shows trunc(y) x 135 / 400 + 5 km
WIN_REACH = 0.42 * 3 + 0.3 * 3  # the bird's radius and a star's, at their templates' scale 3
DRIFTING = ("Storm", "Blimp")  # placed kinds that drift to and fro across the bird's column
# The menu map: entries this far apart, the first this far below the top of the list (and the
# last as far above its bottom), in the map's canvas units.
MAP_ENTRY_STEP = 128
MAP_EDGE = 72
MAP_CONTENT = "Canvas/Map/View/Content"


def height_of_km(km):
    """The world height at which the HUD first shows KM."""
    return math.ceil((km - 5) / KM_PER_UNIT)


class TableError(Exception):
    pass


def template_of(where, kind, kinds):
    if kind not in kinds:
        raise TableError(f"{where}: unknown kind '{kind}' (known: {', '.join(sorted(kinds))})")
    return kinds[kind]


def level_scene(name, lv, table):
    """The scene of one level as a JSON value."""
    themes, kinds = table["themes"], table["kinds"]
    where = name
    if lv.get("theme") not in themes:
        raise TableError(f"{where}: unknown theme '{lv.get('theme')}'")
    th = themes[lv["theme"]]
    rng = random.Random(lv.get("seed", name))
    H = height_of_km(lv["finish_km"])
    at = lambda f: round(f * H, 1)  # noqa: E731  fractions of the finish height

    sets = {
        "Main Camera/Sky/SpriteRenderer.sprite": th["sky"],
        "Main Camera/Camera.backgroundColor": th["color"],
        "GameController/GameController.freqChar": lv.get("char_every", 500),
        "GameController/GameController.characters": ["ground/" + c for c in lv["characters"]],
    }
    if "tutorial" in lv:
        sets["Bird/TutorialBird.tutorialTime"] = lv["tutorial"]
    else:
        sets["Bird/TutorialBird.enabled"] = False

    objects = [{"template": th["backdrop"]}]
    # Decoration, one band of 100 units at a time, up past the finish.
    bands = th["clouds"]
    for i, y in enumerate(range(0, H + 60, 100)):
        objects.append({"template": bands[i % len(bands)], "position": [0, y]})

    # Pickups on the bird's column, spread over the climb with a little jitter; a berry that
    # would overlap a seed bag moves just clear of it.
    seeds = [at(f) for f in lv.get("seeds", [])]
    n = lv.get("pickups", 0)
    for i in range(n):
        y = at(0.06 + 0.86 * (i + rng.uniform(0.2, 0.8)) / n)
        for s in seeds:
            if abs(y - s) < PICKUP_GAP:
                y = round(s + PICKUP_GAP if y >= s else s - PICKUP_GAP, 1)
        objects.append({"template": "Pickup", "position": [BIRD_X, y]})
    for y in seeds:
        objects.append({"template": "PickupSeeds", "position": [BIRD_X, y]})

    # Two stars wait just right of the bird's column and come to it once it has climbed past
    # (from further out a fast bird outruns them: they slide faster the higher it is above
    # them); the third sits on the column just above the finish line, so the level is won where
    # the line is drawn.
    s1, s2 = lv["stars"]
    objects.append({"template": "Star", "position": [STAR_X, at(s1)]})
    objects.append({"template": "Star", "position": [STAR_X, at(s2)]})
    # The bird wins as it touches that star, WIN_REACH below the star's centre, and the HUD then
    # shows the height of the step before: the star sits so that this happens half way through
    # the heights that read finish_km, and the HUD reads the level's own height at its end.
    win = round((H + height_of_km(lv["finish_km"] + 1)) / 2 + WIN_REACH, 2)
    objects.append({"template": "Star", "position": [BIRD_X, win]})
    objects.append({"template": "FinishLine", "position": [0, round(win - 1.2, 2), 2]})

    for i, band in enumerate(lv.get("bands", [])):
        if len(band) < 4:
            raise TableError(f"{where}: band {i + 1}: expected [from, to, every, \"kinds\"(, fault)]")
        lo, hi, every, mix = band[:4]
        if not (0 <= lo < hi):
            raise TableError(f"{where}: band {i + 1}: 'from' must be below 'to'")
        fields = {"$type": "FlyingSpawner",
                  "barierTemplates": [template_of(where, k, kinds) for k in mix.split()],
                  "minHeight": int(lo * H), "maxHeight": max(int(hi * H), int(lo * H) + 1),
                  "spawnTime": every}
        if len(band) > 4:
            fields["spawnTimeFault"] = band[4]
        # A mirrored band turns every other copy upside down (their spins then differ), so only
        # a band of things that look right either way is mirrored.
        if all(k in table.get("mirrored", []) for k in mix.split()):
            fields["isYMirrored"] = True
        objects.append({"name": f"Band{i + 1}", "components": [fields]})

    # Placed things: storms drift across the bird's column; helicopters hang beside it; comets
    # sweep across from the right.
    for item in lv.get("placed", []):
        kind, x, f = item
        entry = {"template": template_of(where, kind, kinds), "position": [x, at(f)]}
        if kind in DRIFTING:
            # Each storm or blimp drifts at a pace and from a point of its own, so a bird
            # reaching them at the same moment of every attempt does not always meet them alike.
            part = "Cloud" if kind == "Storm" else "Hull"
            entry["position"][0] = BIRD_X
            entry["set"] = {f"{part}/Animator.normalizedTime": round(rng.random(), 2),
                            f"{part}/Animator.speed": round(rng.uniform(0.85, 1.15), 2)}
        objects.append(entry)

    title = lv.get("title", "")
    comment = (f"{name}: {title} ({lv['theme']}, won at {lv['finish_km']} km, height {H}). "
               "Written by tools/levels/make_levels.py from tools/levels/campaign.toml: edit the "
               "table and run it again.")
    return {"comment": comment, "extends": "base/Level", "set": sets, "objects": objects}


def view_height(menu):
    """The height of the map's scrolling view in content/scenes/Menu.json."""
    def find(objects, path):
        for o in objects:
            if o.get("name") == path[0]:
                return o if len(path) == 1 else find(o.get("children", []), path[1:])
        return None
    view = find(menu.get("objects", []), MAP_CONTENT.split("/")[:-1])
    for c in (view or {}).get("components", []):
        if c.get("$type") == "UiRect" and "sizeDelta" in c:
            return c["sizeDelta"][1]
    raise TableError(f"content/scenes/Menu.json: no UiRect with a size on {'/'.join(MAP_CONTENT.split('/')[:-1])}")


def map_content(count, view):
    """The map's scrolling list: one entry per level, each with the scroll position (1 at the
    top, 0 at the bottom) that brings it to the middle of the view."""
    height = 2 * MAP_EDGE + MAP_ENTRY_STEP * (count - 1)
    entries = []
    for n in range(1, count + 1):
        y = MAP_EDGE + MAP_ENTRY_STEP * (n - 1)
        scroll = 1 - (y - view / 2) / (height - view) if height > view else 1
        entries.append({"template": "menu/LevelEntry", "name": str(n),
                        "overrides": {"": {"UiRect": {"anchoredPosition": [0, -float(y)]},
                                           "CampaignLevel": {"sctollValue": round(min(1.0, max(0.0, scroll)), 4)}}}})
    return {"comment": f"The campaign map's scrolling list, one entry per level ({count}). Written by "
                       "tools/levels/make_levels.py from tools/levels/campaign.toml: edit the table and run it again.",
            "name": "Content",
            "components": [{"$type": "UiRect", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
                            "anchoredPosition": [0, 0], "sizeDelta": [470, height]}],
            "children": entries}


LEVELS_LIST = re.compile(r'("\$type": "Campaign",[^{}]*?"levels": )\[[^\]]*\]')


def menu_with_entries(text, count):
    """Menu.json's text with the map's list of entries for COUNT levels; only that line changes."""
    entries = ", ".join(f'"{MAP_CONTENT}/{n}"' for n in range(1, count + 1))
    out, found = LEVELS_LIST.subn(lambda m: m.group(1) + "[" + entries + "]", text, count=1)
    if not found:
        raise TableError("content/scenes/Menu.json: no Campaign component with a \"levels\" list")
    return out


def scenes(table):
    out = {}
    for lv in table["level"]:
        out[f"Level{lv['n']}"] = level_scene(f"Level{lv['n']}", lv, table)
    out["Beach"] = level_scene("Beach", table["beach"], table)
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--table", default=ROOT / "tools" / "levels" / "campaign.toml")
    ap.add_argument("--content", default=ROOT / "content")
    ap.add_argument("--check", action="store_true")
    args = ap.parse_args()
    try:
        with open(args.table, "rb") as f:
            table = tomllib.load(f)
        numbers = [lv["n"] for lv in table["level"]]
        if numbers != list(range(1, len(numbers) + 1)):
            raise TableError("levels must be numbered 1, 2, 3, ... in order")
        written = scenes(table)
    except (TableError, KeyError, ValueError, tomllib.TOMLDecodeError) as e:
        print(f"{args.table}: {e}", file=sys.stderr)
        return 2
    content = pathlib.Path(args.content)
    files = {content / "scenes" / f"{name}.json": format_text(json.dumps(scene))
             for name, scene in written.items()}
    menu = content / "scenes" / "Menu.json"
    if menu.exists():
        try:
            menu_text = menu.read_text(encoding="utf-8")
            view = view_height(json.loads(menu_text))
            files[menu] = menu_with_entries(menu_text, len(numbers))
            files[content / "templates" / "menu" / "MapContent.json"] = format_text(
                json.dumps(map_content(len(numbers), view)))
        except (TableError, ValueError) as e:
            print(f"{menu}: {e}", file=sys.stderr)
            return 2
    differ = 0
    for path, text in files.items():
        if path.exists() and path.read_text(encoding="utf-8") == text:
            continue
        differ += 1
        if args.check:
            print(f"{path}: differs from the table")
        else:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text, encoding="utf-8")
    if not args.check:
        print(f"{len(written)} scenes, {len(files) - len(written)} map files, {differ} changed")
    return 1 if args.check and differ else 0


if __name__ == "__main__":
    sys.exit(main())
