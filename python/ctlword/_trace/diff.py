# SPDX-License-Identifier: MIT
"""Two logs' words aligned as diff aligns lines (--diff)."""

from __future__ import annotations

import sys

from .. import FIELDS, TYPE_CHECKING
from .._ctlword import _TraceRows
from .inputs import Failed, _read
from .output import _json_string, _write
from .usage import PROG

if TYPE_CHECKING:
    from typing import Optional

    from . import Args, Out
    from .find import _Found


class _Words:
    """What --diff keeps of a log: each word and its line (or offset), as
    the row maker keeps them, in arrays of 4 and 8 bytes an entry."""

    def __init__(self) -> None:
        from array import array  # only here: every other run starts without it

        self.places = array("Q")
        self.words = array("I")

    def kept(self, places: bytes, words: bytes, offsets: bytes) -> None:
        self.places.frombytes(places)
        self.words.frombytes(words)

    def write(self, rows: "bytes | memoryview") -> None:
        raise AssertionError("the row maker keeps the words of --diff: it makes no rows")

    def flush(self) -> None:
        pass


def _words_read(path: str, args: Args, found: Optional[_Found]) -> _Words:
    """Each word of a log with its line (or offset), read as the table reads it."""
    kept = _Words()
    # Only the places and words are kept: no row is made.
    rows = _TraceRows(True, [FIELDS[0].name], False, args.raw is not None)
    if args.where is not None:
        rows.where(args.where)  # each log narrowed before the two are compared
    _read(path, "", rows, args, found, kept)
    return kept


def _diff(args: Args, found: Optional[_Found],
          rows: _TraceRows, out: Out) -> int:
    """The words of two logs aligned as diff aligns lines, by a shortest
    edit script: where words were removed and others added in their place,
    each changed pair as the word removed (-) then the word added (+),
    marked where its fields differ from the removed one; words removed or
    added alone as such. With --where, each log's words for which it holds.
    The status is diff's: 0 the same words, 1 they differ, 2 trouble."""
    sides = []
    for path in args.diff:
        try:
            sides.append(_words_read(path, args, found))
        except Failed as e:
            print(f"{PROG}: {e}", file=sys.stderr)
            return 2
    (a, old), (b, new) = zip(args.diff, sides)
    rows.label_room(1 + max(len(a), len(b)) + 1)

    def show(sign: str, path: str, side: _Words, k: int, fresh: bool) -> None:
        label, name = f"{sign}{path}:", _json_string(path)
        if fresh:
            rows.start(label, name)
        else:
            rows.relabel(label, name)
        rows.side(sign)
        rows.found([f"{side.words[k]:x}".encode("ascii")], [side.places[k]])

    from .._ctlword import _common_runs

    differ = False
    i = j = 0
    # The words between two runs both logs have are a hunk, as diff's: a
    # removal and an addition in one place are changed pairs.
    for a_at, b_at, length in [*_common_runs(old.words, new.words), (len(old.words), len(new.words), 0)]:
        if i < a_at or j < b_at:
            differ = True
            pairs = min(a_at - i, b_at - j)
            for k in range(pairs):
                show("-", a, old, i + k, True)
                show("+", b, new, j + k, False)
            for k in range(i + pairs, a_at):
                show("-", a, old, k, True)
            for k in range(j + pairs, b_at):
                show("+", b, new, k, True)
            _write(out, rows.take())
        i, j = a_at + length, b_at + length
    return 1 if differ else 0
