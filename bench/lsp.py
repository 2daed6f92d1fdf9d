#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The language server (python3 -m ctlword.lsp) on a generated 10,000-line
driver file, a word on one line in ten (literals on lines that name a
control_word, and expressions of the C header's PUT macros): after a
change, the time until its diagnostics are published, and the time a hover
takes, each the worst of ROUNDS (5) changes. Goal: 50 ms each.

Usage: PYTHONPATH=build/python bench/lsp.py   (the module built with
-DCTLWORD_PYTHON=ON; Debian's python3)
"""

import os
import random
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "lsp"))
from client import Client  # noqa: E402  (the tests' client of the protocol)
import ctlword  # noqa: E402

# The header's name of a block write, as the table names it.
BLOCK = f"CTLWORD_ATYPE_{ctlword.Atype(4).name}"

ROUNDS = int(os.environ.get("ROUNDS", "5"))
LINES = 10_000
# A line that writes a word, every twentieth; a hover asks inside its word.
WORD_LINE = "    regs->ctlword_reg = 0x{:08x}; /* control_word */"
HOVER_AT = WORD_LINE.index("0x") + 2


def driver(seed):
    rng = random.Random(seed)
    out = []
    for k in range(LINES):
        if k % 20 == 0:
            out.append(WORD_LINE.format(rng.getrandbits(32)))
        elif k % 20 == 10:
            out.append(f"    writel(CTLWORD_ATYPE_PUT({BLOCK}) | CTLWORD_BOP_PUT("
                       f"{rng.randrange(16)}u), base + CTLWORD_REG);")
        else:
            out.append(f"    x{k} = y{k} * 0x{rng.getrandbits(16):x} + {k}; /* a line of something else */")
    return "\n".join(out) + "\n"


def main():
    c = Client()
    c.initialize()
    uri = "file:///bench/driver.c"
    c.open(uri, driver(0))
    diagnosed, hovered = [], []
    for version in range(1, ROUNDS + 1):
        text = driver(version)
        start = time.perf_counter()
        c.notify("textDocument/didChange", {"textDocument": {"uri": uri, "version": version},
                                            "contentChanges": [{"text": text}]})
        c.notification("textDocument/publishDiagnostics")
        diagnosed.append(time.perf_counter() - start)
        start = time.perf_counter()
        assert c.hover(uri, LINES // 2, HOVER_AT) is not None
        hovered.append(time.perf_counter() - start)
    # One line typed into, as an editor sends it: a range edited.
    edited = []
    for version in range(ROUNDS + 1, 2 * ROUNDS + 1):
        line = LINES // 2 + version
        start = time.perf_counter()
        c.notify("textDocument/didChange", {"textDocument": {"uri": uri, "version": version}, "contentChanges": [
            {"range": {"start": {"line": line, "character": 4}, "end": {"line": line, "character": 5}},
             "text": "y"}]})
        c.notification("textDocument/publishDiagnostics")
        edited.append(time.perf_counter() - start)
    c.close()
    ok = max(diagnosed) <= 0.05 and max(hovered) <= 0.05
    print(f"load average {os.getloadavg()[0]:.2f}; a {LINES:,}-line file, worst of {ROUNDS} changes:")
    print(f"  diagnostics published {max(diagnosed) * 1000:.1f} ms after the change (best "
          f"{min(diagnosed) * 1000:.1f} ms; goal 50 ms)")
    print(f"  a hover answered in {max(hovered) * 1000:.1f} ms (goal 50 ms)" + ("" if ok else "  MISSED"))
    print(f"  a one-character edit of one line (a range edited): diagnostics {max(edited) * 1000:.1f} ms "
          f"after it (best {min(edited) * 1000:.1f} ms; the whole text read again: best "
          f"{min(diagnosed) * 1000:.1f} ms)")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
