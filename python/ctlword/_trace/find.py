# SPDX-License-Identifier: MIT
"""The --find patterns: each compiled, the group that holds the word told,
and every match on a line found in order, as grep -o finds them, by the
row maker itself where the pattern is of the commonest form."""

from __future__ import annotations

from .. import TYPE_CHECKING
from .usage import _refuse

if TYPE_CHECKING:
    import re
    from typing import Any, Callable, NoReturn, Optional

    from .._ctlword import _TraceRows

# Patterns whose meaning depends on where the text they are matched in
# starts and ends: matched one line at a time, never across a chunk.
# (Each pattern of this file is compiled where it is used, and re keeps it:
# a run that needs none starts without compiling it.)
_LINE_BOUND = r"\\[AZz]|\(\?<[=!]"


def _pattern(text: str, refuse: Callable[[str], NoReturn] = _refuse,
             name: str = "--find") -> tuple[re.Pattern[str], int]:
    """The pattern and the group that holds the word: the one named word, or
    the only one; with more and none named, which one is meant cannot be
    told, and the pattern is refused (by refuse, which does not return)."""
    import re

    try:
        pattern = re.compile(text, re.MULTILINE)
    except re.error as e:
        refuse(f"bad {name} pattern {text!r}: {e}")
    if pattern.groups == 0:
        refuse(f"{name} {text!r} has no group: put the word in one, as in 'ctl=(0x[0-9a-f]+)'")
    if pattern.groups > 1 and "word" not in pattern.groupindex:
        refuse(f"{name} {text!r} has {pattern.groups} groups and none named word: name the word's "
               "group (?P<word>...), or make the others (?:...)")
    return pattern, pattern.groupindex.get("word", 1)


def _parsed(pattern: re.Pattern[str]) -> Optional[tuple[list[tuple[Any, Any]], Any]]:
    """re's own parse of the pattern, its global flags applied, and the
    names of its parts; None where it cannot be had, or where the pattern
    folds case (whose literals are not the bytes they say)."""
    import re

    try:
        from re import _constants as op, _parser as parser  # type: ignore[attr-defined]
    except ImportError:  # Python before 3.11
        import sre_constants as op
        import sre_parse as parser
    try:
        tree = parser.parse(pattern.pattern, pattern.flags)
    except Exception:
        return None
    if tree.state.flags & re.IGNORECASE:
        return None
    return list(tree), op


def _plain(kind: Any, value: Any, op: Any) -> bool:
    """Whether a part of a parse is one plain ASCII character of a line."""
    return kind is op.LITERAL and value < 0x80 and chr(value) not in "\r\n"


# A pattern of the commonest form, a literal and the word's group of one or
# more of a set of characters ('0xfe803e00 0x([0-9a-f]+)'), whose matches
# the row maker finds itself, as re would find them, and far faster. The
# literal may stand in groups of its own ('1 (0xfe803e00) 0x(?P<word>...)'),
# which change nothing of what is matched.
def _simple(pattern: re.Pattern[str]) -> Optional[tuple[bytes, bytes]]:
    """The literal and the set of a pattern of that form, the set as 256
    bytes, one a byte, non-zero for each of the set's; None for any other
    pattern: one with a flag, a group named time, a character outside
    ASCII, or a set with a class, a negation or a line's end."""
    import re

    parsed = _parsed(pattern) if pattern.pattern.isascii() else None
    if parsed is None or pattern.flags & ~(re.UNICODE | re.MULTILINE) or "time" in pattern.groupindex:
        return None
    items, op = parsed
    word = pattern.groupindex.get("word", 1)
    literal = bytearray()

    def flat(parts: list[tuple[Any, Any]]) -> bool:
        for kind, value in parts:
            if _plain(kind, value, op):
                literal.append(value)
            elif not (kind is op.SUBPATTERN and value[0] != word and not value[1] and not value[2]
                      and flat(value[-1])):
                return False
        return True

    if not items or not flat(items[:-1]) or not literal:
        return None
    kind, value = items[-1]
    if kind is not op.SUBPATTERN or value[0] != word or value[1] or value[2] or len(value[-1]) != 1:
        return None
    kind, value = value[-1][0]
    if kind is not op.MAX_REPEAT or value[:2] != (1, op.MAXREPEAT) or len(value[2]) != 1 or value[2][0][0] is not op.IN:
        return None
    members = bytearray(256)
    for kind, value in value[2][0][1]:
        if _plain(kind, value, op):
            members[value] = 1
        elif kind is op.RANGE and value[1] < 0x80:
            members[value[0]:value[1] + 1] = b"\1" * (value[1] - value[0] + 1)
        else:
            return None
    if members[ord("\n")] or members[ord("\r")]:
        return None
    return bytes(literal), bytes(members)


# What PCRE2 reads otherwise than Python's re, or not at all: lookarounds,
# backreferences and conditionals, {,n}, a brace before a space, \v (a
# character to re, a class to PCRE2), \B (which re never matches in an
# empty line), \0 and \u escapes, POSIX and nested classes, and the
# verbose, ASCII, locale and Unicode flags. A pattern with
# any of them, or with a character outside ASCII, is matched by re.
_RE_ONLY = (r"\(\?[=!]|\(\?<[=!]|\(\?P=|\(\?\(|\\[0-9]|\\g|\{,|\{\s|\\[vuUNB]|\[:|\[\[|"
            r"\(\?[a-zA-Z-]*[xaLu]")


def _engine(pattern: re.Pattern[str], group: int, by_line: bool) -> object:
    """PCRE2's compiled pattern where it reads the pattern as re does; None
    where it would not, or where the module is built without it."""
    import re

    from .. import _ctlword

    compiled = getattr(_ctlword, "_Pattern", None)
    if compiled is None or not pattern.pattern.isascii() or re.search(_RE_ONLY, pattern.pattern):
        return None
    if pattern.flags & ~(re.UNICODE | re.MULTILINE | re.IGNORECASE | re.DOTALL):
        return None
    try:
        return compiled(pattern.pattern, group, pattern.groupindex.get("time"), by_line, _required(pattern))
    except ValueError:
        return None  # what PCRE2 cannot compile, re matches


def _required(pattern: re.Pattern[str]) -> bytes:
    """The longest run of plain ASCII characters that every match of the
    pattern holds, by re's own parse of it: a line without it holds no
    match. Runs go on through groups, and one inside a repeat of at least
    once counts; an option, an alternative, a class or an assertion ends
    a run. b"" where none is told for certain (a case-insensitive pattern,
    or a parse this does not know)."""
    import re

    parsed = _parsed(pattern)
    if parsed is None:
        return b""
    items, op = parsed
    repeats = {getattr(op, name) for name in ("MAX_REPEAT", "MIN_REPEAT", "POSSESSIVE_REPEAT") if hasattr(op, name)}
    atomic = getattr(op, "ATOMIC_GROUP", None)
    runs: list[bytes] = []
    run = bytearray()

    def end_run() -> None:
        runs.append(bytes(run))
        run.clear()

    def walk(parts: list[tuple[Any, Any]]) -> None:
        for kind, value in parts:
            if _plain(kind, value, op):
                run.append(value)
            elif kind is op.SUBPATTERN and not value[1] & re.IGNORECASE:
                walk(value[-1])
            elif atomic is not None and kind is atomic:
                walk(value)
            else:
                end_run()
                if kind in repeats and value[0] >= 1:
                    walk(value[2])
                    end_run()

    walk(items)
    end_run()
    return max(runs, key=len)


class _Found:
    """Every match of the patterns in a chunk, with the line it is on, in the
    order the matches stand; and how many matches' word group took no part.
    Where a pattern has a group named time, the last chunk's times are
    its matches' (None for another pattern's)."""

    def __init__(self, patterns: list[tuple[re.Pattern[str], int]], fast: bool = True, pcre: bool = True,
                 refuse: Callable[[str], NoReturn] = _refuse, name: str = "--find") -> None:
        import re

        self.refuse, self.name = refuse, name

        self.patterns = [(p, group, re.search(_LINE_BOUND, p.pattern) is not None) for p, group in patterns]
        # Each pattern's PCRE2 form, where every one has one: those chunks
        # whose text is ASCII are matched by PCRE2, the others by re.
        engines = [_engine(p, group, by_line) for p, group, by_line in self.patterns] if pcre else []
        self.engines = engines if engines and all(e is not None for e in engines) else None
        self.timed = any("time" in p.groupindex for p, _ in patterns)
        self.simple = _simple(patterns[0][0]) if fast and len(patterns) == 1 else None
        self.times: list[Optional[str]] = []
        self.places: list[int] = []
        self.no_part = 0

    def feed(self, rows: _TraceRows, chunk: bytes, first: int,
             timed: Optional[Callable[[list[int], list[Optional[str]]], None]] = None, at: int = 0) -> int:
        """The rows of the words found in a chunk whose first line is
        first and whose first byte is byte at of the log, each line's time
        given to timed first where the patterns have a time group; the
        number of its lines. (A pattern the row maker matches itself has one
        group, and so no time.)"""
        if self.simple is not None:
            return rows.found_after(chunk, first, *self.simple, at)
        # One pattern PCRE2 matches, and no time wanted: its rows made at
        # once, where the chunk is one PCRE2 reads as re does.
        if self.engines is not None and len(self.engines) == 1 and (timed is None or not self.timed):
            try:
                done = self.engines[0].feed(rows, chunk, first, at)  # type: ignore[attr-defined]
            except ValueError as e:  # a pattern that backtracks without end
                self.refuse(f"{self.name} {self.patterns[0][0].pattern!r}: {e}")
            if done is not None:
                read: int = done[0]
                self.no_part += done[1]
                return read
        placed = rows.keeps_offsets
        texts, lines, count = self.scan(chunk, first, placed)
        if timed is not None and self.timed:
            timed(lines, self.times)
        rows.found(texts, lines, [at + place for place in self.places] if placed else [])
        return count

    def scan(self, chunk: bytes, first: int, placed: bool = False) -> tuple[list[bytes], list[int], int]:
        """The texts the patterns find in a chunk whose first line is
        first, with their lines, in the order they stand, and the number of
        the chunk's lines; where placed, each text's byte offset in the
        chunk is left in places."""
        data = chunk.replace(b"\r\n", b"\n")
        each = self._by_pcre(data, first) if self.engines is not None else None
        if each is None:
            each = []
            text = data.decode("utf-8", "surrogateescape")
            for pattern, group, by_line in self.patterns:
                found = _Matches(group, pattern.groupindex.get("time"))
                (self._by_line if by_line else self._whole)(pattern, text, first, found)
                self.no_part += len(found.no_part)
                if placed and not data.isascii():
                    found.places = _bytes_at(text, found.places)
                each.append(found)
        count = data.count(b"\n") + (0 if data.endswith(b"\n") or not data else 1)
        if len(each) == 1:
            self.times = each[0].times if each[0].time is not None else []
            self.places = _unfolded(chunk, each[0].places) if placed else []
            return each[0].texts, each[0].lines, count
        order = sorted((start, k, i) for k, found in enumerate(each) for i, start in enumerate(found.starts))
        if self.timed:
            self.times = [each[k].times[i] if each[k].time is not None else None for _, k, i in order]
        self.places = _unfolded(chunk, [each[k].places[i] for _, k, i in order]) if placed else []
        return [each[k].texts[i] for _, k, i in order], [each[k].lines[i] for _, k, i in order], count

    def _by_pcre(self, data: bytes, first: int) -> Optional[list[_Matches]]:
        """Each pattern's matches by PCRE2; None for a chunk it reads
        otherwise than re (which each engine tells alike), for re to match."""
        assert self.engines is not None
        each = []
        for (pattern, group, _), engine in zip(self.patterns, self.engines):
            found = _Matches(group, pattern.groupindex.get("time"))
            try:
                scanned = engine.scan(data, first)  # type: ignore[attr-defined]
            except ValueError as e:  # a pattern that backtracks without end
                self.refuse(f"{self.name} {pattern.pattern!r}: {e}")
            if scanned is None:
                return None
            found.texts, found.lines, found.starts, times, found.no_part, found.places = scanned
            if times is not None:
                found.times = times
            each.append(found)
        self.no_part += sum(len(found.no_part) for found in each)
        return each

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
        self.places: list[int] = []  # each word's place in the text
        self.no_part: list[int] = []

    def take(self, match: re.Match[str], line: int, offset: int) -> None:
        word = match.group(self.group)
        if word is None:  # a group that took no part names no word
            self.no_part.append(line)
            return
        self.texts.append(word.encode("utf-8", "surrogateescape"))
        self.lines.append(line)
        self.starts.append(offset + match.start())
        self.places.append(offset + match.start(self.group))
        if self.time is not None:
            self.times.append(match.group(self.time))

    def drop(self, line: int) -> None:
        """Forgets what was found on the line, to find it anew."""
        while self.lines and self.lines[-1] == line:
            self.lines.pop()
            self.texts.pop()
            self.starts.pop()
            self.places.pop()
            if self.time is not None:
                self.times.pop()
        while self.no_part and self.no_part[-1] == line:
            self.no_part.pop()


def _bytes_at(text: str, places: list[int]) -> list[int]:
    """Places in a chunk's text, as re gives them, as places in its bytes:
    the text is the bytes decoded as UTF-8 with surrogateescape."""
    out = [0] * len(places)
    at = length = 0
    for k in sorted(range(len(places)), key=places.__getitem__):
        length += len(text[at:places[k]].encode("utf-8", "surrogateescape"))
        at = places[k]
        out[k] = length
    return out


def _unfolded(chunk: bytes, places: list[int]) -> list[int]:
    """Places in a chunk whose \\r\\n were made \\n as places in the chunk:
    one more for each \\r dropped before, as the row maker tells them."""
    if b"\r\n" not in chunk:
        return places
    from .._ctlword import _unfolded as unfolded

    return unfolded(chunk, places)
