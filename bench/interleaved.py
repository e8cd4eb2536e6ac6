#!/usr/bin/env python3
"""Wall time of commands run by turns: one run of each per round, in a shuffled order.

On a machine shared with other work the load drifts over seconds; hyperfine runs all of one
command and then all of the next, so a drift lands on one side only. Taking turns spreads it
over every command alike, and the medians and their ratio to the first command are then fair.

  bench/interleaved.py [-r ROUNDS] [-w WARMUP] [--prepare CMD] 'baseline cmd' 'cmd' ...

Each command is split like a shell word list (no shell runs it); its output is discarded.
--prepare runs through the shell before every timed run (e.g. to empty a cache).
"""
import argparse
import random
import shlex
import statistics
import subprocess
import sys
import time


def run(argv):
    start = time.perf_counter()
    done = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    took = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"interleaved: {shlex.join(argv)} exited with {done.returncode}")
    return took


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("-r", "--rounds", type=int, default=30)
    ap.add_argument("-w", "--warmup", type=int, default=3)
    ap.add_argument("--prepare", default="", help="shell command run before every run")
    ap.add_argument("commands", nargs="+")
    a = ap.parse_args()
    cmds = [shlex.split(c) for c in a.commands]
    times = [[] for _ in cmds]
    for round_ in range(a.warmup + a.rounds):
        order = list(range(len(cmds)))
        random.shuffle(order)
        for i in order:
            if a.prepare:
                subprocess.run(a.prepare, shell=True, check=True)
            t = run(cmds[i])
            if round_ >= a.warmup:
                times[i].append(t)
    base = statistics.median(times[0])
    for c, ts in zip(a.commands, times):
        med = statistics.median(ts)
        q = statistics.quantiles(ts, n=4)
        print(f"{med * 1000:8.1f} ms median  (quartiles {q[0] * 1000:.1f} .. {q[2] * 1000:.1f})"
              f"  x{med / base:.2f}  {c}")


if __name__ == "__main__":
    main()
