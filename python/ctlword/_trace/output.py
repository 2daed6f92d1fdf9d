# SPDX-License-Identifier: MIT
"""The rows written: to standard output, a chunk at once and flushed, the
table's header before its first row; a file's name as JSON."""

from __future__ import annotations

import os
import sys

from .. import TYPE_CHECKING

if TYPE_CHECKING:
    from typing import BinaryIO

    from .._ctlword import _TraceRows
    from . import Out


class _OutputFailed(Exception):
    """Standard output cannot be written: one line, and the status 1."""


class _ReaderGone(Exception):
    """The reader of standard output went away: the end, quietly."""


class _Headed:
    """Standard output, the table's header put before its first row: where
    no row is shown, nothing is, as grep and diff print nothing then."""

    def __init__(self, out: BinaryIO, rows: _TraceRows) -> None:
        self.out, self.rows = out, rows
        self.headed = False

    def write(self, data: "bytes | memoryview") -> None:
        if not self.headed:
            self.headed = True
            data = self.rows.header().encode("ascii") + data
        self.out.write(data)

    def flush(self) -> None:
        self.out.flush()


def _write(out: Out, data: "bytes | memoryview") -> None:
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
