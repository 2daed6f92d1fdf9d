# SPDX-License-Identifier: MIT
"""The words of a log as a file in place of the table: a Value Change Dump
for GTKWave (--vcd), or a capture for Wireshark (--pcap)."""

from __future__ import annotations

import errno
import os
import sys

from .. import TYPE_CHECKING
from .._ctlword import __version__
from .inputs import Failed, _read
from .output import _counted, _OutputFailed, _ReaderGone
from .usage import PROG

if TYPE_CHECKING:
    from array import array
    from typing import BinaryIO, Optional

    from .._ctlword import _TraceRows
    from . import Args
    from .find import _Found


class _Untimed(Exception):
    """A word of the log that has no time a dump can take: one line naming
    the log and the line, and the status 1."""


def _nanoseconds(text: str) -> Optional[int]:
    """A time group's text, a number of seconds (12.345678), in nanoseconds;
    None for a text that is not one."""
    import re

    seconds = re.fullmatch(r"\s*([0-9]+)(?:\.([0-9]+))?\s*", text, re.ASCII)
    if seconds is None:
        return None
    return int(seconds.group(1)) * 10**9 + int(((seconds.group(2) or "") + "0" * 9)[:9])


class _Dump:
    """A file the words are written to in place of the table: written beside
    FILE and renamed into place when whole, so that a failure leaves no
    half-written file; - is standard output, as - as an input is standard
    input. Each kind gives its head and its rows. Where a --find pattern
    has a group named time, each word stands at the time it holds, in
    seconds (as mmiotrace, dmesg and QEMU stamp their lines), to the
    nanosecond; else at its line (or offset)."""

    def __init__(self, path: str, by_time: bool = False) -> None:
        self.path = path
        self.by_time = by_time
        self.times: dict[int, Optional[str]] = {}  # each line's time, where the log gives it
        self.part = "" if path == "-" else f"{path}.part-{os.getpid()}"
        self.file: Optional[BinaryIO] = sys.stdout.buffer if not self.part else open(  # noqa: SIM115
            self.part, "wb")  # (closed in done or drop)
        self.file.write(self.head())

    def head(self) -> bytes:
        raise NotImplementedError

    def rows(self, places: array[int], words: array[int]) -> bytes:
        """The words, each at its line (or offset)."""
        raise NotImplementedError

    def tail(self) -> bytes:
        return b""

    def kept(self, places: bytes, words: bytes, offsets: bytes) -> None:
        """Takes the words the row maker kept, each with its place (and no
        byte offset, which a dump does not give): the rest is made from the
        words."""
        from array import array

        assert self.file is not None
        at, said = array("Q"), array("I")
        at.frombytes(places)
        said.frombytes(words)
        self.file.write(self.rows(at, said))

    def write(self, rows: "bytes | memoryview") -> None:
        raise AssertionError("the row maker keeps the words of a dump: it makes no rows")

    def flush(self) -> None:
        """Standard output is flushed as the table's rows are, so that a
        reader of a live log sees each word as it is read; a file is whole
        only when done."""
        if not self.part and self.file is not None:
            self.file.flush()

    def timed(self, lines: list[int], times: list[Optional[str]]) -> None:
        """The times of the lines of the next rows."""
        self.times = dict(zip(lines, times))

    def stamp(self, line: int) -> int:
        """The time of the word on the line, in nanoseconds."""
        text = self.times.get(line)
        if text is None:
            raise _Untimed(f"line {line}: the group named time took no part, and a word needs a time")
        ns = _nanoseconds(text)
        if ns is None:
            raise _Untimed(f"line {line}: time {text!r} is not a number of seconds")
        return ns

    def done(self) -> None:
        assert self.file is not None
        self.file.write(self.tail())
        if not self.part:
            self.file.flush()
            return
        self.file.close()
        self.file = None
        os.replace(self.part, self.path)

    def drop(self) -> None:
        if not self.part:
            return
        if self.file is not None:
            self.file.close()
            self.file = None
        try:
            os.unlink(self.part)
        except OSError:
            pass


class _Pcap(_Dump):
    """The words as a capture file: libpcap's format, of the link type the
    dissector takes, one packet a word in network byte order, its time the
    word's line (or offset) in seconds, or the time its line holds: then in
    the format whose stamps are in nanoseconds, as the dump's are."""

    MICROSECONDS, NANOSECONDS = 0xA1B2C3D4, 0xA1B23C4D

    def head(self) -> bytes:
        import struct  # only here: every other run starts without it

        from .._contracts import LINK_TYPE

        magic = self.NANOSECONDS if self.by_time else self.MICROSECONDS
        return struct.pack("<IHHiIII", magic, 2, 4, 0, 0, 65535, LINK_TYPE)

    def rows(self, places: array[int], words: array[int]) -> bytes:
        from .._ctlword import _pcap_packets

        times = None
        if self.by_time:
            from array import array

            times = array("Q", [self.stamp(place) for place in places]).tobytes()
        return _pcap_packets(places.tobytes(), words.tobytes(), times)


class _Vcd(_Dump):
    """The words as a Value Change Dump (IEEE 1364): the word, each field
    and the warning a signal of scope ctlword, a row a time step, or the
    time its line holds. Each time gives the signals that changed. A dump's times only go
    forward: a time before the one above is refused; words that share a
    time are all written, and counted, for a viewer shows only the last."""

    def __init__(self, path: str, by_time: bool = False) -> None:
        from .._contracts import DUMP_SIGNALS
        from .._ctlword import _VcdChanges

        self.signals = DUMP_SIGNALS
        self.codes = [chr(33 + k) for k in range(len(self.signals))]
        self.changes = _VcdChanges()  # each word's fields and warning, and what changed, in C++
        super().__init__(path, by_time)

    @property
    def time(self) -> int:
        return self.changes.time

    @property
    def shared(self) -> int:
        return self.changes.shared

    def head(self) -> bytes:
        from .._contracts import DUMP_SCOPE, DUMP_TIMESCALE

        head = [f"$version ctlword {__version__} $end", f"$timescale {DUMP_TIMESCALE} $end",
                f"$scope module {DUMP_SCOPE} $end"]
        head += [f"$var wire {width} {code} {name} $end" for (name, width), code in zip(self.signals, self.codes)]
        head += ["$upscope $end", "$enddefinitions $end"]
        return ("\n".join(head) + "\n").encode("ascii")

    def rows(self, places: array[int], words: array[int]) -> bytes:
        times = None
        if self.by_time:
            from array import array

            times = array("Q", [self.stamp(place) for place in places]).tobytes()
        out, back = self.changes.write(words.tobytes(), times)
        if back >= 0:
            line = places[back]
            raise _Untimed(f"line {line}: time {self.times[line]} is before the time of the word above, "
                           "and a dump's times only go forward")
        return out

    def tail(self) -> bytes:
        return f"#{self.time + 1}\n".encode("ascii")


def _write_dump(args: Args, rows: _TraceRows, found: Optional[_Found],
                kind: "type[_Dump]", path: str) -> int:
    """The words of the logs as packets (--pcap) or changes (--vcd) in path
    (- for standard output): one line on standard error and status 1 where
    it cannot be written, and no file left; else the reading's status."""
    written = "standard output" if path == "-" else path
    if path == "-" and sys.stdout is None:
        print(f"{PROG}: {written}: {os.strerror(errno.EBADF)}", file=sys.stderr)
        return 1
    try:
        pcap = kind(path, found is not None and found.timed)
    except OSError as e:
        print(f"{PROG}: {written}: {e.strerror or e}", file=sys.stderr)
        return 1
    status = 0
    log = ""
    try:
        for log in args.files or ["-"]:
            try:
                _read(log, "", rows, args, found, pcap)
            except Failed as e:
                print(f"{PROG}: {e}", file=sys.stderr)
                status = 1
        pcap.done()
        if isinstance(pcap, _Vcd) and pcap.shared:
            print(f"{PROG}: {_counted(pcap.shared, 'word shares its time', 'words share their time')} "
                  "with the word before: each is in the dump, and a viewer shows the last of each time",
                  file=sys.stderr)
    except BrokenPipeError:
        raise _ReaderGone() from None
    except _Untimed as e:
        pcap.drop()
        print(f"{PROG}: {log}: {e}", file=sys.stderr)
        return 1
    except (OSError, _OutputFailed) as e:
        pcap.drop()
        print(f"{PROG}: {written}: {getattr(e, 'strerror', None) or e}", file=sys.stderr)
        return 1
    except BaseException:
        pcap.drop()
        raise
    return status
