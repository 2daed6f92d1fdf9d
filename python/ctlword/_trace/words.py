# SPDX-License-Identifier: MIT
"""A log's words as numpy arrays (ctlword.read_words): the trace table's own
reading, its row maker keeping each word and its place, no row made."""

from __future__ import annotations

import os
import warnings

from .. import FIELDS, TYPE_CHECKING
from .._ctlword import _TraceRows
from .find import _Found, _pattern
from .inputs import Failed, _read
from .output import _counted

if TYPE_CHECKING:
    from typing import Any, BinaryIO, NoReturn, Optional, Sequence, Union

    import numpy
    from numpy.typing import NDArray


def _refused(message: str) -> NoReturn:
    raise ValueError(message)


class _Kept:
    """The words, places and byte offsets the row maker keeps, a chunk at a
    time, and the time of each line where the patterns have one."""

    def __init__(self, timed: bool, offsets: bool) -> None:
        self.places: list[bytes] = []
        self.words: list[bytes] = []
        self.offsets: Optional[list[bytes]] = [] if offsets else None  # None: the row maker keeps none
        self.times: dict[int, Optional[str]] = {}
        self.timed = self._timed if timed else None

    def _timed(self, lines: list[int], times: list[Optional[str]]) -> None:
        self.times.update(zip(lines, times))

    def kept(self, places: bytes, words: bytes, offsets: bytes) -> None:
        self.places.append(places)
        self.words.append(words)
        if self.offsets is not None:
            self.offsets.append(offsets)

    def write(self, rows: "bytes | memoryview") -> None:
        raise AssertionError("the row maker keeps the words: it makes no rows")

    def flush(self) -> None:
        pass


def read_words(path: "Union[str, os.PathLike[str]]", find: "Union[str, Sequence[str], None]" = None,
               raw: Optional[str] = None, part: "Optional[tuple[BinaryIO, int, int]]" = None,
               offsets: bool = True) -> dict[str, NDArray[Any]]:
    """The words of a log as the trace table reads them, as numpy arrays:
    "word" (uint32), "line" (uint64, from 1) and "offset" (uint64, the byte
    offset in the log of the text each word was read from: its line, or
    the text the find pattern's word group matched), or for a dump read
    with raw="le" or "be" "word" and "offset" (each word's); and, where a
    find pattern has a group named time, "time" (timedelta64[ns], from the
    group's seconds; NaT on a line where it took no part). Offsets are of
    the bytes as read, a byte-order mark and each \\r counted, after gzip's
    decompression for a gzip log. path is a file, gzip or plain, or "-"
    for standard input; find is a pattern, or several, as --find takes
    them. What the trace table says of a log (lines that are no word,
    texts wider than 32 bits) is a warning, in its words. part, for
    ctlword.dask, is a block of the log already read, from a line's start:
    its bytes, and the lines and bytes before it; and offsets False where
    the words' byte offsets are not wanted, which are then not kept."""
    import numpy

    if raw not in (None, "le", "be"):
        raise ValueError(f"raw is 'le' or 'be' (the words' byte order), not {raw!r}")
    patterns = [find] if isinstance(find, str) else list(find) if find is not None else None
    if patterns is not None and raw is not None:
        raise ValueError("raw reads packed words: it takes no find")
    if patterns is not None and not patterns:
        raise ValueError("find is a pattern or several, not none")
    found = _Found([_pattern(p, _refused, "find") for p in patterns], refuse=_refused,
                   name="find") if patterns is not None else None
    name = os.fspath(path)
    if name != "-" and part is None:
        open(name, "rb").close()  # a file that cannot be opened is the OSError open gives
    rows = _TraceRows(True, [FIELDS[0].name], False, raw is not None)
    out = _Kept(found is not None and found.timed, offsets and raw is None)

    from types import SimpleNamespace

    try:
        _read(name, "", rows, SimpleNamespace(raw=raw), found, out, part)  # type: ignore[arg-type]
    except Failed as e:
        raise ValueError(str(e)) from None
    if rows.skipped:
        what = "line" if found is None else "found text"
        warnings.warn(f"{name}: {_counted(rows.skipped, what, what + 's')} not starting with a hexadecimal "
                      "number, skipped" + ("; find reads a word inside a line" if found is None else ""),
                      stacklevel=3)
    if rows.wider:
        what = "line" if found is None else "found text"
        warnings.warn(f"{name}: {_counted(rows.wider, what, what + 's')} held more than 32 bits, read as "
                      "ffffffff as the tool reads them", stacklevel=3)
    def joined(chunks: list[bytes], dtype: type) -> NDArray[Any]:
        return numpy.concatenate([numpy.frombuffer(c, dtype=dtype) for c in chunks] or [numpy.empty(0, dtype)])

    places = joined(out.places, numpy.uint64)
    result = {"word": joined(out.words, numpy.uint32), "offset" if raw is not None else "line": places}
    if out.offsets is not None:
        result["offset"] = joined(out.offsets, numpy.uint64)
    if found is not None and found.timed:
        from .dumps import _nanoseconds

        stamps = numpy.empty(len(places), dtype="timedelta64[ns]")
        for k, line in enumerate(places.tolist()):
            text = out.times.get(line)
            ns = None if text is None else _nanoseconds(text)
            if text is not None and ns is None:
                raise ValueError(f"{name}: line {line}: time {text!r} is not a number of seconds")
            stamps[k] = numpy.timedelta64("NaT") if ns is None else numpy.timedelta64(ns, "ns")
        result["time"] = stamps
    return result
