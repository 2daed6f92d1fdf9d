#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The trace table (python3 -m ctlword) on a generated mmiotrace-style log,
side by side in one run with grep as a user writes it (LC_ALL=C grep -oE
with no group, which is the fair yardstick: a group makes grep 3 to 4 times
slower; with the group; and grep -oP with \\K), and with a plain per-line
Python script, each the best of ROUNDS (5) runs, the commands taken in
turn so that a slow spell of the machine falls on all of them. Beside each
of the tool's runs stands what its output alone costs to write (cat of it
to a file): the table's rows are some 20 times grep's bytes, and JSON's 40
to 100 times, which no reading can write for less. The goals:

- the table and --json, with --find, on 1,000,000 lines (10 % of them
  writes of the control word), and without it on 1,000,000 lines that are
  each a word: at most 1.25 times grep -oE with no group plus cat of the
  run's own bytes (the same work, the same bytes written);
- the table for each pattern of PATTERNS (the forms users write: the
  literal and group, mmiotrace's \\S+ fields, a named time group, two
  addresses, a case-insensitive one, the word as the second group): at most
  1.25 times grep's form of it with no group plus cat of the table's bytes;
- --where at most 1.1 times the same run without it;
- python3 -m ctlword /dev/null at most 1.5 times python3 -c pass, beside
  what importing argparse and the module alone take;
- a row from a pipe within 100 ms of its line;
- a 10,000,000-line log: its first row within 100 ms, and at most 64 MiB
  of memory at the peak in each mode (the table, --json, --where), whatever
  the log's size.

It prints every figure, and MISSED beside each goal not met (status 1).
The package is byte-compiled first, as installing it leaves it (Debian's
py3compile, pip), so that no run pays for compiling its source.

Usage: PYTHONPATH=build/python bench/trace.py   (the module built with
-DCTLWORD_PYTHON=ON; Debian's python3)
"""

import os
import random
import subprocess
import sys
import tempfile
import time

ROUNDS = int(os.environ.get("ROUNDS", "5"))
CONTROL = 0xFE803E00  # the control word's register in the made-up map
FIND = r"0xfe803e00 0x([0-9a-f]+)"
FIND_NO_GROUP = r"0xfe803e00 0x[0-9a-f]+"
FIND_K = r"0xfe803e00 0x\K[0-9a-f]+"
WHERE = "atype == 4 and bop != 12"  # the warning's own rule, by number
# The patterns as users write them, each beside grep's form of it with no
# group (-i where the pattern is case-insensitive): the literal and group;
# mmiotrace's fields by \S+; a named time group; an alternation of two
# addresses; a case-insensitive pattern; a pattern whose word is its second
# group.
PATTERNS = [
    ("literal and group", FIND, ["-oE", FIND_NO_GROUP]),
    (r"\S+ fields", r"^W 4 \S+ 1 0xfe803e00 0x([0-9a-f]+)", ["-oE", r"^W 4 [^ ]+ 1 0xfe803e00 0x[0-9a-f]+"]),
    ("a time group", r"^W 4 (?P<time>[0-9.]+) 1 0xfe803e00 0x(?P<word>[0-9a-f]+)",
     ["-oE", r"^W 4 [0-9.]+ 1 0xfe803e00 0x[0-9a-f]+"]),
    ("two addresses", r"(?:0xfe803e00|0xfe800010) 0x([0-9a-f]+)", ["-oE", r"(0xfe803e00|0xfe800010) 0x[0-9a-f]+"]),
    ("case-insensitive", r"(?i)0XFE803E00 0X([0-9A-F]+)", ["-oiE", r"0XFE803E00 0X[0-9A-F]+"]),
    ("the second group", r"1 (0xfe803e00) 0x(?P<word>[0-9a-f]+)", ["-oE", r"1 0xfe803e00 0x[0-9a-f]+"]),
]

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


def best(commands, out):
    """The best time of each of the commands (name: (command, env)), each
    writing to its own file (GNU grep, writing to /dev/null, would stop at
    its first match), run in turn ROUNDS times; with the size of its output
    and the best time cat takes to write that output to a file."""
    times = {name: [] for name in commands}
    for _ in range(ROUNDS):
        for name, (command, env) in commands.items():
            with open(f"{out}.{name}", "wb") as f:
                start = time.perf_counter()
                subprocess.run(command, stdout=f, check=True, env=env)
                times[name].append(time.perf_counter() - start)
    said = {}
    for name in commands:
        written = f"{out}.{name}"
        cat = []
        for _ in range(ROUNDS):
            with open(out, "wb") as f:
                start = time.perf_counter()
                subprocess.run(["cat", written], stdout=f, check=True)
                cat.append(time.perf_counter() - start)
        said[name] = (min(times[name]), os.path.getsize(written), min(cat))
        os.remove(written)
    return said


def started(command, rounds=20):
    """The best time of a command that does next to nothing (python3 -m
    ctlword /dev/null finds no word: status 1)."""
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return min(times)


def live_delay(rounds=5):
    """The longest time, of a few, from a line written to a pipe to its row."""
    p = subprocess.Popen([sys.executable, "-m", "ctlword", "--fields", "bop"], stdin=subprocess.PIPE,
                         stdout=subprocess.PIPE)
    worst = 0.0
    for k in range(rounds):
        time.sleep(0.2)
        start = time.perf_counter()
        p.stdin.write(f"{k:x}\n".encode())
        p.stdin.flush()
        if k == 0:
            p.stdout.readline()  # the header, written with the first row (no row, no header)
        p.stdout.readline()
        worst = max(worst, time.perf_counter() - start)
    p.stdin.close()
    p.wait()
    return worst


def first_row(path, *more):
    """The time to the first row, and the run's peak memory."""
    start = time.perf_counter()
    p = subprocess.Popen([sys.executable, "-m", "ctlword", "--find", FIND, *more, path], stdout=subprocess.PIPE)
    if "--json" not in more:
        p.stdout.readline()  # the header
    p.stdout.readline()
    first = time.perf_counter() - start
    for _ in iter(lambda: p.stdout.read(1 << 20), b""):
        pass
    _, _, usage = os.wait4(p.pid, 0)
    return first, usage.ru_maxrss / 1024  # MiB


def main():
    ok = True

    def judge(met):
        nonlocal ok
        ok = ok and met
        return "" if met else "  MISSED"

    print(f"load average {os.getloadavg()[0]:.2f} on {os.cpu_count()} cores")
    import compileall
    import importlib.util

    package = os.path.dirname(importlib.util.find_spec("ctlword").origin)
    compileall.compile_dir(package, quiet=1)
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
        c_locale = {**os.environ, "LC_ALL": "C"}
        ran = best({
            "grep": (["grep", "-oE", FIND_NO_GROUP, trace], c_locale),
            "grep_group": (["grep", "-oE", FIND, trace], c_locale),
            "grep_k": (["grep", "-oP", FIND_K, trace], c_locale),
            "table": (me + ["--find", FIND, trace], None),
            "json": (me + ["--json", "--find", FIND, trace], None),
            "where": (me + ["--find", FIND, "--where", WHERE, trace], None),
            "plain": ([sys.executable, "-c", PLAIN, FIND, trace], None),
        }, out)
        each = best({**{f"grep {k}": (["grep", *g, trace], c_locale) for k, (_, _, g) in enumerate(PATTERNS)},
                     **{f"table {k}": (me + ["--find", p, trace], None) for k, (_, p, _) in enumerate(PATTERNS)}},
                    out)
        a_line = best({
            "grep": (["grep", "-oE", "[0-9a-f]+", words], c_locale),
            "table": (me + [words], None),
            "json": (me + ["--json", words], None),
        }, out)

        def rate(run, against=None, goal=1.25, what="lines"):
            # Against grep plus cat of the run's own bytes: the same work,
            # the same bytes written.
            seconds, size, cat = run
            said = f"{seconds:6.2f} s  {1e6 / seconds / 1e6:5.2f} M {what}/s"
            if against is not None:
                floor = against[0] + cat
                said += f", {seconds / floor:.2f} x grep -oE + cat (goal {goal} x)" + judge(seconds <= goal * floor)
            return said + f"; {size / 1e6:.0f} MB out, written alone in {cat:.2f} s"

        where, table = ran["where"][0], ran["table"][0]
        print(f"1,000,000 lines ({size:.0f} MB), 10 % control words; best of {ROUNDS}:")
        print(f"  LC_ALL=C grep -oE, no group  {rate(ran['grep'])}")
        print(f"  grep -oE with the group      {rate(ran['grep_group'])}")
        print(f"  grep -oP with \\K            {rate(ran['grep_k'])}")
        print(f"  the table                    {rate(ran['table'], ran['grep'])}")
        print(f"  --json                       {rate(ran['json'], ran['grep'])}")
        print(f"  --where '{WHERE}'  {rate(ran['where'])}, {where / table:.2f} x the table (goal 1.1 x)"
              + judge(where <= 1.1 * table))
        print(f"  a plain Python script        {rate(ran['plain'])}")
        print("each pattern as users write it, the table against grep's form of it with no group plus cat of "
              "the table's bytes (goal 1.25 x):")
        for k, (what, pattern, _) in enumerate(PATTERNS):
            table_s, _, table_cat = each[f"table {k}"]
            floor = each[f"grep {k}"][0] + table_cat
            print(f"  {what:18} {table_s:6.2f} s, {table_s / floor:.2f} x (grep {each[f'grep {k}'][0]:.2f} s "
                  f"+ cat {table_cat:.2f} s)" + judge(table_s <= 1.25 * floor))
        print("1,000,000 lines, each a word:")
        print(f"  LC_ALL=C grep -oE [0-9a-f]+  {rate(a_line['grep'], what='words')}")
        print(f"  the table                    {rate(a_line['table'], a_line['grep'], what='words')}")
        print(f"  --json                       {rate(a_line['json'], a_line['grep'], what='words')}")
        os.remove(words)
        bare = started([sys.executable, "-c", "pass"])
        empty = started(me + [os.devnull])
        imports = started([sys.executable, "-c", "import argparse, ctlword"])
        print(f"start-up: python3 -c pass {bare * 1000:.0f} ms, python3 -m ctlword /dev/null {empty * 1000:.0f} ms, "
              f"{empty / bare:.2f} x (goal 1.5 x)" + judge(empty <= 1.5 * bare)
              + f"; importing argparse and the module alone {imports * 1000:.0f} ms ({imports / bare:.2f} x)")
        delay = live_delay()
        print(f"a row from a pipe: at most {delay * 1000:.1f} ms after its line (goal 100 ms)" + judge(delay <= 0.1))
        big = os.path.join(work, "big.log")
        log(big, 10_000_000, seed=10)
        for mode, more in (("the table", ()), ("--json", ("--json",)), ("--where", ("--where", WHERE))):
            first, peak = first_row(big, *more)
            print(f"10,000,000 lines, {mode}: first row in {first * 1000:.0f} ms (goal 100 ms), "
                  f"peak memory {peak:.0f} MiB (goal 64 MiB)" + judge(first <= 0.1 and peak <= 64))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
