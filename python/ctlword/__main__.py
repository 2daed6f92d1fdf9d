# SPDX-License-Identifier: MIT
"""python3 -m ctlword [--find REGEX] [--json] [--fields F,...] [--changed-only] [--raw le|be] [FILE...]

Reads logs of drawing-control words, from the files or from standard input,
and prints a table: where each word is (its line, FILE:LINE with more than
one input, or its byte offset with --raw), the word in 8 hexadecimal
digits, then each field's value and text, with a * on each field that
changed from the row above. With --json, one JSON object a word instead.

Without --find each line is one word, read as the tool reads its argument
(40zz reads 40). With --find, every match of REGEX on a line is a word, in
order, as grep -o finds them: the group named word if the pattern has one,
else its first group. A line or a found text in which the reading finds no
hexadecimal digit is no word: it is skipped, and standard error says how
many were at the end. Lines end at \\n or \\r\\n and are read as UTF-8, any
byte that is not kept as it is. A file that starts as gzip does is read
through gzip; one with a NUL byte in its first 64 KiB is binary, and not
read. With --raw le or --raw be the files are packed 32-bit words (a
register dump), in that byte order.

Exit status: 0; 1 when a file could not be read (the others still are) or
the output could not be written; 2 for bad usage; 130 when interrupted.
"""

from __future__ import annotations

import argparse
import errno
import gzip
import json
import os
import re
import signal
import sys
from typing import BinaryIO, Iterator, Optional, Sequence

from . import FIELDS
from ._ctlword import _TraceRows

PROG = "python3 -m ctlword"
# A chunk of the log read, matched and made into rows at once: its rows,
# some 50 times its size at most, are held at once too.
CHUNK = 64 * 1024
# How far into a file a NUL byte makes it binary.
BINARY_WINDOW = 64 * 1024
GZIP_MAGIC = b"\x1f\x8b"
# Patterns whose meaning depends on where the text they are matched in
# starts and ends: matched one line at a time, never across a chunk.
_LINE_BOUND = re.compile(r"\\[AZz]|\(\?<[=!]")


class Failed(Exception):
    """A file that cannot be read: one line, and the status 1."""


class _OutputFailed(Exception):
    """Standard output cannot be written: one line, and the status 1."""


class _ReaderGone(Exception):
    """The reader of standard output went away: the end, quietly."""


def _parser() -> argparse.ArgumentParser:
    parser = argparse.ArgumentParser(prog=PROG, description="Decode logs of drawing-control words into a table.")
    parser.add_argument("--find", metavar="REGEX",
                        help="read every match on a line: its group named word, else its first group")
    parser.add_argument("--json", action="store_true", help="one JSON object a word")
    parser.add_argument("--fields", metavar="F,...", help="show only these fields, in this order")
    parser.add_argument("--changed-only", action="store_true",
                        help="only the rows where a shown field changed, and the first")
    parser.add_argument("--raw", choices=("le", "be"), help="the files are packed 32-bit words in this byte order")
    parser.add_argument("files", nargs="*", metavar="FILE", help="the logs (standard input: -)")
    return parser


def _pattern(parser: argparse.ArgumentParser, text: str) -> tuple[re.Pattern[str], int]:
    """The pattern and the group that holds the word."""
    try:
        pattern = re.compile(text, re.MULTILINE)
    except re.error as e:
        parser.error(f"bad --find pattern {text!r}: {e}")
    if pattern.groups == 0:
        parser.error(f"--find {text!r} has no group: put the word in one, as in 'ctl=(0x[0-9a-f]+)'")
    return pattern, pattern.groupindex.get("word", 1)


def _rows(parser: argparse.ArgumentParser, args: argparse.Namespace) -> _TraceRows:
    """The rows of the fields --fields names, each looked up by the module."""
    names = [] if args.fields is None else [n.strip() for n in args.fields.split(",")]
    try:
        return _TraceRows(args.json, names, args.changed_only, args.raw is not None)
    except TypeError as e:
        parser.error(f"--fields: {e} (it has {', '.join(f.name for f in FIELDS)})")


def _chunks(f: BinaryIO, name: str) -> Iterator[bytes]:
    """The file in chunks that end where a line ends (the last where the file
    does), refused as binary where its first bytes hold a NUL."""
    rest = f.read(BINARY_WINDOW)
    if b"\0" in rest:
        raise Failed(f"{name}: binary file, not read")
    while True:
        data = f.read(CHUNK)
        if not data:
            break
        data = rest + data
        cut = data.rfind(b"\n") + 1
        if cut == 0:
            rest = data
            continue
        yield data[:cut]
        rest = data[cut:]
    if rest:
        yield rest


def _words(f: BinaryIO) -> Iterator[bytes]:
    """A dump in chunks of whole 32-bit words, the bytes left over last."""
    rest = b""
    while True:
        data = f.read(CHUNK)
        if not data:
            break
        data = rest + data
        cut = len(data) - len(data) % 4
        yield data[:cut]
        rest = data[cut:]
    if rest:
        yield rest


def _opened(path: str) -> tuple[BinaryIO, str, Optional[BinaryIO]]:
    """The file to read (through gzip where it is gzip), its name, and the
    file this opened, to be closed."""
    if path == "-":
        if sys.stdin is None:
            raise Failed("standard input: " + os.strerror(errno.EBADF))
        f: BinaryIO = sys.stdin.buffer
        name, mine = "-", None
    else:
        try:
            f = open(path, "rb")
        except OSError as e:
            raise Failed(f"{path}: {e.strerror or e}") from None
        name, mine = path, f
    try:
        peek = getattr(f, "peek", None)
        start = peek(2)[:2] if peek else b""
    except OSError as e:
        raise Failed(f"{name}: {e.strerror or e}") from None
    if start == GZIP_MAGIC:
        return gzip.GzipFile(fileobj=f, mode="rb"), name, mine  # type: ignore[return-value]
    return f, name, mine


class _Found:
    """Every match of a pattern in a chunk, with the line it is on."""

    def __init__(self, pattern: re.Pattern[str], group: int) -> None:
        self.pattern = pattern
        self.group = group
        self.by_line = _LINE_BOUND.search(pattern.pattern) is not None

    def scan(self, chunk: bytes, first: int) -> tuple[list[bytes], list[int], int]:
        text = chunk.decode("utf-8", "surrogateescape").replace("\r\n", "\n")
        texts: list[bytes] = []
        lines: list[int] = []
        if self.by_line:
            self._by_line(text, first, texts, lines)
        else:
            self._whole(text, first, texts, lines)
        count = text.count("\n") + (0 if text.endswith("\n") or not text else 1)
        return texts, lines, count

    def _take(self, match: re.Match[str], line: int, texts: list[bytes], lines: list[int]) -> None:
        found = match.group(self.group)
        if found is not None:  # a group that took no part names no word
            texts.append(found.encode("utf-8", "surrogateescape"))
            lines.append(line)

    def _whole(self, text: str, first: int, texts: list[bytes], lines: list[int]) -> None:
        line, at, pos = first, 0, 0
        while pos <= len(text):
            for match in self.pattern.finditer(text, pos):
                start = match.start()
                line += text.count("\n", at, start)
                at = start
                if "\n" not in match.group(0):
                    self._take(match, line, texts, lines)
                    continue
                # A match across lines: grep matches each line alone, so
                # this line's matches are taken anew from it alone.
                while lines and lines[-1] == line:
                    lines.pop()
                    texts.pop()
                begin = text.rfind("\n", 0, start) + 1
                end = text.find("\n", start)
                for alone in self.pattern.finditer(text, begin, end):
                    self._take(alone, line, texts, lines)
                pos = at = end + 1
                line += 1
                break
            else:
                return

    def _by_line(self, text: str, first: int, texts: list[bytes], lines: list[int]) -> None:
        begin, line = 0, first
        while begin < len(text):
            end = text.find("\n", begin)
            end = len(text) if end < 0 else end
            for match in self.pattern.finditer(text[begin:end]):
                self._take(match, line, texts, lines)
            begin, line = end + 1, line + 1


def _write(out: BinaryIO, data: "bytes | memoryview") -> None:
    """The rows at once, flushed, so that a row is seen as soon as it is read."""
    if not data:
        return
    try:
        out.write(data)
        out.flush()
    except BrokenPipeError:
        raise _ReaderGone() from None
    except OSError as e:
        raise _OutputFailed(e.strerror or str(e)) from None


def _read(path: str, label: str, rows: _TraceRows, args: argparse.Namespace,
          found: Optional[_Found], out: BinaryIO) -> None:
    f, name, mine = _opened(path)
    rows.start(label, json.dumps(name))
    line = offset = 0
    try:
        if args.raw:
            for chunk in _words(f):
                rows.packed(chunk, offset, args.raw == "be")
                offset += len(chunk)
                _write(out, rows.take())
        else:
            for chunk in _chunks(f, name):
                if found is not None:
                    texts, lines, count = found.scan(chunk, line + 1)
                    rows.found(texts, lines)
                    line += count
                else:
                    line += rows.lines(chunk, line + 1)
                _write(out, rows.take())
    except (EOFError, gzip.BadGzipFile) as e:
        raise Failed(f"{name}: not a whole gzip file ({e})") from None
    except OSError as e:
        raise Failed(f"{name}: {e.strerror or e}") from None
    finally:
        if mine is not None:
            mine.close()
    if args.raw and offset % 4:
        raise Failed(f"{name}: its last {offset % 4} bytes are not a whole 32-bit word, and are not read")


def main(argv: Optional[Sequence[str]] = None) -> int:
    parser = _parser()
    args = parser.parse_args(argv)
    if args.raw and args.find:
        parser.error("--raw reads packed words: it takes no --find")
    found = _Found(*_pattern(parser, args.find)) if args.find is not None else None
    rows = _rows(parser, args)
    if sys.stdout is None:
        print(f"{PROG}: standard output: {os.strerror(errno.EBADF)}", file=sys.stderr)
        return 1
    out = sys.stdout.buffer
    paths = args.files or ["-"]
    status = 0
    try:
        _write(out, rows.header().encode("ascii"))
        for path in paths:
            label = (path + ":") if len(paths) > 1 else ""
            try:
                _read(path, label, rows, args, found, out)
            except Failed as e:
                print(f"{PROG}: {e}", file=sys.stderr)
                status = 1
    except _OutputFailed as e:
        print(f"{PROG}: standard output: {e}", file=sys.stderr)
        _quiet_stdout()
        return 1
    if rows.skipped:
        print(f"{PROG}: {rows.skipped} {'lines' if found is None else 'found texts'} without a hexadecimal "
              "digit, skipped", file=sys.stderr)
    return status


def _quiet_stdout() -> None:
    """Nothing more can be written: Python's own flush at exit must not
    complain either."""
    try:
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, sys.stdout.fileno())
    except (OSError, ValueError, AttributeError):
        pass


def run() -> int:
    """main(), ending quietly when the reader of standard output goes away,
    and with 130 when interrupted."""
    try:
        return main()
    except (_ReaderGone, BrokenPipeError):
        _quiet_stdout()
        return 0
    except KeyboardInterrupt:
        return 128 + signal.SIGINT


if __name__ == "__main__":
    sys.exit(run())
