#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The trace table's other modes against what does the same work without
it, side by side in one run, each the best of ROUNDS (3):

- --diff of two logs of WORDS (1,000,000) words a line each, the second
  the first with a few hundred words changed, removed and added: at most
  1.5 times grep run on each log and GNU diff of the two word files, in
  time and in peak memory (the largest of the runs' own); with BIG=1, the
  same at 10,000,000 words, so that its growth is seen to follow the words;
- --vcd and --pcap of a 1,000,000-line mmiotrace log read with --find: at
  most 2 times grep -oE of the pattern plus cat of the dump's bytes.

Usage: PYTHONPATH=build/python bench/modes.py   (Debian's python3; GNU grep
and diff)
"""

import os
import random
import subprocess
import sys
import tempfile
import time

ROUNDS = int(os.environ.get("ROUNDS", "3"))
WORDS = int(os.environ.get("WORDS", "1000000"))
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from trace import FIND, FIND_NO_GROUP, log  # noqa: E402  (the trace bench's log and pattern)

C_LOCALE = {**os.environ, "LC_ALL": "C"}


def run(command, out, env=None):
    """The time and the peak memory (MiB) of a command, its output to out."""
    start = time.perf_counter()
    with open(out, "wb") as f:
        p = subprocess.Popen(command, stdout=f, stderr=subprocess.DEVNULL, env=env)
        _, _, usage = os.wait4(p.pid, 0)
    return time.perf_counter() - start, usage.ru_maxrss / 1024


def best(steps):
    """The best time of a list of steps run one after another, and the
    largest peak memory of any of them."""
    times, peak = [], 0.0
    for _ in range(ROUNDS):
        total = 0.0
        for command, out, env in steps:
            seconds, memory = run(command, out, env)
            total += seconds
            peak = max(peak, memory)
        times.append(total)
    return min(times), peak


def word_logs(folder, n, seed=5):
    """Two logs of n words, one a line: the second the first with some
    words changed, some removed and some added, spread through it."""
    rng = random.Random(seed)
    a = [f"{rng.getrandbits(32):08x}\n" for _ in range(n)]
    b = list(a)
    for _ in range(300):
        k = rng.randrange(len(b))
        kind = rng.randrange(3)
        if kind == 0:
            b[k] = f"{rng.getrandbits(32):08x}\n"
        elif kind == 1:
            del b[k]
        else:
            b.insert(k, f"{rng.getrandbits(32):08x}\n")
    paths = [os.path.join(folder, name) for name in ("a.log", "b.log")]
    for path, lines in zip(paths, (a, b)):
        with open(path, "w", encoding="ascii") as f:
            f.writelines(lines)
    return paths


def main():
    ok = True

    def judge(value, goal):
        nonlocal ok
        ok = ok and value <= goal
        return "" if value <= goal else "  MISSED"

    me = [sys.executable, "-m", "ctlword"]
    with tempfile.TemporaryDirectory() as work:
        out = os.path.join(work, "out")
        sizes = [WORDS] + ([10 * WORDS] if os.environ.get("BIG") == "1" else [])
        for n in sizes:
            a, b = word_logs(work, n)
            wa, wb = os.path.join(work, "a.words"), os.path.join(work, "b.words")
            mine = best([(me + ["--diff", a, b], out, None)])
            floor = best([(["grep", "-oE", "[0-9a-f]+", a], wa, C_LOCALE),
                          (["grep", "-oE", "[0-9a-f]+", b], wb, C_LOCALE),
                          (["diff", wa, wb], out, None)])
            print(f"--diff of two logs of {n:,} words: {mine[0]:.2f} s, {mine[1]:.0f} MiB; grep twice and diff "
                  f"{floor[0]:.2f} s, {floor[1]:.0f} MiB: {mine[0] / floor[0]:.2f} x in time (goal 1.5 x)"
                  + judge(mine[0] / floor[0], 1.5) + f", {mine[1] / floor[1]:.2f} x in memory (goal 1.5 x)"
                  + judge(mine[1] / floor[1], 1.5))
        trace = os.path.join(work, "trace.log")
        log(trace, 1_000_000)
        grep = best([(["grep", "-oE", FIND_NO_GROUP, trace], out, C_LOCALE)])[0]
        for option in ("--vcd", "--pcap"):
            dump = os.path.join(work, "dump")
            mine = best([(me + ["--find", FIND, option, dump, trace], out, None)])[0]
            cat = best([(["cat", dump], out, None)])[0]
            print(f"{option} of 1,000,000 lines: {mine:.2f} s; grep -oE {grep:.2f} s + cat of the dump's "
                  f"{os.path.getsize(dump) / 1e6:.0f} MB {cat:.2f} s: {mine / (grep + cat):.2f} x (goal 2 x)"
                  + judge(mine / (grep + cat), 2))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
