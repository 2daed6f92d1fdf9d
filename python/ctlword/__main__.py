# SPDX-License-Identifier: MIT
"""python3 -m ctlword [--find REGEX] [--json] [FILE...]

Reads a log of drawing-control words, from the files or from standard input,
one word a line, each line read as the tool reads its argument, and prints a
table: the word in 8 hexadecimal digits, then each field's value and text,
with a * on each field that changed from the row above. With --find, the
first group of the first match on a line is read instead (the whole match
where the pattern has no group), and lines without a match are skipped.
With --json, one JSON object a word instead.

Exit status: 0; 1 when a file could not be read (the others still are); 2
for bad usage, a bad pattern among it.
"""

from __future__ import annotations

import argparse
import json
import os
import re
import sys
from typing import BinaryIO, Iterator, Optional, Sequence, TextIO, Union

from . import FIELDS, Word, decode, read_hexval

PROG = "python3 -m ctlword"


def _inputs(paths: Sequence[str], failed: list[str]) -> Iterator[bytes]:
    """Every line of every input in turn, without its line feed."""
    for path in paths or ["-"]:
        try:
            if path == "-":
                yield from _lines(sys.stdin.buffer)
            else:
                with open(path, "rb") as f:
                    yield from _lines(f)
        except OSError as e:
            print(f"{PROG}: {path}: {e.strerror or e}", file=sys.stderr)
            failed.append(path)


def _lines(f: BinaryIO) -> Iterator[bytes]:
    for line in f:
        yield line[:-1] if line.endswith(b"\n") else line


def _argument(line: bytes, pattern: Optional[re.Pattern[str]]) -> Optional[bytes]:
    """What of the line is read as the word, or None to skip the line."""
    if pattern is None:
        return line
    # Latin-1 maps each byte to one character and back, so the text read
    # is exactly the bytes the pattern found.
    found = pattern.search(line.decode("latin-1"))
    if found is None:
        return None
    return found.group(1 if pattern.groups else 0).encode("latin-1")


class _Table:
    """Rows of words, each field in a column wide enough for any of its values."""

    def __init__(self, out: TextIO) -> None:
        self.out = out
        self.widths = [
            max(len(f.name), *(len(f"{v} {t}") for v, t in enumerate(f.texts))) + 1 for f in FIELDS
        ]
        cells = ["word    "] + [f.name.ljust(w) for f, w in zip(FIELDS, self.widths)] + ["warning"]
        out.write("  ".join(cells).rstrip() + "\n")

    def row(self, line: int, word: Word, changed: Sequence[str]) -> None:
        """A row for the word; the table shows words, not the lines they came from."""
        cells = [f"{word.word:08x}"]
        for f, width in zip(FIELDS, self.widths):
            mark = "*" if f.name in changed else " "
            cells.append(f"{mark}{getattr(word, f.name)} {word.text(f.name)}".ljust(width))
        cells.append("warning" if word.warns else "")
        self.out.write("  ".join(cells).rstrip() + "\n")


class _Json:
    """One JSON object a word."""

    def __init__(self, out: TextIO) -> None:
        self.out = out

    def row(self, line: int, word: Word, changed: Sequence[str]) -> None:
        record: dict[str, object] = {"line": line}
        record.update(word.to_dict())
        record["warning"] = word.warns
        record["changed"] = list(changed)
        self.out.write(json.dumps(record) + "\n")


def main(argv: Optional[Sequence[str]] = None) -> int:
    parser = argparse.ArgumentParser(
        prog=PROG,
        description="Decode a log of drawing-control words, one a line, into a table.",
    )
    parser.add_argument(
        "--find",
        metavar="REGEX",
        help="read the first group of the first match on each line; skip lines without one",
    )
    parser.add_argument("--json", action="store_true", help="one JSON object a word")
    parser.add_argument("files", nargs="*", metavar="FILE", help="the logs (standard input: -)")
    args = parser.parse_args(argv)

    pattern = None
    if args.find is not None:
        try:
            pattern = re.compile(args.find)
        except re.error as e:
            print(f"{PROG}: bad --find pattern {args.find!r}: {e}", file=sys.stderr)
            return 2

    failed: list[str] = []
    writer: Union[_Json, _Table] = _Json(sys.stdout) if args.json else _Table(sys.stdout)
    previous: Optional[Word] = None
    for number, line in enumerate(_inputs(args.files, failed), start=1):
        argument = _argument(line, pattern)
        if argument is None:
            continue
        word = decode(read_hexval(argument))
        writer.row(number, word, word.diff(previous) if previous is not None else ())
        previous = word
    sys.stdout.flush()
    return 1 if failed else 0


def run() -> int:
    """main(), ending quietly when the reader of standard output goes away."""
    try:
        return main()
    except BrokenPipeError:
        # Nothing more can be written; the rest of Python's own flush at exit
        # must not complain either.
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, sys.stdout.fileno())
        return 0
    except KeyboardInterrupt:
        return 130


if __name__ == "__main__":
    sys.exit(run())
