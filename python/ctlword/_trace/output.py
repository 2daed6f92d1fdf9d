# SPDX-License-Identifier: MIT
"""The rows written: to standard output, a chunk at once and flushed, the
table's header before its first row; a file's name as JSON."""

from __future__ import annotations

import os
import sys

from .. import TYPE_CHECKING

if TYPE_CHECKING:
    from typing import BinaryIO, Optional

    from .._ctlword import _RowWriter, _TraceRows
    from . import Out


class _OutputFailed(Exception):
    """Standard output cannot be written: one line, and the status 1."""


class _ReaderGone(Exception):
    """The reader of standard output went away: the end, quietly."""


# The rows of a chunk handed to the writer's thread where they are this
# many bytes or more.
HANDED_OVER = 1 << 20


class _Headed:
    """Standard output, the table's header put before its first row: where
    no row is shown, nothing is, as grep and diff print nothing then. Where
    it is a file or a pipe of its own (not where standard error goes too,
    nor a terminal), the rows after the first chunk's are written by a
    thread of the row maker's while the next are made, each chunk's of a
    MiB or more."""

    def __init__(self, out: BinaryIO, rows: _TraceRows) -> None:
        self.out, self.rows = out, rows
        self.headed = False
        self.writer: Optional[_RowWriter] = None
        self.alone = False  # the rows written here, not by the writer

    def put(self, rows: _TraceRows) -> None:
        """The rows the row maker made since the last, written: here, after
        those handed over, where they are too few to be worth handing over
        (a thread woken takes some 0.1 ms to run, as long as the kernel
        takes to copy 0.4 MB)."""
        if not self.headed or self.alone or rows.pending < HANDED_OVER:
            _write(self, rows.take())
            return
        if self.writer is None:
            self.writer = _writer_of(self.out)
            if self.writer is None:
                self.alone = True
                _write(self, rows.take())
                return
        with _written():
            self.writer.put(rows)

    def finish(self) -> None:
        """Every row put written."""
        if self.writer is not None:
            with _written():
                self.writer.finish()

    def write(self, data: "bytes | memoryview") -> None:
        self.finish()
        if not self.headed:
            self.headed = True
            data = self.rows.header().encode("ascii") + data
        self.out.write(data)

    def flush(self) -> None:
        self.out.flush()


def _writer_of(out: BinaryIO) -> Optional[_RowWriter]:
    """A writer of the rows for out, where it is a file or a pipe that
    standard error is not: there, what each writes is seen in the order
    written, and the rows must not pass a line of standard error."""
    import stat

    try:
        out.flush()
        fd = out.fileno()
        mine = os.fstat(fd)
    except (OSError, ValueError, AttributeError):
        return None
    if not (stat.S_ISREG(mine.st_mode) or stat.S_ISFIFO(mine.st_mode)):
        return None
    try:
        errors = os.fstat(sys.stderr.fileno())
        if (errors.st_dev, errors.st_ino) == (mine.st_dev, mine.st_ino):
            return None
    except (OSError, ValueError, AttributeError):
        pass  # no standard error to keep in order with
    from .._ctlword import _RowWriter

    return _RowWriter(fd)


class _written:
    """A failed write of standard output said as the trace table says it:
    a reader gone, the quiet end; any other, one line and status 1."""

    def __enter__(self) -> None:
        pass

    def __exit__(self, kind: object, e: Optional[BaseException], _: object) -> None:
        if isinstance(e, BrokenPipeError):
            raise _ReaderGone() from None
        if isinstance(e, OSError):
            raise _OutputFailed(e.strerror or str(e)) from None


def _write(out: Out, data: "bytes | memoryview") -> None:
    """The rows at once, flushed, so that a row is seen as soon as it is read."""
    if not data:
        return
    with _written():
        out.write(data)
        out.flush()


def _json_string(text: str) -> str:
    """text as a JSON string, as json.dumps writes it: a name of printable
    ASCII without a quote or a backslash, the commonest, without json."""
    if text.isascii() and text.isprintable() and '"' not in text and "\\" not in text:
        return f'"{text}"'
    import json

    return json.dumps(text)


def _counted(n: int, one: str, many: str) -> str:
    return f"{n} {one if n == 1 else many}"


def _quiet_stdout() -> None:
    """Nothing more can be written: Python's own flush at exit must not
    complain either."""
    try:
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, sys.stdout.fileno())
    except (OSError, ValueError, AttributeError):
        pass
