#!/usr/bin/env python3
"""Wall time of commands run by turns: one run of each per round, in a shuffled order.

On a machine shared with other work the load drifts over seconds; hyperfine runs all of one
command and then all of the next, so a drift lands on one side only. Taking turns spreads it
over every command alike, and the medians and their ratio to the first command are then fair.

  bench/interleaved.py [-r ROUNDS] [-w WARMUP] [--prepare CMD] 'baseline cmd' 'cmd' ...

Each command is split like a shell word list (no shell runs it); its output is discarded.
Besides wall time, the CPU time of each run (user + system over all its threads) is shown:
it moves less with the machine's load, so it tells small changes apart where wall time cannot.
--prepare runs through the shell before every timed run (e.g. to empty a cache).
"""
import argparse
import random
import resource
import shlex
import statistics
import subprocess
import sys
import time


def children_cpu():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime


def run(argv):
    """Wall time and CPU time (user + system, all threads) of one run."""
    cpu = children_cpu()
    start = time.perf_counter()
    done = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    took = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"interleaved: {shlex.join(argv)} exited with {done.returncode}")
    return took, children_cpu() - cpu


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("-r", "--rounds", type=int, default=30)
    ap.add_argument("-w", "--warmup", type=int, default=3)
    ap.add_argument("--prepare", default="", help="shell command run before every run")
    ap.add_argument("commands", nargs="+")
    a = ap.parse_args()
    cmds = [shlex.split(c) for c in a.commands]
    times = [[] for _ in cmds]
    cpus = [[] for _ in cmds]
    for round_ in range(a.warmup + a.rounds):
        order = list(range(len(cmds)))
        random.shuffle(order)
        for i in order:
            if a.prepare:
                subprocess.run(a.prepare, shell=True, check=True)
            t, cpu = run(cmds[i])
            if round_ >= a.warmup:
                times[i].append(t)
                cpus[i].append(cpu)
    base = statistics.median(times[0])
    base_cpu = statistics.median(cpus[0])
    for c, ts, cs in zip(a.commands, times, cpus):
        med = statistics.median(ts)
        q = statistics.quantiles(ts, n=4)
        cpu = statistics.median(cs)
        print(f"{med * 1000:8.1f} ms median  (quartiles {q[0] * 1000:.1f} .. {q[2] * 1000:.1f})"
              f"  x{med / base:.2f}   cpu {cpu * 1000:6.1f} ms x{cpu / base_cpu:.2f}  {c}")


if __name__ == "__main__":
    main()
