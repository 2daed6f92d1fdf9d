#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""ctlword for Python against what a script would do without it, in one run:

- fields_of on 1,000,000 words, against a pure-Python shift-and-mask loop
  over the same words and against the module's plain C++ split loop (the
  same split, with no Python object made): at least 50 times the first, and
  within 3 times the second;
- decode(w) a word at a time, against a pure-Python function that splits
  one word: faster;
- to_dict() against a plain dict of the same items made in Python: at most
  2 times its time;
- with numpy, fields_of on a numpy array of 100,000,000 words (NUMPY_WORDS)
  against a numpy copy of it: at most 3 times (one pass over the input, not
  one per field); beside it, what making and filling its columns alone
  costs (numpy.empty and fill, with no split, every column kept until the
  last is filled, as fields_of gives them): the columns are a byte or
  more a field for each word where the copy is 4, and the kernel zeroes
  each new page first.
  fields_of at most 1.5 times that, at 100,000,000 words and at WORDS, and
  into columns the caller made (out=) at most 1.5 times filling them alone.

Each figure is the best of a few rounds. The Python loops are written from
ctlword.FIELDS, so they hold no copy of the layout.

Usage: PYTHONPATH=build/python:build/python-bench bench/python.py [WORDS]
"""

import array
import os
import random
import sys
import time

import ctlword
from ctlword_bench import split_loop

N = int(sys.argv[1]) if len(sys.argv) > 1 else 1_000_000
ROUNDS = 3
SMALL_ROUNDS = 30
SHIFTS = [(f.name, f.low, f.max) for f in ctlword.FIELDS]


def best(run, rounds=ROUNDS):
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    return min(times)


def python_fields_of(words):
    out = {name: [] for name, _, _ in SHIFTS}
    columns = [(out[name].append, low, mask) for name, low, mask in SHIFTS]
    for w in words:
        for append, low, mask in columns:
            append((w >> low) & mask)
    return out


def made_and_filled(numpy, n, dtypes):
    """The columns fields_of gives, made and filled alone (numpy.empty and
    fill), all kept until the last is filled, as fields_of gives them all."""
    columns = [numpy.empty(n, dtype) for dtype in dtypes]
    for c in columns:
        c.fill(0)
    return columns


def python_split(w):
    return {name: (w >> low) & mask for name, low, mask in SHIFTS}


def plain_dict(items):
    """The members of to_dict(), each made anew as a script would make them:
    a field's member a dict of its items, the reserved bits a list."""
    out = {}
    for key, value in items:
        out[key] = dict(value) if type(value) is tuple else list(value) if type(value) is list else value
    return out


def main():
    rng = random.Random(2026)
    words = array.array("I", (rng.getrandbits(32) for _ in range(N)))
    assert {k: list(v) for k, v in ctlword.fields_of(words[:1000]).items()} == python_fields_of(words[:1000])

    module = best(lambda: ctlword.fields_of(words))
    cpp = best(lambda: split_loop(words))
    python = best(lambda: python_fields_of(words))
    some = words[:100_000]
    decode = best(lambda: [ctlword.decode(w) for w in some])
    split = best(lambda: [python_split(w) for w in some])

    print(f"fields_of, {N:,} words: {module * 1e3:.1f} ms")
    print(f"C++ split loop: {cpp * 1e3:.1f} ms; pure-Python loop: {python * 1e3:.0f} ms")
    print(f"decode: {decode / len(some) * 1e9:.0f} ns a word; pure-Python split: "
          f"{split / len(some) * 1e9:.0f} ns a word")
    decoded = [ctlword.decode(w) for w in words[:10_000]]
    items = [[(k, tuple(v.items()) if type(v) is dict else v) for k, v in w.to_dict().items()] for w in decoded]
    assert [w.to_dict() for w in decoded] == [plain_dict(i) for i in items]
    to_dict = best(lambda: [w.to_dict() for w in decoded])
    plain = best(lambda: [plain_dict(i) for i in items])
    print(f"to_dict: {to_dict / len(decoded) * 1e9:.0f} ns a word; a plain dict of the same items: "
          f"{plain / len(decoded) * 1e9:.0f} ns")
    goals = [
        ("fields_of against the pure-Python loop (times faster)", python / module, 50, "at least"),
        ("fields_of against the C++ loop (times slower)", module / cpp, 3, "at most"),
        ("decode against the pure-Python split (times faster)", split / decode, 1, "over"),
        ("to_dict against a plain dict (times slower)", to_dict / plain, 2, "at most"),
    ]
    try:
        import numpy
    except ImportError:
        print("numpy is not installed: fields_of on a numpy array is not measured")
    else:
        many = int(os.environ.get("NUMPY_WORDS", "100000000"))
        big = numpy.random.default_rng(2026).integers(0, 1 << 32, size=many, dtype=numpy.uint32)
        copy = best(lambda: big.copy())
        columns = best(lambda: ctlword.fields_of(big))
        dtypes = [c.dtype for c in ctlword.fields_of(big[:1]).values()]
        filled = best(lambda: made_and_filled(numpy, many, dtypes))
        kept = {name: numpy.empty(many, c.dtype) for name, c in ctlword.fields_of(big[:1]).items()}
        into = best(lambda: ctlword.fields_of(big, out=kept))
        refilled = best(lambda: [c.fill(0) for c in kept.values()])
        print(f"fields_of, a numpy array of {many:,} words: {columns:.2f} s; a numpy copy of it: {copy:.2f} s; "
              f"its {len(dtypes)} columns made and filled alone: {filled:.2f} s ({filled / copy:.2f} x the copy)")
        print(f"fields_of into {len(kept)} columns the caller keeps (out=): {into:.2f} s; those columns "
              f"filled alone: {refilled:.2f} s ({into / refilled:.2f} x)")
        goals.append(("fields_of against a numpy copy (times slower)", columns / copy, 3, "at most"))
        goals.append(("fields_of against its columns made and filled alone (times slower)", columns / filled,
                      1.5, "at most"))
        goals.append(("fields_of into the caller's columns against filling them alone (times slower)",
                      into / refilled, 1.5, "at most"))
        small = big[:N]
        # A millisecond's run, so more rounds of it: one late wake of the
        # machine's threads is as long as the run.
        small_columns = best(lambda: ctlword.fields_of(small), SMALL_ROUNDS)
        small_filled = best(lambda: [numpy.empty(N, dtype).fill(0) for dtype in dtypes], SMALL_ROUNDS)
        small_kept = best(lambda: made_and_filled(numpy, N, dtypes), SMALL_ROUNDS)
        print(f"fields_of, a numpy array of {N:,} words: {small_columns * 1e3:.1f} ms; its columns made and "
              f"filled alone, all kept as fields_of gives them: {small_kept * 1e3:.1f} ms (each let go before "
              f"the next is made, so that one block of memory is filled {len(dtypes)} times: "
              f"{small_filled * 1e3:.1f} ms)")
        goals.append((f"fields_of on {N:,} words against its columns made and filled alone (times slower)",
                      small_columns / small_kept, 1.5, "at most"))
    ok = True
    for what, value, limit, better in goals:
        met = value >= limit if better == "at least" else value <= limit if better == "at most" else value > limit
        print(f"{what}: {value:.2f} (target {better} {limit}){'' if met else ' MISSED'}")
        ok = ok and met
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
