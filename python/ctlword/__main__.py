# SPDX-License-Identifier: MIT
"""python3 -m ctlword [--find REGEX] [--json] [--fields F,...] [--where CONDITION] [--changed-only]
                    [--raw le|be] [FILE...]

Reads logs of drawing-control words, from the files or from standard input,
and prints a table: where each word is (its line, FILE:LINE with more than
one input, or its byte offset with --raw), the word in 8 hexadecimal
digits, then each field's value and text, with a * on each field that
changed from the row above. With --json, one JSON object a word instead.

Without --find each line is one word, read as the tool reads its argument
(40zz reads 40); where most lines hold more than their word, standard error
says so at the end. With --find, every match of REGEX on a line is a word,
in order, as grep -o finds them: the group named word if the pattern has
one, else its only group (a pattern with more and none named word is
refused); --find given more than once reads every pattern's matches, in
the order they stand on the line. A line or a found text that does not
start with a hexadecimal number, as the tool reads one, is no word: it is
skipped, and standard error says how many were at the end. Lines end at \\n or \\r\\n and are read as UTF-8, any
byte that is not kept as it is. A file that starts as gzip does is read
through gzip; one with a NUL byte in its first 64 KiB is binary, and not
read. With --raw le or --raw be the files are packed 32-bit words (a
register dump), in that byte order.

--diff A B aligns the words of two logs as diff aligns lines (a shortest
edit script): each changed pair as the word removed (-A:LINE) then the
word added (+B:LINE), marked where its fields differ, and a word removed
or added alone as such; with --where, the words of each log for which it
holds; with --json, each row's "side" says which log it is from; its
status is diff's (0 the same, 1 they differ, 2 trouble).

--vcd FILE writes the words as a Value Change Dump for GTKWave, a row a
nanosecond, or where a --find pattern has a group named time, at the
seconds it holds (12.345678); a time before the one above is refused.

--pcap FILE writes the words as packets of link type USER0 for Wireshark,
with the dissector ctlword.lua from share/ctlword, in place of the table:
each at its line in seconds, or at the time its group named time holds.
With - as FILE, either writes to standard output.

--where CONDITION shows only the words for which it holds: fields compared
with values by number, by name or by text, quoted where it is more than
one word (FIELD == VALUE, != < <= > >=, FIELD in
(VALUE, ...), a field alone for not 0), warns and reserved, with and, or,
not and parentheses; the marks still say what changed from the word before.

A UTF-8 byte-order mark at a file's start is dropped; a file whose mark
says UTF-16 or UTF-32 is named as such, and not read.

Where no row is shown, nothing is written, not even the header. Bad usage
is one line on standard error.

Exit status: 0; 1 when no word was found in the inputs read (as grep), or
none for which --where holds, when
a file could not be read (the others still are) or the output could not be
written; 2 for bad usage; 130 when interrupted.
"""

from __future__ import annotations

# argparse, json, re and signal (and enum, which they import) are imported
# where they are used: a run of whole option names and plain files needs
# none of them, and starts that much sooner.
import errno
import os
import stat
import sys
from . import TYPE_CHECKING

if TYPE_CHECKING:
    import argparse
    import re
    import types
    from typing import Any, BinaryIO, Callable, Iterator, NoReturn, Optional, Sequence, Union

    # The command line, as argparse reads it or as _plain_args does.
    _Args = Union[argparse.Namespace, types.SimpleNamespace]

    from typing import Protocol

    class _Out(Protocol):
        """Where rows go: standard output, a dump, or what --diff keeps."""

        def write(self, data: "bytes | memoryview", /) -> Any: ...

        def flush(self) -> Any: ...

from . import FIELDS
from ._ctlword import __version__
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
# (Each pattern of this file is compiled where it is used, and re keeps it:
# a run that needs none starts without compiling it.)
_LINE_BOUND = r"\\[AZz]|\(\?<[=!]"


class Failed(Exception):
    """A file that cannot be read: one line, and the status 1."""


class _Untimed(Exception):
    """A word of the log that has no time a dump can take: one line naming
    the log and the line, and the status 1."""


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

    def rows(self, rows: list[dict[str, Any]]) -> bytes:
        raise NotImplementedError

    def tail(self) -> bytes:
        return b""

    def write(self, rows: "bytes | memoryview") -> None:
        """Takes the JSON rows of the table's row maker."""
        import json

        assert self.file is not None
        self.file.write(self.rows([json.loads(r) for r in bytes(rows).splitlines()]))

    def flush(self) -> None:
        pass

    def timed(self, lines: list[int], times: list[Optional[str]]) -> None:
        """The times of the lines of the next rows."""
        self.times = dict(zip(lines, times))

    def stamp(self, line: int) -> int:
        """The time of the word on the line, in nanoseconds."""
        text = self.times.get(line)
        if text is None:
            raise _Untimed(f"line {line}: the group named time took no part, and a word needs a time")
        import re

        seconds = re.fullmatch(r"\s*([0-9]+)(?:\.([0-9]+))?\s*", text, re.ASCII)
        if seconds is None:
            raise _Untimed(f"line {line}: time {text!r} is not a number of seconds")
        return int(seconds.group(1)) * 10**9 + int(((seconds.group(2) or "") + "0" * 9)[:9])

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

        from ._contracts import LINK_TYPE

        magic = self.NANOSECONDS if self.by_time else self.MICROSECONDS
        return struct.pack("<IHHiIII", magic, 2, 4, 0, 0, 65535, LINK_TYPE)

    def rows(self, rows: list[dict[str, Any]]) -> bytes:
        import struct

        from ._contracts import PACKET_BYTES

        out = []
        for r in rows:
            if self.by_time:
                seconds, fraction = divmod(self.stamp(r["line"]), 10**9)
            else:
                seconds, fraction = r.get("line", r.get("offset", 0)), 0
            out.append(struct.pack("<IIII", seconds & 0xFFFFFFFF, fraction, PACKET_BYTES, PACKET_BYTES)
                       + r["word"].to_bytes(PACKET_BYTES, "big"))
        return b"".join(out)


class _Vcd(_Dump):
    """The words as a Value Change Dump (IEEE 1364): the word, each field
    and the warning a signal of scope ctlword, a row a time step, or the
    time its line holds. Each time gives the signals that changed. A dump's times only go
    forward: a time before the one above is refused; words that share a
    time are all written, and counted, for a viewer shows only the last."""

    def __init__(self, path: str, by_time: bool = False) -> None:
        from ._contracts import DUMP_SIGNALS

        self.signals = DUMP_SIGNALS
        self.codes = [chr(33 + k) for k in range(len(self.signals))]
        self.time = 0
        self.shared = 0
        self.last: list[Optional[int]] = [None] * len(self.signals)
        super().__init__(path, by_time)

    def head(self) -> bytes:
        from ._contracts import DUMP_SCOPE, DUMP_TIMESCALE

        head = [f"$version ctlword {__version__} $end", f"$timescale {DUMP_TIMESCALE} $end",
                f"$scope module {DUMP_SCOPE} $end"]
        head += [f"$var wire {width} {code} {name} $end" for (name, width), code in zip(self.signals, self.codes)]
        head += ["$upscope $end", "$enddefinitions $end"]
        return ("\n".join(head) + "\n").encode("ascii")

    def _time_of(self, line: int) -> int:
        ns = self.stamp(line)
        if ns < self.time:
            raise _Untimed(f"line {line}: time {self.times[line]} is before the time of the word above, "
                           "and a dump's times only go forward")
        self.shared += ns == self.time and self.last[0] is not None
        return ns

    def rows(self, rows: list[dict[str, Any]]) -> bytes:
        out = []
        for r in rows:
            values = [r["word"]] + [r[f.name]["value"] for f in FIELDS] + [int(r["warning"])]
            changes = [(code, width, v) for (code, (_, width), v, was) in
                       zip(self.codes, self.signals, values, self.last) if v != was]
            time = self._time_of(r["line"]) if self.by_time else self.time + 1
            if changes:
                if time != self.time or self.last[0] is None:
                    out.append(f"#{time}")
                out += [f"{v}{code}" if width == 1 else f"b{v:b} {code}" for code, width, v in changes]
            self.last = values
            self.time = time
        return "".join(line + "\n" for line in out).encode("ascii")

    def tail(self) -> bytes:
        return f"#{self.time + 1}\n".encode("ascii")


def _gtkwave_filter(name: str) -> int:
    """GTKWave's translate filter process: each line a value as GTKWave
    shows it, in hexadecimal; each answer one line, flushed, the field's
    text (the word's report, its lines joined by "; ", for word); a value
    that is not all digits (x, z) or too wide is given back as it came."""
    from . import report
    from ._contracts import REPORT_JOINER

    by_name = {f.name: f for f in FIELDS}
    if name != "word" and name not in by_name:
        _refuse(f"--gtkwave-filter: ctlword has no field named {name!r} (it has {', '.join(by_name)}, and word)")
    field = by_name.get(name)
    digits = frozenset("0123456789abcdefABCDEF")
    for line in sys.stdin:
        given = line.strip()
        # Hexadecimal digits alone, as GTKWave writes a value: what int()
        # would take besides (a sign, _, digits outside ASCII) is no value.
        value = int(given, 16) if given and digits.issuperset(given) else -1
        if field is not None and 0 <= value <= field.max:
            said = field.texts[value]
        elif field is None and 0 <= value <= 0xFFFFFFFF:
            said = REPORT_JOINER.join(report(value).splitlines()[1:])
        else:
            said = given
        sys.stdout.write(said + "\n")
        sys.stdout.flush()
    return 0


class _OutputFailed(Exception):
    """Standard output cannot be written: one line, and the status 1."""


class _ReaderGone(Exception):
    """The reader of standard output went away: the end, quietly."""


# The options, as argparse takes them: argparse reads the command line from
# them, and so does _plain_args where the line is of the commonest kind.
_OPTIONS: dict[str, dict[str, Any]] = {
    "--find": dict(metavar="REGEX", action="append",
                   help="read every match on a line: its group named word, else its only group; "
                        "given more than once, every pattern's matches in the order they stand"),
    "--json": dict(action="store_true", help="one JSON object a word"),
    "--fields": dict(metavar="F,...", help="show only these fields, in this order"),
    "--where": dict(metavar="CONDITION",
                    help="only the words for which it holds: FIELD == VALUE (!=, <, <=, >, >=), "
                         "FIELD in (VALUE, ...), FIELD, warns, reserved, with and, or, not and ( )"),
    "--changed-only": dict(action="store_true", help="only the rows where a shown field changed, and the first"),
    "--raw": dict(choices=("le", "be"), help="the files are packed 32-bit words in this byte order"),
    "--pcap": dict(metavar="FILE",
                   help="write the words to FILE as packets for Wireshark (link type USER0, with "
                        "ctlword.lua from share/ctlword), in place of the table"),
    "--vcd": dict(metavar="FILE",
                  help="write the words to FILE as a Value Change Dump for GTKWave, the word and each "
                       "field a signal, a row a time step (or the seconds a --find group named time "
                       "holds), in place of the table"),
    "--gtkwave-filter": dict(metavar="FIELD",
                             help="be GTKWave's translate filter process for FIELD (or word): a value in "
                                  "hexadecimal a line in, its text a line out"),
    "--diff": dict(nargs=2, metavar=("A", "B"),
                   help="the words of log A against those of log B, aligned as diff aligns lines"),
}


def _width() -> int:
    """The help's width, as argparse finds it, but found without importing
    shutil (argparse makes a formatter for each argument added, and its
    width is only read by --help)."""
    try:
        columns = int(os.environ.get("COLUMNS", "0"))
    except ValueError:
        columns = 0
    if columns <= 0:
        try:
            columns = os.get_terminal_size(sys.__stdout__.fileno()).columns
        except (AttributeError, ValueError, OSError):
            columns = 0
    return (columns or 80) - 2


def _parser() -> argparse.ArgumentParser:
    import argparse

    class Parser(argparse.ArgumentParser):
        def error(self, message: str) -> NoReturn:
            _refuse(message)

    parser = Parser(prog=PROG, description="Decode logs of drawing-control words into a table.",
                    formatter_class=lambda prog: argparse.HelpFormatter(prog, width=_width()))
    for name, how in _OPTIONS.items():
        parser.add_argument(name, **how)
    parser.add_argument("files", nargs="*", metavar="FILE", help="the logs (standard input: -)")
    return parser


def _refuse(message: str) -> NoReturn:
    """Bad usage: one line on standard error, and the status 2, as grep
    and diff say it (argparse's own refusals come here too)."""
    sys.stderr.write(f"{PROG}: error: {message}\n")
    sys.exit(2)


def _plain_args(argv: Sequence[str]) -> Optional[dict[str, Any]]:
    """The command line as argparse reads it, where it is whole option names,
    each with its values, and one run of files, no value or file starting
    with - but - itself; None for any other, which argparse reads (and
    refuses where it is wrong)."""

    def dest(name: str) -> str:  # as argparse names an option's attribute
        return name[2:].replace("-", "_")

    args: dict[str, Any] = {dest(name): False if how.get("action") == "store_true" else None
                            for name, how in _OPTIONS.items()}
    args["files"] = []
    files_ended = False
    k = 0
    while k < len(argv):
        given = argv[k]
        k += 1
        if given == "-" or not given.startswith("-"):
            if files_ended:
                return None  # argparse takes one run of files, and refuses a second
            args["files"].append(given)
            continue
        how = _OPTIONS.get(given)
        if how is None:
            return None
        files_ended = bool(args["files"])
        key = dest(given)
        if how.get("action") == "store_true":
            args[key] = True
            continue
        count = how.get("nargs", 1)
        values = list(argv[k:k + count])
        k += count
        if len(values) < count or any(v.startswith("-") and v != "-" for v in values):
            return None
        if "choices" in how and values[0] not in how["choices"]:
            return None
        if how.get("action") == "append":
            args[key] = (args[key] or []) + values
        else:
            args[key] = values if "nargs" in how else values[0]
    return args


def _pattern(text: str) -> tuple[re.Pattern[str], int]:
    """The pattern and the group that holds the word: the one named word, or
    the only one; with more and none named, which one is meant cannot be
    told, and the pattern is refused."""
    import re

    try:
        pattern = re.compile(text, re.MULTILINE)
    except re.error as e:
        _refuse(f"bad --find pattern {text!r}: {e}")
    if pattern.groups == 0:
        _refuse(f"--find {text!r} has no group: put the word in one, as in 'ctl=(0x[0-9a-f]+)'")
    if pattern.groups > 1 and "word" not in pattern.groupindex:
        _refuse(f"--find {text!r} has {pattern.groups} groups and none named word: name the word's "
                     "group (?P<word>...), or make the others (?:...)")
    return pattern, pattern.groupindex.get("word", 1)


def _rows(args: _Args) -> _TraceRows:
    """The rows of the fields --fields names, each looked up by the module."""
    names = [] if args.fields is None else [n.strip() for n in args.fields.split(",")]
    try:
        rows = _TraceRows(args.json, names, args.changed_only, args.raw is not None)
    except TypeError as e:
        _refuse(f"--fields: {e} (it has {', '.join(f.name for f in FIELDS)})")
    if args.where is not None:
        try:
            rows.where(args.where)
        except ValueError as e:
            _refuse(f"--where {args.where!r}: {e}")
    return rows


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


def _chunks(f: BinaryIO, name: str, live: bool = False) -> Iterator[bytes]:
    """The file in chunks that end where a line ends (the last where the file
    does), without a UTF-8 byte-order mark at its start; refused as UTF-16 or
    UTF-32 where its mark says it is, and as binary where its first bytes
    hold a NUL. Each chunk is given as soon as it is read, so where the
    reading fails (a gzip stream cut short) the whole lines before the
    failure have had their rows, and the line it cut is not read."""
    read = _reader(f, live)
    data = read(BINARY_WINDOW)
    for mark, encoding, exact in _WIDE_MARKS:
        if data.startswith(mark):
            raise Failed(f"{name}: a {encoding} file (by its byte-order mark), not read: "
                         f"iconv -f {exact} -t UTF-8 makes it one that can be")
    data = data.removeprefix(_UTF8_MARK)
    rest = b""
    seen = 0  # of the first BINARY_WINDOW bytes, those looked at for a NUL
    while data:
        if seen < BINARY_WINDOW:
            if b"\0" in data[:BINARY_WINDOW - seen]:
                raise Failed(f"{name}: binary file, not read")
            seen += len(data)
        data = rest + data
        cut = data.rfind(b"\n") + 1
        if cut:
            yield data[:cut]
        rest = data[cut:]
        data = read(CHUNK)
    if rest:
        yield rest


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


# A pattern of the commonest form, a literal and the word's group of one or
# more of a set of characters ('0xfe803e00 0x([0-9a-f]+)'), whose matches
# the row maker finds itself, as re would find them, and far faster.
_SIMPLE = (r"(?P<literal>(?:[^.^$*+?{}\[\]\\|()\r\n]|\\[^A-Za-z0-9\r\n])+)"
           r"\((?:\?P<word>)?\[(?P<set>[^\]\\^\r\n][^\]\\\r\n]*)\]\+\)")


def _simple(pattern: re.Pattern[str]) -> Optional[tuple[bytes, bytes]]:
    """The literal and the set of a pattern of that form, the set as 256
    bytes, one a byte, non-zero for each of the set's; None for any other
    pattern, or one with a character outside ASCII or a flag."""
    import re

    m = re.fullmatch(_SIMPLE, pattern.pattern)
    if m is None or not pattern.pattern.isascii() or pattern.flags & ~(re.UNICODE | re.MULTILINE):
        return None
    literal = re.sub(r"\\(.)", r"\1", m.group("literal")).encode("ascii")
    chars, members = m.group("set"), bytearray(256)
    k = 0
    while k < len(chars):
        if k + 2 < len(chars) and chars[k + 1] == "-":
            low, high = ord(chars[k]), ord(chars[k + 2])
            if low > high:
                return None
            members[low:high + 1] = b"\1" * (high - low + 1)
            k += 3
        else:
            members[ord(chars[k])] = 1
            k += 1
    if members[ord("\n")] or members[ord("\r")]:
        return None
    return literal, bytes(members)


class _Found:
    """Every match of the patterns in a chunk, with the line it is on, in the
    order the matches stand; and how many matches' word group took no part.
    Where a pattern has a group named time, the last chunk's times are
    its matches' (None for another pattern's)."""

    def __init__(self, patterns: list[tuple[re.Pattern[str], int]], fast: bool = True) -> None:
        import re

        self.patterns = [(p, group, re.search(_LINE_BOUND, p.pattern) is not None) for p, group in patterns]
        self.timed = any("time" in p.groupindex for p, _ in patterns)
        self.simple = _simple(patterns[0][0]) if fast and len(patterns) == 1 else None
        self.times: list[Optional[str]] = []
        self.no_part = 0

    def feed(self, rows: _TraceRows, chunk: bytes, first: int,
             timed: Optional[Callable[[list[int], list[Optional[str]]], None]] = None) -> int:
        """The rows of the words found in a chunk whose first line is
        first, each line's time given to timed first where the patterns
        have a time group; the number of its lines. (A pattern the row maker
        matches itself has one group, and so no time.)"""
        if self.simple is not None:
            return rows.found_after(chunk, first, *self.simple)
        texts, lines, count = self.scan(chunk, first)
        if timed is not None and self.timed:
            timed(lines, self.times)
        rows.found(texts, lines)
        return count

    def scan(self, chunk: bytes, first: int) -> tuple[list[bytes], list[int], int]:
        text = chunk.decode("utf-8", "surrogateescape").replace("\r\n", "\n")
        each = []
        for pattern, group, by_line in self.patterns:
            found = _Matches(group, pattern.groupindex.get("time"))
            (self._by_line if by_line else self._whole)(pattern, text, first, found)
            self.no_part += len(found.no_part)
            each.append(found)
        count = text.count("\n") + (0 if text.endswith("\n") or not text else 1)
        if len(each) == 1:
            self.times = each[0].times if each[0].time is not None else []
            return each[0].texts, each[0].lines, count
        order = sorted((start, k, i) for k, found in enumerate(each) for i, start in enumerate(found.starts))
        if self.timed:
            self.times = [each[k].times[i] if each[k].time is not None else None for _, k, i in order]
        return [each[k].texts[i] for _, k, i in order], [each[k].lines[i] for _, k, i in order], count

    @staticmethod
    def _whole(pattern: re.Pattern[str], text: str, first: int, found: _Matches) -> None:
        line, at, pos = first, 0, 0
        while pos <= len(text):
            for match in pattern.finditer(text, pos):
                start = match.start()
                line += text.count("\n", at, start)
                at = start
                if "\n" not in match.group(0):
                    found.take(match, line, 0)
                    continue
                # A match across lines: grep matches each line alone, so
                # this line's matches are taken anew from it alone.
                found.drop(line)
                begin = text.rfind("\n", 0, start) + 1
                end = text.find("\n", start)
                for alone in pattern.finditer(text, begin, end):
                    found.take(alone, line, 0)
                pos = at = end + 1
                line += 1
                break
            else:
                return

    @staticmethod
    def _by_line(pattern: re.Pattern[str], text: str, first: int, found: _Matches) -> None:
        begin, line = 0, first
        while begin < len(text):
            end = text.find("\n", begin)
            end = len(text) if end < 0 else end
            for match in pattern.finditer(text[begin:end]):
                found.take(match, line, begin)
            begin, line = end + 1, line + 1


class _Matches:
    """One pattern's matches in a chunk: each word's text, line and place,
    and the lines of the matches whose word group took no part."""

    def __init__(self, group: int, time: Optional[int]) -> None:
        self.group = group
        self.time = time
        self.times: list[Optional[str]] = []
        self.texts: list[bytes] = []
        self.lines: list[int] = []
        self.starts: list[int] = []
        self.no_part: list[int] = []

    def take(self, match: re.Match[str], line: int, offset: int) -> None:
        word = match.group(self.group)
        if word is None:  # a group that took no part names no word
            self.no_part.append(line)
            return
        self.texts.append(word.encode("utf-8", "surrogateescape"))
        self.lines.append(line)
        self.starts.append(offset + match.start())
        if self.time is not None:
            self.times.append(match.group(self.time))

    def drop(self, line: int) -> None:
        """Forgets what was found on the line, to find it anew."""
        while self.lines and self.lines[-1] == line:
            self.lines.pop()
            self.texts.pop()
            self.starts.pop()
            if self.time is not None:
                self.times.pop()
        while self.no_part and self.no_part[-1] == line:
            self.no_part.pop()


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


def _write(out: _Out, data: "bytes | memoryview") -> None:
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


def _read(path: str, label: str, rows: _TraceRows, args: _Args,
          found: Optional[_Found], out: _Out) -> None:
    f, name, mine = _opened(path)
    gzip = sys.modules.get("gzip")
    live = (gzip is not None and isinstance(f, gzip.GzipFile)) or _is_live(f)
    rows.start(label, _json_string(name))
    timed = getattr(out, "timed", None)  # an output that takes each line's time (--vcd)
    line = offset = 0
    try:
        if args.raw:
            for chunk in _words(f, live):
                rows.packed(chunk, offset, args.raw == "be")
                offset += len(chunk)
                _write(out, rows.take())
        else:
            for chunk in _chunks(f, name, live):
                if found is not None:
                    line += found.feed(rows, chunk, line + 1, timed)
                else:
                    line += rows.lines(chunk, line + 1)
                _write(out, rows.take())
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


def _json_string(text: str) -> str:
    """text as a JSON string, as json.dumps writes it: a name of printable
    ASCII without a quote or a backslash, the commonest, without json."""
    if text.isascii() and text.isprintable() and '"' not in text and "\\" not in text:
        return f'"{text}"'
    import json

    return json.dumps(text)


def main(argv: Optional[Sequence[str]] = None) -> int:
    argv = sys.argv[1:] if argv is None else argv
    plain = _plain_args(argv)
    if plain is not None:
        import types

        args: _Args = types.SimpleNamespace(**plain)
    else:
        args = _parser().parse_args(argv)
    if args.raw and args.find:
        _refuse("--raw reads packed words: it takes no --find")
    found = _Found([_pattern(text) for text in args.find]) if args.find is not None else None
    if args.diff is not None and (args.files or args.changed_only):
        _refuse("--diff compares its two logs: it takes no other file and no --changed-only")
    if args.gtkwave_filter is not None:
        return _gtkwave_filter(args.gtkwave_filter)
    dump = args.pcap if args.pcap is not None else args.vcd
    if dump is not None:
        if args.diff is not None or (args.pcap is not None and args.vcd is not None):
            _refuse("--pcap and --vcd each write the words of the logs: one of them, and no --diff")
        args.json = True  # the packets and the changes are made of the rows' JSON
        if args.vcd is not None:
            args.fields = None  # every field is a signal
    rows = _rows(args)
    if dump is not None:
        return _write_dump(args, rows, found, _Pcap if args.pcap is not None else _Vcd, dump)
    if sys.stdout is None:
        print(f"{PROG}: standard output: {os.strerror(errno.EBADF)}", file=sys.stderr)
        return 1
    out = _Headed(sys.stdout.buffer, rows)
    if args.diff is not None:
        try:
            return _diff(args, found, rows, out)
        except _OutputFailed as e:
            print(f"{PROG}: standard output: {e}", file=sys.stderr)
            _quiet_stdout()
            return 2
    paths = args.files or ["-"]
    status = 0
    if len(paths) > 1:
        rows.label_room(max(len(p) for p in paths) + 1)
    try:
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
    return _finish(rows, found, args, status)


def _finish(rows: _TraceRows, found: Optional[_Found], args: _Args, status: int) -> int:
    """What the reading passed over, a line each, and the status: 1 where
    no word was found in the inputs read (as grep), or none for which --where
    holds."""
    for line in _said(rows, found, args):
        print(f"{PROG}: {line}", file=sys.stderr)
    if rows.words == 0 and status == 0:
        print(f"{PROG}: no word found", file=sys.stderr)
        status = 1
    elif args.where is not None and rows.rows == 0 and status == 0:
        print(f"{PROG}: no word for which {args.where!r} holds", file=sys.stderr)
        status = 1
    return status


def _write_dump(args: _Args, rows: _TraceRows, found: Optional[_Found],
                kind: "type[_Dump]", path: str) -> int:
    """The words of the logs as packets (--pcap) or changes (--vcd) in path
    (- for standard output): one line on standard error and status 1 where
    it cannot be written, and no file left."""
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
    return _finish(rows, found, args, status)


class _Words:
    """What --diff keeps of a log: each word and its line (or offset), taken
    from the row maker's JSON rows as they are made, in arrays of 4 and 8
    bytes an entry."""

    # Each row's place and word: the members after "file" at a row's start.
    ROW = rb'(?m)^\{"file": "(?:[^"\\]|\\.)*", "(?:line|offset)": (\d+), "word": (\d+)'

    def __init__(self) -> None:
        from array import array  # only here: every other run starts without it

        self.places = array("Q")
        self.words = array("I")

    def write(self, rows: "bytes | memoryview") -> None:
        import re

        for m in re.finditer(self.ROW, bytes(rows)):
            self.places.append(int(m.group(1)))
            self.words.append(int(m.group(2)))

    def flush(self) -> None:
        pass


def _words_read(path: str, args: _Args, found: Optional[_Found]) -> _Words:
    """Each word of a log with its line (or offset), read as the table reads it."""
    kept = _Words()
    # Rows of one field, the shortest the row maker makes: only their
    # places and words are kept.
    rows = _TraceRows(True, [FIELDS[0].name], False, args.raw is not None)
    if args.where is not None:
        rows.where(args.where)  # each log narrowed before the two are compared
    _read(path, "", rows, args, found, kept)
    return kept


def _diff(args: _Args, found: Optional[_Found],
          rows: _TraceRows, out: _Out) -> int:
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

    from ._ctlword import _common_runs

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


def _counted(n: int, one: str, many: str) -> str:
    return f"{n} {one if n == 1 else many}"


def _said(rows: _TraceRows, found: Optional[_Found], args: _Args) -> list[str]:
    """What the reading passed over, a line each: the texts that are no
    word, the matches without a word, and lines read only in part."""
    out = []
    if rows.skipped:
        if found is None:
            out.append(f"{_counted(rows.skipped, 'line', 'lines')} not starting with a hexadecimal number, "
                       "skipped; --find reads a word inside a line")
        else:
            out.append(f"{_counted(rows.skipped, 'found text', 'found texts')} not starting with a hexadecimal "
                       "number, skipped")
    if rows.wider:
        what = _counted(rows.wider, "line", "lines") if found is None else _counted(
            rows.wider, "found text", "found texts")
        out.append(f"{what} held more than 32 bits, read as ffffffff as the tool reads them (marked wider)")
    if found is not None and found.no_part:
        out.append(f"{_counted(found.no_part, 'match', 'matches')} whose word group took no part, skipped")
    if found is None and not args.raw and rows.longer * 2 > rows.words:
        out.append(f"{rows.longer} of {_counted(rows.words, 'line', 'lines')} held more than the word, and the "
                   "rest of each was not read; --find reads a word inside a line")
    return out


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
        import signal

        return 128 + signal.SIGINT


if __name__ == "__main__":
    sys.exit(run())
