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

# argparse is imported where the command line is read, and what reads a
# log, a pattern or a dump where it is used (the rooms of ._trace).
import errno
import os
import sys

from . import FIELDS, TYPE_CHECKING
from ._ctlword import _TraceRows
from ._trace.find import _Found, _pattern
from ._trace.inputs import Failed, _read
from ._trace.output import _counted, _Headed, _OutputFailed, _quiet_stdout, _ReaderGone
from ._trace.usage import PROG, _refuse

if TYPE_CHECKING:
    import argparse
    from typing import Any, NoReturn, Optional, Sequence

    from ._trace import Args


# The options, as argparse takes them.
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


def _rows(args: Args) -> _TraceRows:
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


def main(argv: Optional[Sequence[str]] = None) -> int:
    args = _parser().parse_args(sys.argv[1:] if argv is None else argv)
    if args.raw and args.find:
        _refuse("--raw reads packed words: it takes no --find")
    found = _Found([_pattern(text) for text in args.find]) if args.find is not None else None
    if args.diff is not None and (args.files or args.changed_only):
        _refuse("--diff compares its two logs: it takes no other file and no --changed-only")
    if args.gtkwave_filter is not None:
        from ._trace.gtkwave import _gtkwave_filter

        return _gtkwave_filter(args.gtkwave_filter)
    dump = args.pcap if args.pcap is not None else args.vcd
    if dump is not None:
        if args.diff is not None or (args.pcap is not None and args.vcd is not None):
            _refuse("--pcap and --vcd each write the words of the logs: one of them, and no --diff")
        args.json = True  # no table: the row maker keeps the words the dump is made of
        if args.vcd is not None:
            args.fields = None  # every field is a signal
    rows = _rows(args)
    if dump is not None:
        from ._trace.dumps import _Pcap, _Vcd, _write_dump

        status = _write_dump(args, rows, found, _Pcap if args.pcap is not None else _Vcd, dump)
        return status if status else _finish(rows, found, args, status)
    if sys.stdout is None:
        print(f"{PROG}: standard output: {os.strerror(errno.EBADF)}", file=sys.stderr)
        return 1
    out = _Headed(sys.stdout.buffer, rows)
    if args.diff is not None:
        from ._trace.diff import _diff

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
                out.finish()  # the rows before it first, as they were read
                print(f"{PROG}: {e}", file=sys.stderr)
                status = 1
            except SystemExit:  # a pattern refused where it ran on: the rows before it kept
                out.finish()
                raise
        out.finish()
    except _OutputFailed as e:
        print(f"{PROG}: standard output: {e}", file=sys.stderr)
        _quiet_stdout()
        return 1
    return _finish(rows, found, args, status)


def _finish(rows: _TraceRows, found: Optional[_Found], args: Args, status: int) -> int:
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


def _said(rows: _TraceRows, found: Optional[_Found], args: Args) -> list[str]:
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
