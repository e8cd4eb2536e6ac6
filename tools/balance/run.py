#!/usr/bin/env python3
"""Balance runner: the bot plays every level with each bird at several upgrade levels over many
seeds, headless and in parallel, as a skilled player and as two players who have not learnt the
game (one holds both press areas, one holds the boost and taps at a steady beat), and the results
become a table (docs/balance.md by default) with the campaign's goals checked.

    python3 tools/balance/run.py                       # everything, all cores
    python3 tools/balance/run.py --levels Level1-5 --seeds 4 --jobs 8 --out /tmp/b.md

Each attempt is one `skybird --headless --bot --bot-policy P --scene S --seed N --bot-report R` run on a copy
of a profile made for its bird and upgrade level (with `--prefs-import`). Upgrade level u means
every upgradable stat of the bird (hit points, ammunition, power) at level u, or at its highest
level when that is lower; "max" is every stat at its highest.
"""

import argparse
import concurrent.futures as futures
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import tomllib
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]

# "Won" for the goals: a bird at an upgrade level wins the level in at least this share of its
# attempts.
WIN_SHARE = 0.5
# From this level on the first bird without upgrades must not win more often than this.
UPGRADES_NEEDED_FROM = 10
UNUPGRADED_WIN_CAP = 0.9
# The first bird's win rate at upgrade level 2 may rise by at most this much from a level to
# the next.
MAX_RISE = 0.10
# From this level on the naive policies (the better of them in each cell) must win clearly less
# than the skilled one, with the same bird and upgrades: by at least SKILL_GAP on average over the
# cells the skilled one wins, on at least SKILL_LEVELS_SHARE of the levels.
SKILL_FROM = 5
SKILL_GAP = 0.30
SKILL_LEVELS_SHARE = 0.75
# The first bird's win rate at upgrade level 2 may drop by at most this much from a level to the
# next.
MAX_DROP = 0.20
# On the last levels the third bird without upgrades still needs skill: a naive policy wins at
# most this.
LAST_LEVELS = 10
HOLD_WIN_CAP_LAST = 0.5
POLICIES = ("skilled", "hold", "beat")
NAIVE = POLICIES[1:]
# The whole table (every level and Beach, 3 birds, 3 upgrade levels, 10 seeds, three policies)
# within this.
FULL_TABLE_SECONDS = 900
# The campaign's size: its table's [[level]] blocks.
with open(ROOT / "tools" / "levels" / "campaign.toml", "rb") as _table:
    CAMPAIGN_LEVELS = len(tomllib.load(_table)["level"])


def max_level(start, step, top):
    """The upgrade level at which a stat reaches its top (the game's own rule)."""
    if step <= 0 or start >= top:
        return 0
    return (top - start + step - 1) // step


def stat_levels(bird, upgrade):
    """{"HpValue", "shotsValue", "powerValue"} for one catalogue bird at an upgrade level."""
    tops = {
        "HpValue": max_level(bird["startHP"], bird["stepsHPCount"], bird["maxHP"]),
        "shotsValue": max_level(bird["startShots"], bird["stepsShotsCount"], bird["maxShots"]),
        "powerValue": max_level(bird["startPower"], bird["stepsPowerCount"], bird["maxPower"]),
    }
    if upgrade == "max":
        return tops
    return {k: min(int(upgrade), top) for k, top in tops.items()}


def scene_order(name):
    m = re.fullmatch(r"Level(\d+)", name)
    return (0, int(m.group(1))) if m else (1, name)


def level_scenes(content):
    names = [p.stem for p in (content / "scenes").glob("*.json")]
    return sorted((n for n in names if re.fullmatch(r"Level\d+", n) or n == "Beach"), key=scene_order)


def pick_levels(scenes, levels_flag):
    """--levels: names, and ranges such as Level3-7, separated by commas."""
    if not levels_flag:
        return scenes
    wanted = set()
    for part in levels_flag.split(","):
        part = part.strip()
        m = re.fullmatch(r"Level(\d+)-(\d+)", part)
        if m:
            wanted |= {f"Level{i}" for i in range(int(m.group(1)), int(m.group(2)) + 1)}
        elif part:
            wanted.add(part)
    unknown = sorted(w for w in wanted if w not in scenes and not re.fullmatch(r"Level\d+", w))
    if unknown:
        sys.exit(f"run.py: no such scene: {', '.join(unknown)}")
    return [s for s in scenes if s in wanted]


def make_profile(binary, content, catalogue, bird, upgrade, folder):
    """A data folder whose profile plays BIRD at UPGRADE."""
    records = []
    for i, entry in enumerate(catalogue):
        levels = stat_levels(entry, upgrade if i == bird else 0)
        records.append({"isOpened": True, **levels})
    doc = {"SelectedBirdIndex": bird, "BirdsData": json.dumps({"birds": records}, separators=(",", ":"))}
    folder.mkdir(parents=True)
    profile_file = folder.parent / f"{folder.name}.json"
    profile_file.write_text(json.dumps(doc))
    subprocess.run(
        [str(binary), "--content", str(content), "--data-dir", str(folder), "--prefs-import", str(profile_file)],
        check=True, stdout=subprocess.DEVNULL)


def warm_cache(binary, content, work):
    """A folder of rendered sounds every run shares: a fresh profile renders them all at start,
    which was half of a short attempt's time."""
    folder = work / "warm"
    subprocess.run([str(binary), "--headless", "--content", str(content), "--data-dir", str(folder),
                    "--frames", "1", "--log", str(work / "warm.log")], check=True, stdout=subprocess.DEVNULL)
    return folder / "cache"


def play(job):
    binary, content, profile, cache, work, scene, seed, run_seconds, policy = job
    folder = Path(tempfile.mkdtemp(dir=work))
    data = folder / "data"
    shutil.copytree(profile, data, ignore=shutil.ignore_patterns("cache"))
    if cache.is_dir():
        os.symlink(cache, data / "cache")
    report = folder / "report.json"
    cmd = [str(binary), "--headless", "--bot", "--bot-policy", policy, "--content", str(content), "--scene", scene,
           "--seed", str(seed), "--data-dir", str(data), "--bot-report", str(report),
           "--log", str(folder / "log.txt"), "--seconds", str(run_seconds)]
    proc = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    try:
        result = json.loads(report.read_text())
    except (OSError, ValueError):
        log = (folder / "log.txt").read_text(errors="replace")[-2000:] if (folder / "log.txt").exists() else ""
        raise RuntimeError(f"{' '.join(cmd)} exited {proc.returncode}: {proc.stderr.strip()}\n{log}")
    shutil.rmtree(folder, ignore_errors=True)
    return result


def summarize(results):
    heights = [r["maxHeight"] for r in results]
    return {
        "runs": len(results),
        "winRate": sum(1 for r in results if r["won"]) / len(results),
        "meanHeight": statistics.fmean(heights),
        "bestHeight": max(heights),
        "meanSeconds": statistics.fmean(r["attemptSeconds"] for r in results),
        "meanCoins": statistics.fmean(r["coinsEarned"] for r in results),
        "meanObstacles": statistics.fmean(r.get("obstacleCharges", 0) for r in results),
        "finish": results[0].get("finishHeight"),
        "unfinished": sum(1 for r in results if r["ended"] != "result"),
    }


def best_naive(naive, key):
    """The naive policy's summary that won most often in that cell."""
    return max((n[key] for n in naive.values()), key=lambda t: t["winRate"])


def check_goals(table, scenes, birds, upgrades, full, wall, projected, naive=None):
    """[(goal, passed, detail)] for the goals the table must show; NAIVE holds the tables of the
    naive policies played ({policy: table})."""
    checks = []
    first, third = 0, min(2, birds - 1)
    won = lambda s, b, u: table[(s, b, u)]["winRate"] >= WIN_SHARE
    misses = [s for s in scenes if not any(won(s, first, u) for u in upgrades)]
    checks.append((f"every level is won (win rate >= {WIN_SHARE:.0%}) by bird 1 at some upgrade level",
                   not misses, "missed: " + ", ".join(misses) if misses else "all levels"))
    if "0" in upgrades:
        misses = [s for s in scenes if not won(s, third, "0")]
        checks.append((f"every level is won by bird {third + 1} without upgrades",
                       not misses, "missed: " + ", ".join(misses) if misses else "all levels"))
        late = [s for s in scenes if scene_order(s)[0] == 0 and scene_order(s)[1] >= UPGRADES_NEEDED_FROM]
        easy = [f"{s} ({table[(s, first, '0')]['winRate']:.0%})" for s in late
                if table[(s, first, "0")]["winRate"] > UNUPGRADED_WIN_CAP]
        checks.append((f"from Level{UPGRADES_NEEDED_FROM} on bird 1 without upgrades wins at most "
                       f"{UNUPGRADED_WIN_CAP:.0%}", not easy,
                       ("too easy: " + ", ".join(easy)) if easy else f"{len(late)} level(s) checked"))
    if "2" in upgrades:
        campaign = [s for s in scenes if scene_order(s)[0] == 0]
        # Each level with the one after it, and bird 1's win rates at upgrade level 2 on both.
        steps = [(a, b, table[(a, first, "2")]["winRate"], table[(b, first, "2")]["winRate"])
                 for a, b in zip(campaign, campaign[1:])
                 if scene_order(b)[1] == scene_order(a)[1] + 1]
        rises = [f"{a} {ra:.0%} -> {b} {rb:.0%}" for a, b, ra, rb in steps if rb - ra > MAX_RISE + 1e-9]
        checks.append((f"bird 1 at upgrade level 2: the win rate rises by at most {MAX_RISE:.0%} "
                       "from a level to the next", not rises, "; ".join(rises) if rises else "no rise too steep"))
        drops = [f"{a} {ra:.0%} -> {b} {rb:.0%}" for a, b, ra, rb in steps if ra - rb > MAX_DROP + 1e-9]
        checks.append((f"bird 1 at upgrade level 2: the win rate falls by at most {MAX_DROP:.0%} "
                       "from a level to the next", not drops, "; ".join(drops) if drops else "no fall too steep"))
    if naive:
        cells = [(b, u) for b in range(birds) for u in upgrades]
        late = [s for s in scenes if scene_order(s)[0] == 0 and scene_order(s)[1] >= SKILL_FROM]
        narrow = []
        for s in late:
            won_cells = [(b, u) for b, u in cells if (s, b, u) in table and table[(s, b, u)]["winRate"] >= WIN_SHARE]
            gaps = [table[(s, b, u)]["winRate"] - best_naive(naive, (s, b, u))["winRate"] for b, u in won_cells]
            gap = statistics.fmean(gaps) if gaps else 0.0
            if gap < SKILL_GAP - 1e-9:
                narrow.append(f"{s} ({gap * 100:.0f})")
        need = SKILL_LEVELS_SHARE * len(late)
        checks.append((f"from Level{SKILL_FROM} on the skilled bot wins at least {SKILL_GAP * 100:.0f} points more "
                       f"than the better naive policy with the same bird and upgrades (mean over the cells it wins) "
                       f"on at least {SKILL_LEVELS_SHARE:.0%} of the levels",
                       len(late) - len(narrow) >= need,
                       f"{len(late) - len(narrow)} of {len(late)} levels" +
                       (f"; gap below {SKILL_GAP * 100:.0f}: " + ", ".join(narrow) if narrow else "")))
        if "0" in upgrades:
            last = [s for s in late if scene_order(s)[1] > CAMPAIGN_LEVELS - LAST_LEVELS]
            easy = [f"{s} ({best_naive(naive, (s, third, '0'))['winRate']:.0%})" for s in last
                    if best_naive(naive, (s, third, "0"))["winRate"] > HOLD_WIN_CAP_LAST + 1e-9]
            checks.append((f"on the last {LAST_LEVELS} levels bird {third + 1} without upgrades wins at most "
                           f"{HOLD_WIN_CAP_LAST:.0%} with a naive policy", not easy,
                           ("too easy: " + ", ".join(easy)) if easy else f"{len(last)} level(s) checked"))
    if full:
        detail = f"{wall:.0f} s"
    else:
        detail = (f"not the whole table ({len(scenes)} of {CAMPAIGN_LEVELS + 1} scenes, or birds, upgrade "
                  f"levels or seeds left out): {wall:.0f} s, about {projected:.0f} s projected for the whole "
                  "table at this rate")
    checks.append((f"the whole table (Level1 to Level{CAMPAIGN_LEVELS} and Beach, every bird, upgrade levels "
                   f"0, 2, max, 10 seeds, every policy) in under {FULL_TABLE_SECONDS // 60} minutes",
                   full and wall < FULL_TABLE_SECONDS, detail))
    return checks


def write_markdown(path, table, naive, scenes, bird_list, names, upgrades, seeds, wall, sim, jobs, checks, command):
    lines = ["# Balance", "",
             "Written by `tools/balance/run.py`; do not edit by hand. The bot (`skybird --bot`, its policies in "
             "`app/bot.cpp`) plays each level with each bird at each upgrade level, once per seed, as a skilled "
             "player (it looks ahead and taps at the top of each rise) and as two players who have not learnt "
             "the game, from the count-down's end: one holds both press areas (`--bot-policy hold`), one holds "
             "the boost and taps at a steady beat (`--bot-policy beat`). The columns \"held\" and \"beat\" are "
             "theirs; the skill gap is the skilled win rate less the better of the two, in points; the others "
             "are the skilled bot's. "
             "Heights are in world units (the finish line's height is given per level); an attempt's "
             "length is game seconds from the end of the count-down to its end; coins are those the "
             "attempt paid into the profile; obstacles are the times an obstacle (the blimps) took "
             "ammunition.", "",
             f"Command: `{command}`", "",
             f"Runs: {sum(t['runs'] for t in table.values()) + sum(t['runs'] for n in naive.values() for t in n.values())} "
             f"({len(scenes)} scenes x {len(bird_list)} birds x "
             f"{len(upgrades)} upgrade levels x {seeds} seeds x {1 + len(naive)} policies) on {jobs} parallel jobs; wall time "
             f"{wall:.1f} s; {sim:.0f} simulated game seconds, {sim / wall:.0f} per wall second.", "",
             "## Goals", ""]
    if not checks:
        lines.append("- not checked: the goals need birds 1 and 3 in the run")
    for goal, ok, detail in checks:
        lines.append(f"- **{'PASS' if ok else 'FAIL'}** {goal}: {detail}")
    lines += ["", "## Table", "",
              "| level | finish | bird | upgrades | win rate | held | beat | skill gap | mean height | best height "
              "| mean length (s) | mean coins | obstacles | obstacles held |",
              "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"]
    for s in scenes:
        for b in bird_list:
            for u in upgrades:
                t = table[(s, b, u)]
                finish = f"{t['finish']:.0f}" if t["finish"] is not None else "-"
                note = f" ({t['unfinished']} unfinished)" if t["unfinished"] else ""
                cells = []
                for p in NAIVE:
                    n = naive[p][(s, b, u)] if p in naive else None
                    cells.append(f"{n['winRate']:.0%}" + (f" ({n['unfinished']} unfinished)" if n["unfinished"] else "")
                                 if n else "-")
                gap = f"{(t['winRate'] - best_naive(naive, (s, b, u))['winRate']) * 100:+.0f}" if naive else "-"
                held = naive["hold"][(s, b, u)]["meanObstacles"] if "hold" in naive else None
                lines.append(f"| {s} | {finish} | {names[b]} | {u} | {t['winRate']:.0%}{note} | "
                             f"{' | '.join(cells)} | {gap} | {t['meanHeight']:.1f} | "
                             f"{t['bestHeight']:.1f} | {t['meanSeconds']:.1f} | "
                             f"{t['meanCoins']:.1f} | {t['meanObstacles']:.1f} | "
                             f"{'-' if held is None else f'{held:.1f}'} |")
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text("\n".join(lines) + "\n")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--binary", type=Path, default=ROOT / "build" / "skybird")
    ap.add_argument("--content", type=Path, default=ROOT / "content")
    ap.add_argument("--levels", default="", help="e.g. Level1-5,Beach (default: every level scene)")
    ap.add_argument("--birds", default="", help="bird numbers from 1, e.g. 1,3 (default: all)")
    ap.add_argument("--upgrades", default="0,2,max", help="upgrade levels (default 0,2,max)")
    ap.add_argument("--seeds", type=int, default=10, help="attempts per cell (default 10)")
    ap.add_argument("--policies", default=",".join(POLICIES),
                    help="skilled, hold, beat (default all three; the skill goals need a naive one)")
    ap.add_argument("--jobs", "-j", type=int, default=os.cpu_count() or 1,
                    help="parallel runs (default: every core)")
    ap.add_argument("--run-seconds", type=float, default=900,
                    help="longest attempt, in seconds of run time (default 900)")
    ap.add_argument("--out", type=Path, default=ROOT / "docs" / "balance.md")
    ap.add_argument("--json", type=Path, help="also write every attempt's report here")
    args = ap.parse_args()

    if not args.binary.exists():
        sys.exit(f"run.py: no game binary at {args.binary} (build it first)")
    catalogue = json.loads((args.content / "birds.json").read_text())["info"]
    names = [f"{i + 1} {b.get('name', '')}".strip() for i, b in enumerate(catalogue)]
    all_scenes = level_scenes(args.content)
    scenes = pick_levels(all_scenes, args.levels)
    birds = len(catalogue)
    bird_list = [int(b) - 1 for b in args.birds.split(",") if b] if args.birds else list(range(birds))
    if any(b < 0 or b >= birds for b in bird_list):
        sys.exit(f"run.py: --birds must be numbers from 1 to {birds}")
    upgrades = [u.strip() for u in args.upgrades.split(",") if u.strip()]
    if any(u != "max" and not u.isdigit() for u in upgrades):
        sys.exit("run.py: --upgrades takes whole numbers and 'max'")
    policies = [p.strip() for p in args.policies.split(",") if p.strip()]
    if not policies or any(p not in POLICIES for p in policies) or "skilled" not in policies:
        sys.exit("run.py: --policies takes skilled and any of hold, beat")
    if not scenes or args.seeds < 1 or args.jobs < 1:
        sys.exit("run.py: nothing to run")

    begin = time.monotonic()
    work = Path(tempfile.mkdtemp(prefix="skybird-balance-"))
    try:
        cache = warm_cache(args.binary, args.content, work)
        profiles = {}
        for b in bird_list:
            for u in upgrades:
                profiles[(b, u)] = work / f"profile-{b}-{u}"
                make_profile(args.binary, args.content, catalogue, b, u, profiles[(b, u)])
        jobs = [(s, b, u, seed, p) for s in scenes for b in bird_list for u in upgrades
                for seed in range(1, args.seeds + 1) for p in policies]
        results = {}
        with futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            running = {pool.submit(play, (args.binary, args.content, profiles[(b, u)], cache, work, s, seed,
                                          args.run_seconds, p)): (s, b, u, seed, p)
                       for s, b, u, seed, p in jobs}
            done = 0
            for f in futures.as_completed(running):
                key = running[f]
                results[key] = f.result()
                done += 1
                if done % 50 == 0 or done == len(jobs):
                    print(f"{done}/{len(jobs)} runs, {time.monotonic() - begin:.0f} s", file=sys.stderr)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    wall = time.monotonic() - begin

    table = {}
    for s in scenes:
        for b in bird_list:
            for u in upgrades:
                table[(s, b, u)] = summarize([results[(s, b, u, n, "skilled")] for n in range(1, args.seeds + 1)])
    naive = {p: {key: summarize([results[(*key, n, p)] for n in range(1, args.seeds + 1)]) for key in table}
             for p in NAIVE if p in policies}
    sim = sum(r["gameSeconds"] for r in results.values())
    campaign = [f"Level{n}" for n in range(1, CAMPAIGN_LEVELS + 1)] + ["Beach"]
    full = (set(campaign) <= set(scenes) and len(bird_list) == birds and args.seeds >= 10
            and {"0", "2", "max"} <= set(upgrades) and set(POLICIES) <= set(policies))
    # Projected by runs, for a table that does not hold the whole campaign yet.
    projected = wall * (len(campaign) * birds * 3 * 10 * len(POLICIES)) / len(jobs)
    checks = []
    if 0 in bird_list and min(2, birds - 1) in bird_list:
        checks = check_goals(table, scenes, birds, upgrades, full, wall, projected, naive)
    command = ("python3 tools/balance/run.py " + " ".join(sys.argv[1:])).strip()
    write_markdown(args.out, table, naive, scenes, bird_list, names, upgrades, args.seeds, wall, sim,
                   args.jobs, checks, command)
    if args.json:
        args.json.write_text(json.dumps([{"scene": s, "bird": b + 1, "upgrades": u, "seed": n, **r}
                                         for (s, b, u, n, _), r in sorted(results.items())], indent=1))
    for goal, ok, detail in checks:
        print(f"{'PASS' if ok else 'FAIL'}: {goal}: {detail}")
    print(f"{len(results)} runs in {wall:.1f} s wall, {sim:.0f} game s simulated, {sim / wall:.0f} game s per wall s; "
          f"table in {args.out}")
    return 0 if all(ok for _, ok, _ in checks) else 1


if __name__ == "__main__":
    sys.exit(main())
