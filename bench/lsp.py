#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The language server (python3 -m ctlword.lsp) on a generated driver file of
LINES (100,000) lines, a word on one line in ten (literals on lines that
name a control_word, and expressions of the C header's PUT macros), once
with a driver's own words (one in a hundred flagged) and once with every
word flagged (the diagnostics some 2 MB of JSON at each change), beside
a server that only frames and parses the messages and publishes the same
diagnostics, made beforehand (so that the bytes written and read are the
same), each the best and the worst of ROUNDS (5) changes:

- the whole text sent again (a change with no range): the time until its
  diagnostics are published, at most 2 times the framing server's until
  its own;
- a hover, at most 50 ms;
- a keystroke, one character of one line edited (a change with a range,
  as an editor sends one): its diagnostics within 10 ms, or where the
  diagnostics are so many that the framing server's own publishing of
  them takes longer, within 10 ms of it (the worst of each).

Usage: PYTHONPATH=build/python bench/lsp.py   (the module built with
-DCTLWORD_PYTHON=ON; Debian's python3)
"""

import itertools
import json
import os
import random
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "lsp"))
from client import Client  # noqa: E402  (the tests' client of the protocol)
import ctlword  # noqa: E402

# The header's name of a block write, as the table names it.
BLOCK = f"CTLWORD_ATYPE_{ctlword.Atype(4).name}"

ROUNDS = int(os.environ.get("ROUNDS", "5"))
LINES = int(os.environ.get("LINES", "100000"))
# A line that writes a word, every twentieth; a hover asks inside its word.
WORD_LINE = "    regs->ctlword_reg = 0x{:08x}; /* control_word */"
HOVER_AT = WORD_LINE.index("0x") + 2


def sound_word(rng):
    """A word a driver writes: no reserved value or bit, and no warning."""
    while True:
        w = rng.getrandbits(32)
        said = ctlword.decode(w)
        if not said.warnings and not said.reserved and not said.reserved_bits:
            return w


def driver(seed, flagged=True):
    """The driver file: every word flagged (random words, nearly all with
    reserved bits, and block writes of any bop, nearly all of which warn),
    or a driver's own words, one in a hundred flagged."""
    rng = random.Random(seed)
    out = []
    for k in range(LINES):
        odd = flagged or k % 2000 < 20
        if k % 20 == 0:
            out.append(WORD_LINE.format(rng.getrandbits(32) if odd else sound_word(rng)))
        elif k % 20 == 10:
            out.append(f"    writel(CTLWORD_ATYPE_PUT({BLOCK}) | CTLWORD_BOP_PUT("
                       f"{rng.randrange(16) if odd else 12}u), base + CTLWORD_REG);")
        else:
            out.append(f"    x{k} = y{k} * 0x{rng.getrandbits(16):x} + {k}; /* a line of something else */")
    return "\n".join(out) + "\n"


# A server that reads each message as the protocol frames it and parses its
# JSON, and does nothing else: it answers initialize and shutdown, and
# publishes the diagnostics of the file named on its command line (the
# real server's, made beforehand) for each document opened or changed.
FRAMING = r"""
import json, sys
read, write = sys.stdin.buffer, sys.stdout.buffer
with open(sys.argv[1], encoding="utf-8") as f:
    diagnostics = json.load(f)
def send(message):
    body = json.dumps({"jsonrpc": "2.0", **message}).encode()
    write.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
    write.flush()
while True:
    length = None
    while True:
        line = read.readline()
        if not line:
            sys.exit(0)
        if line in (b"\r\n", b"\n"):
            break
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value)
    message = json.loads(read.read(length))
    method = message.get("method")
    if method == "initialize":
        send({"id": message["id"], "result": {"capabilities": {"textDocumentSync": {"openClose": True, "change": 2}}}})
    elif method == "shutdown":
        send({"id": message["id"], "result": None})
    elif method == "exit":
        sys.exit(0)
    elif method in ("textDocument/didOpen", "textDocument/didChange"):
        send({"method": "textDocument/publishDiagnostics",
              "params": {"uri": message["params"]["textDocument"]["uri"], "diagnostics": diagnostics}})
"""


VERSIONS = itertools.count(2)  # each change's version, after the open's 1


def whole_change(c, uri, flagged):
    """The time from the whole text sent again to its diagnostics."""
    version = next(VERSIONS)
    text = driver(version, flagged)
    start = time.perf_counter()
    c.notify("textDocument/didChange", {"textDocument": {"uri": uri, "version": version},
                                        "contentChanges": [{"text": text}]})
    c.notification("textDocument/publishDiagnostics")
    return time.perf_counter() - start


def measure(flagged):
    """The figures on one kind of driver file, and whether each goal is met."""
    uri = "file:///bench/driver.c"
    c = Client()
    c.initialize()
    published = c.open(uri, driver(0, flagged))["diagnostics"]
    diagnostics = len(published)
    with tempfile.NamedTemporaryFile("w", suffix=".json", encoding="utf-8", delete=False) as f:
        json.dump(published, f)
    framing = Client(command=[sys.executable, "-c", FRAMING, f.name])
    framing.initialize()
    framing.open(uri, driver(0, flagged))
    # The two servers' rounds in turn, so that a slow spell of the machine
    # falls on both.
    floor, diagnosed, hovered = [], [], []
    for _ in range(ROUNDS):
        floor.append(whole_change(framing, uri, flagged))
        diagnosed.append(whole_change(c, uri, flagged))
        start = time.perf_counter()
        assert c.hover(uri, LINES // 2, HOVER_AT) is not None
        hovered.append(time.perf_counter() - start)
    # One line typed into, as an editor sends it: a range edited.
    edited, edited_floor = [], []
    for k in range(ROUNDS):
        version = next(VERSIONS)
        line = LINES // 2 + k
        for client, times in ((framing, edited_floor), (c, edited)):
            start = time.perf_counter()
            client.notify("textDocument/didChange", {"textDocument": {"uri": uri, "version": version},
                                                     "contentChanges": [
                {"range": {"start": {"line": line, "character": 4}, "end": {"line": line, "character": 5}},
                 "text": "y"}]})
            client.notification("textDocument/publishDiagnostics")
            times.append(time.perf_counter() - start)
    framing.close()
    c.close()
    os.unlink(f.name)

    def judge(ok):
        return "" if ok else "  MISSED"

    whole = min(diagnosed) / min(floor)
    kind = "every word flagged" if flagged else "a driver's own words, one in a hundred flagged"
    print(f"a {LINES:,}-line file, {kind} ({diagnostics:,} diagnostics); best and worst of {ROUNDS} changes:")
    print(f"  the whole text sent again: diagnostics published after {min(diagnosed) * 1000:.1f} ms (worst "
          f"{max(diagnosed) * 1000:.1f}); a server that only frames, parses and publishes them: "
          f"{min(floor) * 1000:.1f} ms "
          f"(worst {max(floor) * 1000:.1f}); {whole:.2f} x (goal 2 x)" + judge(whole <= 2))
    print(f"  a hover answered in {max(hovered) * 1000:.1f} ms at the worst (goal 50 ms)"
          + judge(max(hovered) <= 0.05))
    # The goal for a keystroke: 10 ms, or where the framing server's
    # publishing of the same diagnostics alone takes more, 10 ms past it,
    # the worst against the worst.
    floor_edit = max(edited_floor)
    limit = 0.01 + floor_edit if floor_edit > 0.01 else 0.01
    print(f"  a keystroke (one character of one line, a range edited): diagnostics after "
          f"{max(edited) * 1000:.1f} ms at the worst (best {min(edited) * 1000:.1f} ms); the framing server's "
          f"{floor_edit * 1000:.1f} ms at the worst (goal {limit * 1000:.1f} ms)" + judge(max(edited) <= limit))
    return whole <= 2 and max(hovered) <= 0.05 and max(edited) <= limit


def main():
    print(f"load average {os.getloadavg()[0]:.2f}")
    met = [measure(flagged) for flagged in (False, True)]
    return 0 if all(met) else 1


if __name__ == "__main__":
    sys.exit(main())
