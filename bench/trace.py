#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The trace table (python3 -m ctlword) on a generated mmiotrace-style log,
side by side in one run with LC_ALL=C grep -oE on the same pattern and with
a plain per-line Python script, each the best of ROUNDS (3) runs:

- the table and --json, with --find, on 1,000,000 lines (10 % of them
  writes of the control word): at least 1,000,000 lines a second each, and
  at most 2 times grep's time;
- one word a line, without --find, 1,000,000 words: at least 1,000,000
  words a second;
- a 10,000,000-line log: its first row within 100 ms, and at most 64 MiB
  of memory at the peak, whatever the log's size.

Usage: PYTHONPATH=build/python bench/trace.py   (the module built with
-DCTLWORD_PYTHON=ON; Debian's python3)
"""

import os
import random
import subprocess
import sys
import tempfile
import time

ROUNDS = int(os.environ.get("ROUNDS", "3"))
CONTROL = 0xFE801C00  # the control word's register in the made-up map
FIND = r"0xfe801c00 0x([0-9a-f]+)"

# A plain per-line script, the way one is first written: the same rows'
# words, each split by the module.
PLAIN = r"""
import re, sys
import ctlword
pattern = re.compile(sys.argv[1])
out = sys.stdout
for number, line in enumerate(open(sys.argv[2], encoding="utf-8", errors="surrogateescape"), 1):
    for m in pattern.finditer(line):
        w = ctlword.decode(int(m.group(1), 16))
        out.write(f"{number} {w.word:08x} " + " ".join(str(getattr(w, f.name)) for f in ctlword.FIELDS) + "\n")
"""


def log(path, lines, seed=2026):
    """Linux mmiotrace's write lines: W width time map address value."""
    rng = random.Random(seed)
    with open(path, "w", encoding="ascii") as f:
        t = 0.0
        for _ in range(lines):
            t += rng.random() / 1000
            if rng.random() < 0.1:
                address, value = CONTROL, rng.getrandbits(32)
            else:
                address, value = 0xFE800000 + 4 * rng.randrange(0x700), rng.getrandbits(32)
            f.write(f"W 4 {t:.6f} 1 0x{address:08x} 0x{value:08x} 0x0 0\n")


def best(command, out, **kw):
    """The best time of a command writing to a file (GNU grep, writing to
    /dev/null, would stop at its first match)."""
    times = []
    for _ in range(ROUNDS):
        with open(out, "wb") as f:
            start = time.perf_counter()
            subprocess.run(command, stdout=f, check=True, **kw)
            times.append(time.perf_counter() - start)
    return min(times)


def first_row(path):
    """The time to the first row, and the run's peak memory."""
    start = time.perf_counter()
    p = subprocess.Popen([sys.executable, "-m", "ctlword", "--find", FIND, path], stdout=subprocess.PIPE)
    p.stdout.readline()  # the header
    p.stdout.readline()
    first = time.perf_counter() - start
    for _ in iter(lambda: p.stdout.read(1 << 20), b""):
        pass
    _, _, usage = os.wait4(p.pid, 0)
    return first, usage.ru_maxrss / 1024  # MiB


def main():
    ok = True

    def judge(what, met):
        nonlocal ok
        ok = ok and met
        return "" if met else "  MISSED"

    with tempfile.TemporaryDirectory() as work:
        trace = os.path.join(work, "trace.log")
        log(trace, 1_000_000)
        words = os.path.join(work, "words.log")
        rng = random.Random(7)
        with open(words, "w", encoding="ascii") as f:
            f.writelines(f"{rng.getrandbits(32):08x}\n" for _ in range(1_000_000))
        size = os.path.getsize(trace) / 1e6
        me = [sys.executable, "-m", "ctlword"]
        out = os.path.join(work, "out")
        grep = best(["grep", "-oE", FIND, trace], out, env={**os.environ, "LC_ALL": "C"})
        table = best(me + ["--find", FIND, trace], out)
        as_json = best(me + ["--json", "--find", FIND, trace], out)
        plain = best([sys.executable, "-c", PLAIN, FIND, trace], out)
        one_a_line = best(me + [words], out)
        print(f"1,000,000 lines ({size:.0f} MB), 10 % control words; best of {ROUNDS}:")
        print(f"  LC_ALL=C grep -oE      {grep:6.2f} s  {1e6 / grep / 1e6:5.2f} M lines/s")
        print(f"  the table              {table:6.2f} s  {1e6 / table / 1e6:5.2f} M lines/s, "
              f"{table / grep:.2f} x grep (target 1 M lines/s, 2 x grep)"
              + judge("table", table <= 1.0 and table <= 2 * grep))
        print(f"  --json                 {as_json:6.2f} s  {1e6 / as_json / 1e6:5.2f} M lines/s, "
              f"{as_json / grep:.2f} x grep (target 1 M lines/s, 2 x grep)"
              + judge("json", as_json <= 1.0 and as_json <= 2 * grep))
        print(f"  a plain Python script  {plain:6.2f} s  {1e6 / plain / 1e6:5.2f} M lines/s")
        print(f"  one word a line        {one_a_line:6.2f} s  {1e6 / one_a_line / 1e6:5.2f} M words/s "
              "(target 1 M words/s)" + judge("words", one_a_line <= 1.0))
        os.remove(words)
        big = os.path.join(work, "big.log")
        log(big, 10_000_000, seed=10)
        first, peak = first_row(big)
        print(f"10,000,000 lines: first row in {first * 1000:.0f} ms (target 100 ms), "
              f"peak memory {peak:.0f} MiB (target 64 MiB)" + judge("stream", first <= 0.1 and peak <= 64))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
