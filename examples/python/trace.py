# SPDX-License-Identifier: MIT
"""Prints the words of a log, one hexadecimal word a line, whose boolean
operation or access mode changes from the word before, with what changed.

    python3 examples/python/trace.py driver.log
"""

import sys
from typing import Optional

import ctlword


def main(paths: list[str]) -> int:
    previous: Optional[ctlword.Word] = None
    for path in paths:
        with open(path, "rb") as log:
            for line in log:
                word = ctlword.decode(ctlword.read_hexval(line))
                if previous is not None:
                    changed = [f for f in word.diff(previous) if f in ("bop", "atype")]
                    if changed:
                        told = ", ".join(f"{f} {word.text(f)!r}" for f in changed)
                        print(f"{word.word:08x}: {told}")
                previous = word
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
