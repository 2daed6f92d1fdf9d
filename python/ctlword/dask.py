# SPDX-License-Identifier: MIT
"""Logs beyond one machine: many logs read as one dask.dataframe.DataFrame,
each partition read by the trace table's own reading (ctlword.read_words)
wherever Dask runs it, on this machine's processes or a cluster's workers.

    >>> import ctlword.dask
    >>> frame = ctlword.dask.read_logs("logs/*.log.gz", find=r"0xfe803e00 0x([0-9a-f]+)")
    >>> ctlword.dask.where(frame, "warns").groupby("file").size().compute()

A partition is one log, or one block of a large plain log (blocksize bytes,
split at a line's end), so that the workers share a large log too. Its
columns: file, line, word, time where a find pattern has a group named
time, each field as a pandas categorical of its values' short names (a
value without one is the category of its number, as a text), warns and
reserved. The categories are the same in every partition, the file
column's too, so that partitions concatenate and compare as they are."""

from __future__ import annotations

import glob
import io
import os

from . import TYPE_CHECKING

try:
    import dask.dataframe  # noqa: F401  (its frame, which from_map makes)
    import numpy as _numpy
    import pandas as _pandas  # type: ignore[import]
    from dask.dataframe.io.io import from_map as _from_map
except ImportError as _missing:
    raise ImportError(f"ctlword.dask needs Dask's dataframe, pandas and numpy ({_missing.name} is missing): "
                      "apt-get install python3-dask python3-pandas, or pip install 'dask[dataframe]'") from None

from . import FIELDS, fields_of

if TYPE_CHECKING:
    from typing import Any

    from numpy.typing import NDArray
from . import where as _where

# A plain log larger than this is read a block at a time, a partition each.
BLOCKSIZE = 64 * 2**20

__all__ = ["BLOCKSIZE", "categories", "read_logs", "where"]


def categories(field: str) -> list[str]:
    """The categories of a field's column: each value's short name, or the
    value's number where it has none, by value."""
    f = next((f for f in FIELDS if f.name == field), None)
    if f is None:
        raise ValueError(f"ctlword has no field named {field!r} (it has {', '.join(g.name for g in FIELDS)})")
    names = {v: n for n, v in f.names.items()}
    return [names.get(v, str(v)) for v in range(f.max + 1)]


# Made once, for every partition: each field's categories, and the
# conditions of the warns and reserved columns.
_CATEGORIES = {f.name: categories(f.name) for f in FIELDS}
_WARNS, _RESERVED = _where("warns"), _where("reserved")


def _logs(paths: "str | os.PathLike[str] | list[str | os.PathLike[str]] | tuple[str, ...]") -> list[str]:
    """The logs: a folder's files (hidden ones aside), a glob's matches, a
    file, or a list of any of those, each in sorted order."""
    given = [paths] if isinstance(paths, (str, os.PathLike)) else list(paths)
    out: list[str] = []
    for each in [os.fspath(p) for p in given]:
        if os.path.isdir(each):
            out += sorted(os.path.join(each, n) for n in os.listdir(each)
                          if not n.startswith(".") and os.path.isfile(os.path.join(each, n)))
        elif glob.has_magic(each):
            matched = sorted(glob.glob(each))
            if not matched:
                raise FileNotFoundError(f"{each}: no file matches")
            out += matched
        else:
            out.append(each)
    if not out:
        raise ValueError("no logs given")
    return out


def _newlines(f: "io.BufferedReader", size: int) -> int:
    """The line ends in the next size bytes of f."""
    count = 0
    while size > 0:
        piece = f.read(min(size, 1 << 24))
        if not piece:
            break
        count += piece.count(b"\n")
        size -= len(piece)
    return count


def _blocks(path: str, raw: "str | None", blocksize: int) -> list[tuple[int, int, int]]:
    """The parts a log is read in, each (start, end, lines before it): the
    whole of a gzip log or a dump (end -1), blocks of a large plain one,
    each ending where a line ends. Blocking a plain log reads it once, to
    count its lines, so that each block's lines are numbered as the log's."""
    with open(path, "rb") as f:
        size = os.fstat(f.fileno()).st_size
        if f.read(2) == b"\x1f\x8b" or raw is not None or size <= blocksize:
            return [(0, -1, 0)]
        out: list[tuple[int, int, int]] = []
        start = before = 0
        for cut in range(blocksize, size, blocksize):
            if cut <= start:
                continue
            f.seek(cut - 1)
            f.readline()
            end = f.tell()
            if end >= size:
                break
            f.seek(start)
            lines = _newlines(f, end - start)
            out.append((start, end, before))
            before += lines
            start = end
        out.append((start, size, before))
        return out


class _Part:
    """One partition's reading, made on a worker: a log, or its block."""

    def __init__(self, files: list[str], find: "str | list[str] | None", raw: "str | None", timed: bool) -> None:
        self.files, self.find, self.raw, self.timed = files, find, raw, timed
        # The codes of the file column in the type pandas keeps them in (as
        # pandas says it), made so at once rather than 8 bytes a row and
        # narrowed.
        self.file_codes = _pandas.Categorical([], categories=files).codes.dtype

    def __call__(self, part: tuple[str, int, int, int]) -> _pandas.DataFrame:
        from ._trace.words import read_words as read

        path, start, end, before = part
        # The frame has no column of a log's byte offsets: they are not kept.
        if end < 0:
            return self.frame(path, read(path, self.find, self.raw, offsets=False))
        with open(path, "rb") as f:
            f.seek(start)
            block = io.BytesIO(f.read(end - start))
        return self.frame(path, read(path, self.find, self.raw, (block, before, start), offsets=False))

    def frame(self, path: str, words: dict[str, NDArray[Any]]) -> _pandas.DataFrame:
        word = words["word"]
        place = "offset" if self.raw is not None else "line"
        columns: dict[str, object] = {
            "file": _pandas.Categorical.from_codes(
                _numpy.full(len(word), self.files.index(path), dtype=self.file_codes), self.files),
            place: words[place],
            "word": word,
        }
        if self.timed:
            columns["time"] = words.get("time", _numpy.full(len(word), _numpy.timedelta64("NaT"), "timedelta64[ns]"))
        split = fields_of(word)
        for f in FIELDS:
            values = split[f.name]
            # Each value is its category's code: the column itself, seen as
            # signed where its values fit (no copy), else widened.
            codes = values.view(f"i{values.itemsize}") if f.width < 8 * values.itemsize else values.astype("i4")
            columns[f.name] = _pandas.Categorical.from_codes(codes, _CATEGORIES[f.name])
        columns["warns"] = _WARNS.mask(word)
        columns["reserved"] = _RESERVED.mask(word)
        return _pandas.DataFrame(columns, copy=False)


def read_logs(paths: "str | os.PathLike[str] | list[str | os.PathLike[str]] | tuple[str, ...]",
              find: "str | list[str] | None" = None, raw: "str | None" = None,
              blocksize: int = BLOCKSIZE) -> Any:
    """The words of many logs as one dask.dataframe.DataFrame, a partition a
    log (and a block of blocksize bytes of a large plain log), each read as
    python3 -m ctlword reads it: paths a folder, a glob, a file, or a list
    of them; find and raw as ctlword.read_words takes them. Nothing is read
    until the frame is computed, but that every log can be opened."""
    files = _logs(paths)
    timed = False
    if find is not None:
        import re

        timed = any("time" in re.compile(p).groupindex for p in ([find] if isinstance(find, str) else find))
    parts = [(path, *block) for path in files for block in _blocks(path, raw, blocksize)]
    reader = _Part(files, find, raw, timed)
    meta = reader.frame(files[0], {"word": _numpy.empty(0, _numpy.uint32), "line": _numpy.empty(0, _numpy.uint64),
                                   "offset": _numpy.empty(0, _numpy.uint64)})
    # Its tasks named read-logs on the dashboard, not by the reader's address.
    return _from_map(reader, parts, meta=meta, label="read-logs",  # type: ignore[no-untyped-call]
                     enforce_metadata=False)


def where(frame: Any, condition: str) -> Any:
    """The rows of a frame read_logs made for whose words the condition
    holds, as ctlword.where(condition) says: each partition filtered by the
    condition's mask of its words."""
    _where(condition)  # a condition that cannot be read is refused here, not on a worker
    return frame.map_partitions(_holding, condition, meta=frame._meta)


def _holding(part: _pandas.DataFrame, condition: str) -> _pandas.DataFrame:
    """The rows of a partition for whose words the condition holds."""
    return part[_where(condition).mask(part["word"].to_numpy())]
