# SPDX-License-Identifier: MIT
"""python3 -m ctlword.lsp: a Language Server Protocol server, over standard
input and output, that decodes drawing-control words where a driver's
source writes them.

- A word is a literal where the user says so: on the lines a --find pattern
  matches, as the trace table reads them (the group named word, or the only
  group; the group's text a C integer literal), the patterns given as
  "find" in the client's initializationOptions or in a .ctlword file (JSON,
  the same keys) found from the document's folder upward; without
  patterns, each integer literal on a line that names one of the C
  header's macros (CTLWORD_...) or a control_word, but for the values a
  CTLWORD_..._PUT takes, those compared with a CTLWORD_..._GET, and the
  lines that #define. An expression of the C header's PUT macros joined by
  | is always a word.
- Hover on a word shows its report and its fields, with their values'
  names; on an expression, the word it makes. A value too wide for its
  field, an unknown name or a term that is not the header's is said, and
  the word never guessed.
- Diagnostics: a warning where the tool warns, with its text; information
  on a reserved value or a set reserved bit; a warning on a literal wider
  than 32 bits.
- Code actions, in C and C++: "write as named fields" rewrites a word
  literal as the PUT expression of its fields that are not 0, and "write as
  a number" an expression as its word; with "anyLiteral": true, the first
  is offered on any integer literal.

Positions are counted in UTF-16 code units, as the protocol says.
Standard output carries protocol messages alone: anything else written
there goes to standard error.
"""

from __future__ import annotations

import array
import bisect
import functools
import json
import os
import re
import sys
from typing import Any, BinaryIO, Callable, Iterator, Optional
from urllib.parse import unquote, urlparse

from json.encoder import encode_basestring  # type: ignore[attr-defined]

from . import FIELDS, RESERVED_MASK, Word, _ctlword, decode, report
from ._contracts import MACRO_PREFIX

NAME = "ctlword"
CONFIG = ".ctlword"

# A C or C++ integer literal: hexadecimal, binary, octal or decimal, with
# C++14's digit separators and any suffix of u and l.
LITERAL = re.compile(r"(?<![\w.])(0[xX][0-9a-fA-F](?:'?[0-9a-fA-F])*|0[bB][01](?:'?[01])*|[0-9](?:'?[0-9])*)"
                     r"([uU](?:ll|LL|l|L)?|(?:ll|LL|l|L)[uU]?)?(?![\w.'])")
_ARG = r"(?:[A-Za-z_]\w*|[0-9][\w']*)"
# (It starts with its literal, which re looks for fast; the name is whole
# where no letter, digit or _ stands before it.)
# The header's names, each CTLWORD_FIELD_WHAT: P stands for its prefix.
P = re.escape(MACRO_PREFIX)
PUT = re.compile(P + r"([A-Z][A-Z0-9_]*?)_PUT\s*\(\s*(" + _ARG + r")\s*\)")
# An expression is the header's PUT calls and literals joined by |, at
# least one a call: found from each call, its terms taken one at a time
# after it and before it.
_TERM = r"(?:" + P + r"[A-Z][A-Z0-9_]*?_PUT\s*\(\s*" + _ARG + r"\s*\)|" + LITERAL.pattern + ")"
NEXT_TERM = re.compile(r"\s*\|\s*" + _TERM)
TERM_BEFORE = re.compile(r"(?:" + _TERM + r")\s*\|\s*\Z")
# How far before an expression a term of it is looked for.
TERM_ROOM = 256
# What makes a line's literals words, with no pattern given.
NAMES_WORD = re.compile(r"\b" + P + r"[A-Z0-9_]+|\bcontrol_word\b")
# What a line names, looked for as text first.
NAMES = (MACRO_PREFIX, "control_word")
DEFINE = re.compile(r"^\s*#\s*define\b")
GET_COMPARED = re.compile(P + r"\w+_GET\s*\([^()]*\)\s*(?:[=!<>]=|[<>])\s*$|^\s*(?:[=!<>]=|[<>])\s*" + P
                          + r"\w+_GET\b")

# The same patterns matched by PCRE2, where the module has it: the finder
# of a document's words when no pattern says which, and of its
# expressions always. It reads a text whose characters past ASCII are told
# by what re takes them for (Document.classed), and \Z is re's end.
SOURCE: Any = getattr(_ctlword, "_Source", None)
if SOURCE is not None:
    SOURCE = SOURCE({"put": PUT.pattern, "next_term": NEXT_TERM.pattern,
                     "term_before": TERM_BEFORE.pattern.replace(r"\Z", r"\z"),
                     "names_word": NAMES_WORD.pattern, "define": DEFINE.pattern,
                     "get_compared": GET_COMPARED.pattern, "literal": LITERAL.pattern},
                    list(NAMES), TERM_ROOM)


def covering(spans: list[tuple[int, int]]) -> list[tuple[int, int]]:
    """The spans (start, end) as the places they cover, in order: one span
    for each run of spans that overlap (a value a call takes lies in its
    expression)."""
    out: list[tuple[int, int]] = []
    for start, end in sorted(spans):
        if out and start <= out[-1][1]:
            out[-1] = (out[-1][0], max(out[-1][1], end))
        else:
            out.append((start, end))
    return out


def in_covered(covered: list[int], at: int) -> bool:
    """Whether a place is in one of covering's spans, given flat: after
    the start of one and before its end."""
    return bisect.bisect_right(covered, at) % 2 == 1

BY_NAME = {f.name: f for f in FIELDS}


def macro(field_name: str, what: str) -> str:
    """A name of the C header's: CTLWORD_FIELD_WHAT (PUT, or a value's name)."""
    return f"{MACRO_PREFIX}{field_name.upper()}_{what.upper()}"


# Each named value by the header's constant, and each field's values' names.
CONSTANTS = {macro(f.name, name): (f, value) for f in FIELDS for name, value in f.names.items()}
VALUE_NAMES = {f.name: {value: name for name, value in f.names.items()} for f in FIELDS}


def literal_value(text: str) -> Optional[int]:
    """A C integer literal's value, or None where the text is none."""
    if text.isascii() and text.isalnum() and text[1:2] not in ("o", "O"):
        # Most literals are a plain hexadecimal, binary or decimal number,
        # as int reads them (but a C octal, or one with a suffix).
        try:
            return int(text, 0)
        except ValueError:
            pass
    m = LITERAL.fullmatch(text.strip())
    if m is None:
        return None
    digits = m.group(1).replace("'", "").lower()
    if digits.startswith("0x"):
        return int(digits[2:], 16)
    if digits.startswith("0b"):
        return int(digits[2:], 2)
    if len(digits) > 1 and digits.startswith("0"):
        return int(digits, 8) if all(c in "01234567" for c in digits) else None
    return int(digits)


class Found:
    """A word in a document: where it is (offsets in the text), the word
    (None where it cannot be told), what is wrong with it, and whether it is
    a literal or an expression of the header's."""

    __slots__ = ("start", "end", "word", "problems", "expression", "text", "place", "said", "json")

    def __init__(self, start: int, end: int, text: str, word: Optional[int], problems: tuple[str, ...],
                 expression: bool) -> None:
        self.start, self.end, self.text = start, end, text
        self.word, self.problems, self.expression = word, problems, expression
        # Where it is as the protocol says it, (line, character) of its
        # start and of its end, once told: moved along with the lines.
        self.place: Optional[tuple[int, int, int, int]] = None
        # What its diagnostics say, each as the JSON after its range, and
        # its diagnostics' JSON, range and all, while the range holds.
        self.said: Optional[tuple[str, ...]] = None
        self.json: Optional[str] = None


@functools.lru_cache(maxsize=4096)
def read_expression(text: str) -> tuple[Optional[int], tuple[str, ...]]:
    """The word an expression of PUT calls and literals makes, and what in
    it cannot be read; None where anything cannot. (A driver writes the
    same expressions again and again.)"""
    word, problems = 0, []
    for term in re.split(r"\s*\|\s*", text.strip()):
        put = PUT.fullmatch(term)
        if put is None:
            value = literal_value(term)
            if value is None or value > 0xFFFFFFFF:
                problems.append(f"`{term}` is no 32-bit value")
            else:
                word |= value
            continue
        field = BY_NAME.get(put.group(1).lower())
        if field is None:
            problems.append(f"`{MACRO_PREFIX}{put.group(1)}_PUT` is no macro of the header: it has none for a field "
                            f"named {put.group(1).lower()}")
            continue
        arg = put.group(2)
        value = literal_value(arg)
        if value is None:
            named = CONSTANTS.get(arg)
            if named is None:
                problems.append(f"`{arg}` is no name of the header's")
                continue
            if named[0] is not field:
                problems.append(f"`{arg}` is a value of {named[0].name}, not of {field.name}")
                continue
            value = named[1]
        if value > field.max:
            problems.append(f"{arg} is too wide for {field.name} ({field.width} "
                            f"{'bit' if field.width == 1 else 'bits'}, at most {field.max})")
            continue
        word |= value << field.low
    return (None if problems else word), tuple(problems)


def fields_table(word: int) -> str:
    w = decode(word)
    rows = ["| field | bits | value | name | text |", "|---|---|---|---|---|"]
    for f in FIELDS:
        v = getattr(w, f.name)
        bits = str(f.low) if f.width == 1 else f"{f.low + f.width - 1}:{f.low}"
        text = f.texts[v].replace("|", "\\|")
        rows.append(f"| {f.name} | {bits} | {v} | {VALUE_NAMES[f.name].get(v, '')} | {text} |")
    return "\n".join(rows)


def reserved_notes(word: int) -> list[str]:
    return notes_of(decode(word))


def notes_of(w: Word) -> list[str]:
    notes = [f"{name} is {getattr(w, name)}, a reserved value" for name in w.reserved]
    bits = [str(b) for b in w.reserved_bits]
    if bits:
        notes.append(f"reserved {'bit' if len(bits) == 1 else 'bits'} {', '.join(bits)} set")
    return notes


# The words with anything to say: those the tool warns of, and those with a
# reserved value or bit.
SAYS = _ctlword.Where("warns or reserved")


def said_of(found: Found) -> tuple[str, ...]:
    """What the diagnostics of a word found say, each as the JSON of a
    diagnostic after its range."""
    if found.word is None:
        return (diagnostic_tail(2, "; ".join(found.problems)),)
    return word_said(found.word)


@functools.lru_cache(maxsize=4096)
def word_said(word: int) -> tuple[str, ...]:
    """A word's warnings and its reserved values and bits, as said_of says
    them: the same words come back in a driver, and on each change."""
    w = decode(word)
    out = [diagnostic_tail(2, warning) for warning in w.warnings]
    notes = notes_of(w)
    if notes:
        out.append(diagnostic_tail(3, f"0x{word:08x}: " + "; ".join(notes)))
    return tuple(out)


def diagnostic_tail(severity: int, message: str) -> str:
    # (encode_basestring: the JSON of a str as json.dumps writes it with
    # ensure_ascii=False, without its own call's cost.)
    return f', "severity": {severity}, "source": "{NAME}", "message": {encode_basestring(message)}}}'


def hover_text(found: Found) -> str:
    said = f"**ctlword** `{' '.join(found.text.split())}`"
    if found.word is None:
        return said + "\n\n" + "\n\n".join(found.problems) + "\n\nso the word cannot be told."
    out = [said + (f" makes the word 0x{found.word:08x}" if found.expression else f" is the word 0x{found.word:08x}")]
    out += found.problems
    out.append("```\n" + report(found.word) + "```")
    out.append(fields_table(found.word))
    return "\n\n".join(out)


def named_fields(word: int) -> str:
    """The word as the C header's PUT expression of its fields that are not
    0, its reserved bits that are set as a literal."""
    w = decode(word)
    terms = []
    for f in FIELDS:
        v = getattr(w, f.name)
        if v:
            name = VALUE_NAMES[f.name].get(v)
            terms.append(f"{macro(f.name, 'put')}({macro(f.name, name) if name else f'{v}u'})")
    if word & RESERVED_MASK:
        terms.append(f"0x{word & RESERVED_MASK:08x}u")
    return " | ".join(terms)


class Document:
    """A document's text and the words found in it."""

    def __init__(self, uri: str, language: str, text: str, config: "Config") -> None:
        self.uri, self.language, self.config = uri, language, config
        self.set(text)

    def set(self, text: str) -> None:
        self.text = text
        # The text as SOURCE reads it (none without it): an ASCII text itself.
        self.classed: Any = text if text.isascii() or SOURCE is None else _ctlword._classed(text)
        self.line_starts = [0, *_ctlword._feeds(text, 0)]
        self.found = self._find(0, len(text))
        self.starts = [f.start for f in self.found]
        # At least the length of the longest word found: a word that starts
        # further back than that before a place ends before it.
        self.span = max((f.end - f.start for f in self.found), default=0)

    def edit(self, start: int, end: int, new: str) -> None:
        """The text from start to end replaced by new, and the words read
        again only around it: from the line TERM_ROOM before it to the line
        TERM_ROOM after it, widened to every word that reaches in (what
        decides whether a word is one, or an expression's end, lies that
        near), the words elsewhere moved along."""
        lines_gone = self.text.count("\n", start, end)
        old = self.text
        spliced = _ctlword._spliced(old, start, end, new)
        self.text = old[:start] + new + old[end:] if spliced is None else spliced
        if SOURCE is not None and (not isinstance(self.classed, str) or not new.isascii()):
            classed = self.classed if isinstance(self.classed, bytes) else _ctlword._classed(old)
            self.classed = classed[:start] + _ctlword._classed(new) + classed[end:]
        else:
            self.classed = self.text
        shift = len(new) - (end - start)
        # The lines from the edit on: those it made, and the rest moved along.
        first = bisect.bisect_right(self.line_starts, start)
        past = bisect.bisect_right(self.line_starts, end)
        made = _ctlword._feeds(new, start)
        self.line_starts[first:] = made + _ctlword._shifted(self.line_starts, past, shift)
        moved = len(made) - lines_gone
        # The words in order of their starts: those after the edit (from
        # k_after on, starting past its end), and before it those that end
        # before it or reach into it; only those from span before a place
        # on can reach it, and each test of which reach is of those alone.
        found, starts, span = self.found, self.starts, self.span
        k_after = bisect.bisect_right(starts, end)
        near = found[bisect.bisect_left(starts, start - span, 0, k_after):k_after]
        touched = [f for f in near if f.end >= start]
        for f in found[k_after:]:
            f.start, f.end = f.start + shift, f.end + shift
            if moved and f.place is not None:
                l0, c0, l1, c1 = f.place
                f.place = (l0 + moved, c0, l1 + moved, c1)
                f.json = None

        def before_from(limit: int) -> int:
            """Where the words before the edit that may end at limit or after begin."""
            return bisect.bisect_left(starts, limit - span, 0, k_after)

        lo = min([start - TERM_ROOM, *(f.start for f in touched)])
        hi = max([start + len(new) + TERM_ROOM, *(f.end + shift for f in touched)])
        # The words not yet taken in: before, those ending before upto; after,
        # those from index taken on.
        upto, taken = start, k_after
        while True:
            lo, hi = self._line_at(max(lo, 0)), self._line_end(min(hi, len(self.text)))
            reach_before = [f for f in found[before_from(lo):k_after] if lo <= f.end < upto]
            # (The starts are those before the edit: the words after it moved by shift.)
            reach_after = found[taken:bisect.bisect_right(starts, hi - shift, taken)]
            if not reach_before and not reach_after:
                break
            lo = min([lo, *(f.start for f in reach_before)])
            hi = max([hi, *(f.end for f in reach_after)])
            # What the region now covers is taken in.
            upto, taken = lo, bisect.bisect_right(starts, hi - shift, taken)
        again = self._find(lo, hi)
        # A word found here may reach beyond the part read again (an
        # expression goes on, either way): what it now covers is no word of
        # its own.
        low = min([lo, *(f.start for f in again)])
        reach = max([hi, *(f.end for f in again)])
        b = before_from(low)
        self.found = (found[:b] + [f for f in found[b:k_after] if f.end < low] + again
                      + found[bisect.bisect_left(starts, reach - shift, k_after):])
        self.starts = [f.start for f in self.found]
        self.span = max([span, *(f.end - f.start for f in again)])

    def _line_at(self, offset: int) -> int:
        return self.line_starts[bisect.bisect_right(self.line_starts, offset) - 1]

    def _line_end(self, offset: int) -> int:
        at = self.text.find("\n", offset)
        return len(self.text) if at < 0 else at

    @property
    def is_c(self) -> bool:
        return self.language in ("c", "cpp", "objc", "objcpp", "cuda") or \
            os.path.splitext(self.uri)[1].lower() in (".c", ".h", ".cc", ".cpp", ".cxx", ".hpp", ".hh", ".hxx", ".inl")

    # Positions: an offset in the text to the protocol's line and UTF-16
    # character, and back.
    def position(self, offset: int) -> dict[str, int]:
        line = bisect.bisect_right(self.line_starts, offset) - 1
        start = self.line_starts[line]
        return {"line": line, "character": utf16_length(self.text[start:offset])}

    def offset(self, position: dict[str, Any]) -> int:
        line = min(max(int(position.get("line", 0)), 0), len(self.line_starts) - 1)
        start = self.line_starts[line]
        end = self.line_starts[line + 1] - 1 if line + 1 < len(self.line_starts) else len(self.text)
        units, at = int(position.get("character", 0)), start
        while at < end and units > 0:
            units -= 2 if ord(self.text[at]) > 0xFFFF else 1
            at += 1
        return at

    def place(self, start: int, end: int) -> tuple[int, int, int, int]:
        """Where text[start:end] is, as the line and character of its start
        and of its end."""
        starts = self.line_starts
        line = bisect.bisect_right(starts, start) - 1
        first = starts[line]
        if (line + 1 == len(starts) or end < starts[line + 1]) and self.text[first:end].isascii():
            return line, start - first, line, end - first  # on one line, a unit a character
        a, b = self.position(start), self.position(end)
        return a["line"], a["character"], b["line"], b["character"]

    def range(self, start: int, end: int) -> dict[str, Any]:
        return {"start": self.position(start), "end": self.position(end)}

    def _find(self, lo: int, hi: int) -> list[Found]:
        """The words that start in text[lo:hi], which starts a line and ends
        one (an expression may go on after hi)."""
        patterns = self.config.patterns
        if SOURCE is not None:
            expressions, literals, covered = SOURCE.find(self.classed, lo, hi, not patterns)
        else:
            expressions, literals, covered = self._find_by_re(lo, hi, not patterns)
        text = self.text
        found: list[Found] = []
        it = iter(expressions)
        for start, end, goes_on in zip(it, it, it):
            expression = text[start:end]
            word, problems = read_expression(expression)
            if goes_on:
                problems += ("the expression goes on with terms that are not the header's, so this is "
                             "the word of the part shown only",)
            found.append(Found(start, end, expression, word, problems, True))
        if patterns:
            places = [p for p in self._pattern_places(lo, hi) if not in_covered(covered, p[0])]
        else:
            it = iter(literals)
            places = [(start, end, text[start:end]) for start, end in zip(it, it)]
        for start, end, literal in places:
            value = literal_value(literal)
            if value is None:
                found.append(Found(start, end, literal, None,
                                   (f"the pattern's word is `{literal}`, which is no integer literal",), False))
            elif value > 0xFFFFFFFF:
                found.append(Found(start, end, literal, None, (f"`{literal}` is wider than the 32-bit word",), False))
            else:
                found.append(Found(start, end, literal, value, (), False))
        found.sort(key=lambda f: f.start)
        return found

    def _find_by_re(self, lo: int, hi: int, literals: bool) -> tuple[list[int], list[int], list[int]]:
        """What SOURCE.find finds, by re, where the module has no PCRE2:
        each expression's start, end and whether it goes on with terms that
        are not the header's, each literal's start and end (with no
        pattern), and the places the expressions and the values their calls
        take cover, each flat."""
        expressions: list[int] = []
        taken: list[tuple[int, int]] = []
        text = self.text
        end = 0
        for call in PUT.finditer(text, lo):
            if call.start() >= hi:
                break
            if call.start() > 0 and (text[call.start() - 1].isalnum() or text[call.start() - 1] == "_"):
                continue  # the end of another name
            # The values a PUT takes are no words, wherever they stand.
            taken.append((call.start(2), call.end(2)))
            if call.start() < end:
                continue  # a term of the expression before
            start, end = call.start(), call.end()
            while True:
                more = NEXT_TERM.match(text, end)
                if more is None:
                    break
                end = more.end()
            while text[max(0, start - TERM_ROOM):start].rstrip().endswith("|"):
                room = max(0, start - TERM_ROOM)
                more = TERM_BEFORE.search(text, room, start)
                if more is None or more.start() == room and room > 0:
                    break
                start = more.start()
            before = text[max(0, start - TERM_ROOM):start].rstrip()
            after = text[end:end + TERM_ROOM].lstrip()
            goes_on = (before.endswith("|") and not before.endswith("||")
                       or after.startswith("|") and not after.startswith("||"))
            expressions += (start, end, goes_on)
            taken.append((start, end))
        covered = [at for span in covering(taken) for at in span]
        places: list[int] = []
        if literals:
            for start, end, _ in self._named_places(lo, hi):
                if not in_covered(covered, start):
                    places += (start, end)
        return expressions, places, covered

    def _line(self, k: int) -> tuple[int, str]:
        start = self.line_starts[k]
        end = self.line_starts[k + 1] - 1 if k + 1 < len(self.line_starts) else len(self.text)
        return start, self.text[start:end]

    def _pattern_places(self, lo: int, hi: int) -> Iterator[tuple[int, int, str]]:
        """Where each word literal the patterns find on the lines of
        text[lo:hi] starts and ends, and its text."""
        first = bisect.bisect_right(self.line_starts, lo) - 1
        last = bisect.bisect_right(self.line_starts, hi) - 1
        for k in range(first, last + 1):
            start, line = self._line(k)
            for pattern, group in self.config.patterns:
                for m in pattern.finditer(line):
                    if m.group(group) is not None:
                        text = m.group(group)
                        stripped = text.strip()
                        at = m.start(group) + text.find(stripped) if stripped else m.start(group)
                        yield start + at, start + at + len(stripped), stripped

    def _named_places(self, lo: int, hi: int) -> Iterator[tuple[int, int, str]]:
        """Where each literal on the lines of text[lo:hi] that name a macro
        of the header or a control_word starts and ends, and its text; not
        those a line #defines nor those compared with a GET."""
        first = bisect.bisect_right(self.line_starts, lo) - 1
        named = set()
        for name in NAMES:
            at = self.text.find(name, self.line_starts[first])
            while 0 <= at and at <= hi:
                k = bisect.bisect_right(self.line_starts, at) - 1
                named.add(k)
                # On to the next line: this one is named.
                at = self.text.find(name, self.line_starts[k + 1]) if k + 1 < len(self.line_starts) else -1
        for k in sorted(named):
            start, line = self._line(k)
            if DEFINE.match(line) or not NAMES_WORD.search(line):
                continue
            compares = "_GET" in line
            for m in LITERAL.finditer(line):
                if not compares or not (GET_COMPARED.search(line[:m.start()]) or GET_COMPARED.search(line[m.end():])):
                    yield start + m.start(), start + m.end(), m.group(0)

    def at(self, offset: int) -> Optional[Found]:
        k = bisect.bisect_right(self.starts, offset) - 1
        while k >= 0:
            f = self.found[k]
            if f.start <= offset <= f.end:
                return f
            if f.expression:  # an expression may hold a literal that starts after it
                k -= 1
                continue
            break
        return None

    def diagnostics_json(self) -> str:
        """The document's diagnostics, as the JSON of their list: each
        word's made once, and its range moved along with its lines after."""
        out = []
        # The words never told yet: most say nothing, told at once.
        fresh = [f for f in self.found if f.said is None and f.word is not None]
        if fresh:
            for f, says in zip(fresh, SAYS.mask(array.array("I", [f.word for f in fresh]))):
                if not says:
                    f.said = ()
        for f in self.found:
            if f.json is None:
                if f.said is None:
                    f.said = said_of(f)
                if not f.said:  # a word with nothing to say needs no range
                    f.json = ""
                    continue
                if f.place is None:
                    f.place = self.place(f.start, f.end)
                l0, c0, l1, c1 = f.place
                where = (f'{{"range": {{"start": {{"line": {l0}, "character": {c0}}}, '
                         f'"end": {{"line": {l1}, "character": {c1}}}}}')
                f.json = ", ".join(where + tail for tail in f.said)
            if f.json:
                out.append(f.json)
        return "[" + ", ".join(out) + "]"


def utf16_length(text: str) -> int:
    if text.isascii():
        return len(text)
    return len(text.encode("utf-16-le")) // 2


class Config:
    """Which literals are words: the patterns, and whether the rewrite is
    offered on any integer literal. problems says what could not be used."""

    def __init__(self, options: Any, origin: str) -> None:
        self.patterns: list[tuple[re.Pattern[str], int]] = []
        self.any_literal = False
        self.problems: list[str] = []
        if options is None:
            return
        if not isinstance(options, dict):
            self.problems.append(f"{origin}: not an object of settings")
            return
        find = options.get("find", [])
        if isinstance(find, str):
            find = [find]
        if not isinstance(find, list) or not all(isinstance(p, str) for p in find):
            self.problems.append(f"{origin}: find must be a pattern or a list of patterns")
            find = []
        for text in find:
            try:
                pattern = re.compile(text)
            except re.error as e:
                self.problems.append(f"{origin}: bad pattern {text!r}: {e}")
                continue
            if pattern.groups == 0:
                self.problems.append(f"{origin}: pattern {text!r} has no group: put the word in one")
            elif pattern.groups > 1 and "word" not in pattern.groupindex:
                self.problems.append(f"{origin}: pattern {text!r} has {pattern.groups} groups and none named word: "
                                     "name the word's group (?P<word>...), or make the others (?:...)")
            else:
                self.patterns.append((pattern, pattern.groupindex.get("word", 1)))
        self.any_literal = options.get("anyLiteral", False) is True


class Server:
    def __init__(self, out: BinaryIO) -> None:
        self.out = out
        self.documents: dict[str, Document] = {}
        self.options: Any = None
        self.configs: dict[str, Config] = {}
        self.stamps: dict[str, int] = {}
        self.said: set[str] = set()
        self.initialized = False
        self.shut_down = False
        self.handlers: dict[str, Callable[[Any], Any]] = {
            "initialize": self.initialize,
            "shutdown": self.shutdown,
            "textDocument/hover": self.hover,
            "textDocument/codeAction": self.code_action,
        }
        self.notifications: dict[str, Callable[[Any], None]] = {
            "initialized": self.on_initialized,
            "textDocument/didOpen": self.did_open,
            "textDocument/didChange": self.did_change,
            "textDocument/didClose": self.did_close,
        }

    # The wire.
    def send(self, message: dict[str, Any]) -> None:
        self.write(json.dumps({"jsonrpc": "2.0", **message}, ensure_ascii=False).encode("utf-8"))

    def write(self, body: bytes) -> None:
        self.out.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        self.out.flush()

    def error(self, id: Any, code: int, message: str) -> None:
        self.send({"id": id, "error": {"code": code, "message": message}})

    def notify(self, method: str, params: Any) -> None:
        self.send({"method": method, "params": params})

    def handle(self, body: bytes) -> Optional[int]:
        """One message; the exit status once it is exit."""
        try:
            message = json.loads(body)
        except (ValueError, UnicodeDecodeError) as e:
            self.error(None, -32700, f"not JSON: {e}")
            return None
        if not isinstance(message, dict) or not isinstance(message.get("method", ""), str):
            self.error(message.get("id") if isinstance(message, dict) else None, -32600, "not a request")
            return None
        method, id, params = message.get("method"), message.get("id"), message.get("params")
        if method is None:
            return None  # a response to a request of ours: none is sent
        if method == "exit":
            return 0 if self.shut_down else 1
        if "id" not in message:
            if self.initialized and not self.shut_down and method in self.notifications:
                try:
                    self.notifications[method](params)
                except (KeyError, TypeError, ValueError, AttributeError) as e:
                    self.log(f"{method}: {e!r}")
            return None
        if not self.initialized and method != "initialize":
            self.error(id, -32002, "not initialized")
        elif self.shut_down:
            self.error(id, -32600, "shut down")
        elif method not in self.handlers:
            self.error(id, -32601, f"no method {method}")
        else:
            try:
                self.send({"id": id, "result": self.handlers[method](params)})
            except (KeyError, TypeError, ValueError, AttributeError) as e:
                self.error(id, -32602, f"bad params for {method}: {e!r}")
        return None

    def log(self, text: str) -> None:
        self.notify("window/logMessage", {"type": 3, "message": text})

    # The requests.
    def initialize(self, params: Any) -> dict[str, Any]:
        self.initialized = True
        self.options = (params or {}).get("initializationOptions")
        from ._ctlword import __version__
        # Changes come as ranges edited (TextDocumentSyncKind.Incremental).
        return {"capabilities": {"textDocumentSync": {"openClose": True, "change": 2},
                                 "hoverProvider": True,
                                 "codeActionProvider": {"codeActionKinds": ["refactor.rewrite"]},
                                 "positionEncoding": "utf-16"},
                "serverInfo": {"name": NAME, "version": __version__}}

    def on_initialized(self, _params: Any) -> None:
        self._client_config()

    def _client_config(self) -> Config:
        """The client's own settings, read once, and what cannot be used of
        them said."""
        if "" not in self.configs:
            self.configs[""] = Config(self.options, "initializationOptions")
            self._say(self.configs[""])
        return self.configs[""]

    def shutdown(self, _params: Any) -> None:
        self.shut_down = True

    def config_for(self, uri: str) -> Config:
        """The settings for a document: its nearest .ctlword's, else the
        client's. A .ctlword is read again once it changes."""
        folder = None
        if uri.startswith("file:"):
            folder = os.path.dirname(unquote(urlparse(uri).path))
        while folder:
            path = os.path.join(folder, CONFIG)
            try:
                stamp = os.stat(path).st_mtime_ns
            except OSError:
                stamp = None
            if stamp is not None:
                known = self.configs.get(path)
                if known is not None and self.stamps.get(path) == stamp:
                    return known
                try:
                    with open(path, encoding="utf-8") as f:
                        options = json.load(f)
                except (OSError, ValueError) as e:
                    config = Config(None, path)
                    config.problems.append(f"{path}: {e}")
                else:
                    config = Config(options, path)
                self.configs[path], self.stamps[path] = config, stamp
                self._say(config)
                return config
            parent = os.path.dirname(folder)
            folder = None if parent == folder else parent
        return self._client_config()

    def _say(self, config: Config) -> None:
        for problem in config.problems:
            if problem not in self.said:
                self.said.add(problem)
                self.notify("window/showMessage", {"type": 1, "message": f"ctlword: {problem}"})

    def publish(self, doc: Document) -> None:
        # The diagnostics' JSON as the document keeps it, put in place.
        body = (f'{{"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": '
                f'{{"uri": {json.dumps(doc.uri, ensure_ascii=False)}, "diagnostics": {doc.diagnostics_json()}}}}}')
        self.write(body.encode("utf-8"))

    def did_open(self, params: Any) -> None:
        item = params["textDocument"]
        doc = Document(item["uri"], item.get("languageId", ""), item["text"], self.config_for(item["uri"]))
        self.documents[doc.uri] = doc
        self.publish(doc)

    def did_change(self, params: Any) -> None:
        """Each change in turn: a range of the text as it stands replaced
        (the words read again around it alone), or the whole text."""
        doc = self.documents[params["textDocument"]["uri"]]
        config = self.config_for(doc.uri)  # a .ctlword edited meanwhile counts
        if config is not doc.config:
            doc.config = config
            doc.set(doc.text)
        for change in params["contentChanges"]:
            where = change.get("range")
            if where is None:
                doc.set(change["text"])
            else:
                start, end = sorted((doc.offset(where["start"]), doc.offset(where["end"])))
                doc.edit(start, end, change["text"])
        self.publish(doc)

    def did_close(self, params: Any) -> None:
        doc = self.documents.pop(params["textDocument"]["uri"], None)
        if doc is not None:
            self.notify("textDocument/publishDiagnostics", {"uri": doc.uri, "diagnostics": []})

    def hover(self, params: Any) -> Optional[dict[str, Any]]:
        doc = self.documents.get(params["textDocument"]["uri"])
        if doc is None:
            return None
        found = doc.at(doc.offset(params["position"]))
        if found is None:
            return None
        return {"contents": {"kind": "markdown", "value": hover_text(found)},
                "range": doc.range(found.start, found.end)}

    def code_action(self, params: Any) -> list[dict[str, Any]]:
        doc = self.documents.get(params["textDocument"]["uri"])
        if doc is None or not doc.is_c:
            return []
        start, end = doc.offset(params["range"]["start"]), doc.offset(params["range"]["end"])
        actions = []
        for f in doc.found:
            if f.start <= end and start <= f.end and f.word is not None:
                actions.append(self._rewrite(doc, f))
        if not actions and doc.config.any_literal:
            line = bisect.bisect_right(doc.line_starts, start) - 1
            line_start = doc.line_starts[line]
            for m in LITERAL.finditer(doc.text, line_start, doc.line_starts[line + 1]
                                      if line + 1 < len(doc.line_starts) else len(doc.text)):
                value = literal_value(m.group(0))
                if m.start() <= end and start <= m.end() and value is not None and value <= 0xFFFFFFFF:
                    actions.append(self._rewrite(doc, Found(m.start(), m.end(), m.group(0), value, (), False)))
        return [a for a in actions if a]

    def _rewrite(self, doc: Document, f: Found) -> dict[str, Any]:
        """The rewrite of a word, offered only where the server reads the
        rewritten text as the same word, at the same place: a number on a
        line that names no word is marked as one, as the server reads
        literals (with no pattern, a line that says control_word)."""
        assert f.word is not None
        if f.expression:
            title, number = "write as a number", f"0x{f.word:08x}"
            candidates = [number, f"{number} /* control_word */"]
        else:
            title, named = "write as named fields", named_fields(f.word)
            if "_PUT(" not in named:  # no field that is not 0: nothing to name
                return {}
            if " | " in named and not plain_context(doc.text, f.start, f.end):
                named = f"({named})"
            candidates = [named]
        new = next((c for c in candidates if reads_back(doc, f, c)), None)
        if new is None:
            return {}
        return {"title": f"ctlword: {title}", "kind": "refactor.rewrite",
                "edit": {"changes": {doc.uri: [{"range": doc.range(f.start, f.end), "newText": new}]}}}


def reads_back(doc: Document, f: Found, new: str) -> bool:
    """Whether the text with new in place of the word f is read as the same
    word, within new (which may put it in parentheses)."""
    again = Document(doc.uri, doc.language, doc.text[:f.start] + new + doc.text[f.end:], doc.config)
    return any(f.start <= g.start and g.end <= f.start + len(new) and g.word == f.word for g in again.found)


def plain_context(text: str, start: int, end: int) -> bool:
    """Whether an expression of | may stand in place of text[start:end] as it
    is: where what stands around it binds less tightly than | does."""
    before = text[:start].rstrip()
    after = text[end:].lstrip()
    return (before == "" or before[-1] in "(,=;{" or before.endswith("return")) and \
        (after == "" or after[0] in "),;}")


def messages(stream: BinaryIO) -> Iterator[Optional[bytes]]:
    """Each message's body; None for a header that cannot be read."""
    while True:
        length: Optional[int] = None
        bad = False
        while True:
            line = stream.readline()
            if not line:
                return
            line = line.rstrip(b"\r\n")
            if not line:
                break
            name, _, value = line.partition(b":")
            if name.strip().lower() == b"content-length":
                try:
                    length = int(value.strip())
                except ValueError:
                    bad = True
        if length is None or bad or length < 0:
            yield None
            continue
        body = stream.read(length)
        if len(body) < length:
            return
        yield body


def main() -> int:
    # A document's text is made anew at each edit: the memory of the last
    # kept for the next, not handed back and faulted in again.
    _ctlword._keep_freed_memory()
    out = os.fdopen(os.dup(1), "wb")
    os.dup2(2, 1)  # anything but the protocol's messages goes to standard error
    sys.stdout = sys.stderr
    server = Server(out)
    for body in messages(sys.stdin.buffer):
        if body is None:
            server.error(None, -32700, "a message without a Content-Length header")
            continue
        status = server.handle(body)
        if status is not None:
            return status
    return 0 if server.shut_down else 1


if __name__ == "__main__":
    sys.exit(main())
