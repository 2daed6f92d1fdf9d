# SPDX-License-Identifier: MIT
"""A log opened and read: a file, standard input or gzip, a chunk at a time,
each chunk's words made into rows; what is no text refused in one line."""

from __future__ import annotations

import errno
import os
import stat
import sys

from .. import TYPE_CHECKING
from .._contracts import BINARY_WINDOW
from .output import _Headed, _json_string, _write

if TYPE_CHECKING:
    from typing import BinaryIO, Callable, Iterator, Optional

    from .._ctlword import _TraceRows
    from . import Args, Out
    from .find import _Found

# A chunk of the log read, matched and made into rows at once: its rows,
# some 50 times its size at most, are held at once too.
CHUNK = 64 * 1024
GZIP_MAGIC = b"\x1f\x8b"


class Failed(Exception):
    """A file that cannot be read: one line, and the status 1."""


# Byte-order marks of the encodings that are not UTF-8, longest first.
_WIDE_MARKS = [(b"\xff\xfe\0\0", "UTF-32", "UTF-32LE"), (b"\0\0\xfe\xff", "UTF-32", "UTF-32BE"),
               (b"\xff\xfe", "UTF-16", "UTF-16LE"), (b"\xfe\xff", "UTF-16", "UTF-16BE")]
_UTF8_MARK = b"\xef\xbb\xbf"


def _reader(f: BinaryIO, live: bool) -> Callable[[int], bytes]:
    """How to read f: what is there, for a live input (a pipe, a terminal)
    or a gzip stream, whose rows are wanted as their lines arrive and up to
    any damage; whole chunks otherwise, for speed."""
    read1 = getattr(f, "read1", None)
    return read1 if live and read1 is not None else f.read  # type: ignore[no-any-return]


def _chunks(f: BinaryIO, name: str, live: bool = False, head: bool = True) -> Iterator[tuple[int, bytes]]:
    """The file in chunks that end where a line ends (the last where the file
    does), each with the place of its first byte in the file, without a
    UTF-8 byte-order mark at its start; refused as UTF-16 or
    UTF-32 where its mark says it is, and as binary where its first bytes
    hold a NUL. Each chunk is given as soon as it is read, so where the
    reading fails (a gzip stream cut short) the whole lines before the
    failure have had their rows, and the line it cut is not read. A part of
    a file after its head (head false) is read as the rest of it is: its
    start is no file's start."""
    read = _reader(f, live)
    data = read(BINARY_WINDOW)
    at = 0
    if head:
        for mark, encoding, exact in _WIDE_MARKS:
            if data.startswith(mark):
                raise Failed(f"{name}: a {encoding} file (by its byte-order mark), not read: "
                             f"iconv -f {exact} -t UTF-8 makes it one that can be")
        if data.startswith(_UTF8_MARK):
            data, at = data[len(_UTF8_MARK):], len(_UTF8_MARK)
    rest = b""
    seen = 0 if head else BINARY_WINDOW  # of the first BINARY_WINDOW bytes, those looked at for a NUL
    while data:
        if seen < BINARY_WINDOW:
            if b"\0" in data[:BINARY_WINDOW - seen]:
                raise Failed(f"{name}: binary file, not read")
            seen += len(data)
        data = rest + data
        cut = data.rfind(b"\n") + 1
        if cut:
            yield at, data[:cut]
            at += cut
        rest = data[cut:]
        data = read(CHUNK)
    if rest:
        yield at, rest


def _words(f: BinaryIO, live: bool = False) -> Iterator[bytes]:
    """A dump in chunks of whole 32-bit words, the bytes left over last."""
    read = _reader(f, live)
    rest = b""
    while True:
        data = read(CHUNK)
        if not data:
            break
        data = rest + data
        cut = len(data) - len(data) % 4
        yield data[:cut]
        rest = data[cut:]
    if rest:
        yield rest


def _is_live(f: BinaryIO) -> bool:
    """Whether f is a pipe, a terminal or anything else that is not a file."""
    try:
        return not stat.S_ISREG(os.fstat(f.fileno()).st_mode)
    except (OSError, AttributeError, ValueError):
        return False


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
        import gzip  # only here: a run that reads no gzip file starts without it

        return gzip.GzipFile(fileobj=f, mode="rb"), name, mine  # type: ignore[return-value]
    return f, name, mine


def _read(path: str, label: str, rows: _TraceRows, args: Args,
          found: Optional[_Found], out: Out, part: Optional[tuple[BinaryIO, int, int]] = None) -> None:
    """The log's rows, or its words kept, to out. part is a part of the log
    already read, from after a line's end: its bytes, and the lines and
    bytes before."""
    f, name, mine = _opened(path) if part is None else (part[0], path, None)
    gzip = sys.modules.get("gzip")
    live = (gzip is not None and isinstance(f, gzip.GzipFile)) or _is_live(f)
    rows.start(label, _json_string(name))
    timed = getattr(out, "timed", None)  # an output that takes each line's time (--vcd)
    # An output that takes the words and their places alone (--diff, the
    # dumps, read_words) has them kept by the row maker, and no row made;
    # read_words the byte offset of each word of a log of lines too.
    kept = getattr(out, "kept", None)
    if kept is not None:
        rows.keep(getattr(out, "offsets", None) is not None and not args.raw)

    def emit() -> None:
        if kept is not None:
            kept(*rows.take_kept())
        elif isinstance(out, _Headed):
            out.put(rows)
        else:
            _write(out, rows.take())

    line, before = (0, 0) if part is None else part[1:]
    offset = 0
    try:
        if args.raw:
            for chunk in _words(f, live):
                rows.packed(chunk, offset, args.raw == "be")
                offset += len(chunk)
                emit()
        else:
            for at, chunk in _chunks(f, name, live, part is None):
                if found is not None:
                    line += found.feed(rows, chunk, line + 1, timed, before + at)
                else:
                    line += rows.lines(chunk, line + 1, before + at)
                emit()
    except Exception as e:
        # gzip (and zlib under it) are there where this file is gzip.
        damaged = (EOFError,) if gzip is None else (EOFError, gzip.BadGzipFile, sys.modules["zlib"].error)
        if isinstance(e, damaged):
            raise Failed(f"{name}: not a whole gzip file ({e})") from None
        if isinstance(e, OSError):
            raise Failed(f"{name}: {e.strerror or e}") from None
        raise
    finally:
        if mine is not None:
            mine.close()
    if args.raw and offset % 4:
        raise Failed(f"{name}: its last {offset % 4} bytes are not a whole 32-bit word, and are not read")
