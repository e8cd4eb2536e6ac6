#!/usr/bin/env python3
"""What a phone player gets from the browser build, measured in headless Chromium.

    python3 tools/web/measure.py [SITE_DIR ...] [--seconds S] [--rounds N] [--only frames|load]
                                 [--cases TEXT ...] [--out DIR]

Serves each SITE_DIR (default build-web/site) with tools/web/serve.py and prints one JSON line
per case, then a summary table; with several sites (a build before a change and after it) each
case runs on every site by turns, so the machine's drift lands on all alike:

- frames: Level1 played by a held touch, and the idle menu, for S seconds (default 10) each, at
  CPU 1x / 4x / 6x (the DevTools protocol's throttling) and device pixel ratio 1 and 3 on an
  844 x 390 landscape phone; the cases run by turns. Frame intervals (median, p95, p99, share
  over 18.4 ms and over 33.4 ms) come from the page's animation frames; main-thread time per
  frame is the browser's task time over the frames.
- load: load to first frame and to the menu, cold (a fresh browser profile) and warm (the same
  profile again), at CPU 1x and 6x, on localhost and on an emulated 9 Mbit/s link with 150 ms
  round trips; bytes on the wire are what the server sent (headers and bodies), service
  worker fetches included.

--cases keeps the cases whose name holds one of the texts ("load cold", "cpu6x dpr3"). The
figures go to DIR (default build-web/measure) as figures.json (every run of every case) and
figures.md (a table: each case on each site, the median of its rounds), and the table is
printed. The whole set on one site takes about 6 minutes.

Figures only: nothing here passes or fails.
"""
import argparse
import json
import os
import random
import shutil
import statistics
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chromium_test as ct  # noqa: E402
import serve  # noqa: E402

PHONE = (844, 390)
LINK = {"latency": 150, "downloadThroughput": 9e6 / 8, "uploadThroughput": 9e6 / 8}

FRAME_PROBE = """(() => {
  const m = window.skybirdMeasure = { t: [], on: true };
  const f = (ts) => { m.t.push(ts); if (m.on) requestAnimationFrame(f); };
  requestAnimationFrame(f);
})()"""


def percentile(values, p):
    s = sorted(values)
    if not s:
        return 0
    k = min(len(s) - 1, max(0, round(p / 100 * (len(s) - 1))))
    return s[k]


def open_browser(width, height, dpr):
    profile = tempfile.mkdtemp(prefix="skybird-measure-")
    b = ct.Browser(profile, width, height)
    b.profile = profile
    b.open_page()
    b.send("Performance.enable")
    b.send("Emulation.setDeviceMetricsOverride", width=width, height=height,
           deviceScaleFactor=dpr, mobile=True)
    return b


def close_browser(b):
    b.close()
    shutil.rmtree(b.profile, ignore_errors=True)


def task_seconds(b):
    for m in b.send("Performance.getMetrics")["metrics"]:
        if m["name"] == "TaskDuration":
            return m["value"]
    return 0.0


def frame_case(base, what, cpu, dpr, seconds):
    b = open_browser(*PHONE, dpr)
    game = ct.Game(b)
    try:
        scene = "Level1" if what == "level" else "Menu"
        b.send("Page.navigate", url=f"{base}?scene={scene}&seed=1")
        ct.wait_for(scene, lambda: game.scene() == scene)
        if what != "level":
            # A fresh browser profile: the first start's notice stands over the menu until OK
            # (a build from before the notice has none: measured as it is).
            try:
                ct.dismiss_notice(game)
            except ct.Fail:
                pass
        time.sleep(1.0)
        b.send("Emulation.setCPUThrottlingRate", rate=cpu)
        if what == "level":
            # The count-down, then a press held for the whole case.
            time.sleep(3.5)
            game.tap_canvas(0.5, 0.6, hold_s=0.05)
            b.touch_down(*game.canvas_point(0.5, 0.6))
        time.sleep(0.5)
        b.eval(FRAME_PROBE)
        t0 = task_seconds(b)
        time.sleep(seconds)
        t1 = task_seconds(b)
        stamps = b.eval("(() => { skybirdMeasure.on = false; return skybirdMeasure.t; })()")
        canvas = b.eval("[Module.canvas.width, Module.canvas.height]")
        if what == "level":
            b.touch_up()
        b.send("Emulation.setCPUThrottlingRate", rate=1)
    finally:
        close_browser(b)
    gaps = [stamps[i + 1] - stamps[i] for i in range(len(stamps) - 1)]
    n = max(1, len(gaps))
    return {
        "case": f"{what} cpu{cpu}x dpr{dpr}", "frames": len(gaps),
        "backing_store": canvas,
        "fps": round(len(gaps) / (sum(gaps) / 1000), 1) if gaps else 0,
        "median_ms": round(statistics.median(gaps), 2) if gaps else 0,
        "p95_ms": round(percentile(gaps, 95), 2), "p99_ms": round(percentile(gaps, 99), 2),
        "over_18_4_pct": round(100 * sum(g > 18.4 for g in gaps) / n, 1),
        "over_33_4_pct": round(100 * sum(g > 33.4 for g in gaps) / n, 1),
        "main_thread_ms_per_frame": round(1000 * (t1 - t0) / n, 2),
    }


def load_once(b, game, url, link, cpu):
    if link:
        b.send("Network.enable")
        b.send("Network.emulateNetworkConditions", offline=False, **LINK)
    b.send("Emulation.setCPUThrottlingRate", rate=cpu)
    serve.Handler.bytes_sent = 0
    b.send("Page.navigate", url=url)
    first = ct.wait_for("the first frame", lambda: b.eval("window.skybirdFirstFrameMs || 0"),
                        every=0.01)
    ct.wait_for("the menu", lambda: game.scene() == "Menu", every=0.01)
    menu = b.eval("performance.now()")
    # The service worker's copy of the build is part of a first visit's bytes.
    time.sleep(3)
    sent = serve.Handler.bytes_sent
    b.send("Emulation.setCPUThrottlingRate", rate=1)
    return round(first), round(menu), sent


def load_case_name(kind, link, cpu):
    return f"load {kind} {'9mbit-150ms' if link else 'localhost'} cpu{cpu}x"


def load_cases(bases, rounds, wanted):
    rows = []
    for _ in range(rounds):
        cases = [(link, cpu) for link in (False, True) for cpu in (1, 6)
                 if any(wanted(load_case_name(k, link, cpu)) for k in ("cold", "warm"))]
        random.shuffle(cases)
        for (link, cpu), (site, base) in [(c, b) for c in cases
                                          for b in random.sample(bases, len(bases))]:
            b = open_browser(*PHONE, 3)
            game = ct.Game(b)
            try:
                url = f"{base}?seed=1"
                cold = load_once(b, game, url, link, cpu)
                b.send("Page.navigate", url="about:blank")
                time.sleep(0.5)
                warm = load_once(b, game, url, link, cpu)
            finally:
                close_browser(b)
            for kind, (first, menu, sent) in (("cold", cold), ("warm", warm)):
                rows.append({"site": site, "case": load_case_name(kind, link, cpu),
                             "first_frame_ms": first, "menu_ms": menu, "bytes_on_wire": sent})
                print(json.dumps(rows[-1]), flush=True)
    return rows


# The table's columns: the figures of a frame case, then those of a load case.
FRAME_FIGURES = ["fps", "median_ms", "p95_ms", "p99_ms", "over_18_4_pct", "over_33_4_pct",
                 "main_thread_ms_per_frame", "backing_store"]
LOAD_FIGURES = ["first_frame_ms", "menu_ms", "bytes_on_wire"]


def table(rows, sites):
    """Markdown: one line per case and site, each figure the median of the case's rounds."""
    def median(values):
        if isinstance(values[0], list):  # the backing store: the last one seen
            return "x".join(str(v) for v in values[-1])
        m = statistics.median(values)
        return round(m) if all(isinstance(v, int) for v in values) else round(m, 2)
    out = []
    for kind, figures in (("frame", FRAME_FIGURES), ("load", LOAD_FIGURES)):
        cases = sorted({r["case"] for r in rows if figures[0] in r})
        if not cases:
            continue
        out.append("| case | site | rounds | " + " | ".join(figures) + " |")
        out.append("|---" * (len(figures) + 3) + "|")
        for case in cases:
            for site in sites:
                mine = [r for r in rows if r["case"] == case and r["site"] == site]
                if mine:
                    out.append(f"| {case} | {site} | {len(mine)} | " + " | ".join(
                        str(median([r[f] for r in mine])) for f in figures) + " |")
        out.append("")
    return "\n".join(out)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("sites", nargs="*")
    ap.add_argument("--seconds", type=float, default=10)
    ap.add_argument("--rounds", type=int, default=1)
    ap.add_argument("--only", choices=["frames", "load"])
    ap.add_argument("--seed", type=int, default=1, help="order of the cases")
    ap.add_argument("--cases", nargs="+", help="only cases whose name holds one of these")
    ap.add_argument("--out", default="build-web/measure")
    a = ap.parse_args()
    def wanted(case):
        return not a.cases or any(c in case for c in a.cases)
    random.seed(a.seed)
    bases, servers = [], []
    for site in a.sites or ["build-web/site"]:
        server = serve.make_server(site)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        servers.append(server)
        bases.append((site, f"http://127.0.0.1:{server.server_port}/index.html"))
    rows = []
    try:
        if a.only != "load":
            cases = [(w, c, d) for w in ("level", "menu") for c in (1, 4, 6) for d in (1, 3)
                     if wanted(f"{w} cpu{c}x dpr{d}")]
            for _ in range(a.rounds):
                random.shuffle(cases)
                for w, c, d in cases:
                    for site, base in random.sample(bases, len(bases)):
                        rows.append({"site": site, **frame_case(base, w, c, d, a.seconds)})
                        print(json.dumps(rows[-1]), flush=True)
        if a.only != "frames":
            rows += load_cases(bases, a.rounds, wanted)
    finally:
        for server in servers:
            server.shutdown()
            server.server_close()
    os.makedirs(a.out, exist_ok=True)
    with open(os.path.join(a.out, "figures.json"), "w", encoding="utf-8") as f:
        json.dump(rows, f, indent=1)
    md = table(rows, [site for site, _ in bases])
    with open(os.path.join(a.out, "figures.md"), "w", encoding="utf-8") as f:
        f.write(md)
    print()
    print(md)
    print(f"figures: {a.out}/figures.json, {a.out}/figures.md")
    return 0


if __name__ == "__main__":
    sys.exit(main())
