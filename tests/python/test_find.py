# SPDX-License-Identifier: MIT
"""The --find patterns matched by PCRE2, held to Python's re: on generated
patterns and chunks every match's word, line, place and time, and the
matches whose word took no part, are re's. What PCRE2 reads otherwise goes
to re, with re's results; a pattern that backtracks without end is one line
and status 2."""
import os
import re
import subprocess
import sys

import pytest
from hypothesis import example, given, settings, strategies as st

import ctlword
from ctlword import _ctlword
from ctlword._trace.find import _Found, _pattern

# A module built without PCRE2 matches with re alone, and these skip; under
# CI, which installs PCRE2, they fail.
pytestmark = pytest.mark.skipif(not hasattr(_ctlword, "_Pattern") and os.environ.get("CI") != "true",
                                reason="the module is built without PCRE2")


def both(patterns, chunk, first=1):
    """The scan of a chunk by PCRE2 and by re alone, with the times."""
    compiled = [_pattern(p) for p in patterns]
    out = []
    for pcre in (True, False):
        found = _Found(compiled, fast=False, pcre=pcre)
        out.append((found.scan(chunk, first), found.times, found.no_part, found.engines is not None))
    return out


def rows_both_ways(pattern, chunk, first=1):
    """The JSON rows, counts and lines of a chunk as the row maker makes
    them from PCRE2's matches at once (feed), and from the matches handed to
    Python and back (scan); None where feed leaves the chunk to re."""
    compiled = _pattern(pattern)
    out = []
    for at_once in (True, False):
        found = _Found([compiled], fast=False)
        rows = _ctlword._TraceRows(True, [f.name for f in ctlword.FIELDS], False, False)
        rows.start("", '"-"')
        if at_once:
            done = found.engines[0].feed(rows, chunk, first)
            if done is None:
                return None
            count, no_part = done
        else:
            texts, lines, count = found.scan(chunk, first)
            rows.found(texts, lines)
            no_part = found.no_part
        out.append((bytes(rows.take()), count, no_part, rows.skipped, rows.wider))
    return out


# Pieces of the patterns users write, joined at random.
ATOMS = ["a", "b", "x", "0", "=", " ", r"\.", ".", r"\d", r"\D", r"\w", r"\W", r"\s", r"\S", r"\b", "[a-c]",
         "[^a]", "[0-9a-f]", r"[\d.]", "^", "$", r"\t", r"\x41"]
QUANTIFIERS = ["", "", "*", "+", "?", "{1,2}", "{2}", "*?", "+?", "??", "++", "{0,1}"]


@st.composite
def patterns(draw, depth=2):
    parts = []
    for _ in range(draw(st.integers(1, 4))):
        if depth and draw(st.integers(0, 4)) == 0:
            inner = draw(patterns(depth - 1))
            kind = draw(st.sampled_from(["(", "(?:", "(?>", "(?P<time>"]))
            parts.append(kind + inner + ")" + draw(st.sampled_from(["", "", "*", "+", "?"])))
        elif draw(st.integers(0, 6)) == 0:
            parts.append(draw(st.sampled_from(ATOMS)) + "|" + draw(st.sampled_from(ATOMS)))
        else:
            parts.append(draw(st.sampled_from(ATOMS)) + draw(st.sampled_from(QUANTIFIERS)))
    return draw(st.sampled_from(["", "", "(?i)", "(?s)", "(?m)"])) + "".join(parts)


def with_word(p):
    """The pattern with a word group, as --find requires one."""
    compiled = re.compile(p)
    if "time" in compiled.groupindex or compiled.groups == 0:
        return f"(?P<word>[0-9a-fA-F]+)(?:{p})" if not p.startswith("(?") or p.startswith("(?P") or \
            p.startswith("(?:") or p.startswith("(?>") else p[:4] + f"(?P<word>[0-9a-fA-F]+)(?:{p[4:]})"
    return p if compiled.groups == 1 else p.replace("(", "(?P<word>", 1) if "word" not in compiled.groupindex else p


# Mostly ASCII, as logs are; a chunk with é or a separator goes to re.
CHUNKS = st.text(alphabet="ab0x= \t.\nAB9f\r", max_size=60).map(lambda t: t.encode("ascii")) | \
    st.text(alphabet="ab0x \né\x1c", max_size=20).map(lambda t: t.encode("utf-8"))


@settings(max_examples=400, deadline=None)
@given(patterns(), CHUNKS)
@example(r"(a*)", b"baa\nb\n")
@example(r"x(a\sb)", b"xa\nb xa b\n")
@example(r"(?i)(A+)", b"aAa\n")
@example(r"x(a)=", b"xa=\nxa=\n\nbxa= xa=\nxa=")  # the text every match holds at a line's start and end
@example(r"(?:x|a)(b)", b"xb\nab\n")  # none held by every match
def test_pcre2_finds_what_re_finds(pattern, chunk):
    try:
        text = with_word(pattern)
        re.compile(text)
        _pattern(text)
    except (re.error, SystemExit):
        return
    by_pcre, by_re = both([text], chunk)
    assert by_pcre[3], text  # every piece of these PCRE2 reads as re does
    assert by_pcre[:3] == by_re[:3], (text, chunk)
    ways = rows_both_ways(text, chunk)
    if ways is not None:
        assert ways[0] == ways[1], (text, chunk)


@settings(max_examples=100, deadline=None)
@given(patterns(1), patterns(1), CHUNKS)
def test_several_patterns_in_the_order_their_matches_stand(first, second, chunk):
    try:
        texts = [with_word(first), with_word(second)]
        for t in texts:
            _pattern(t)
    except (re.error, SystemExit):
        return
    by_pcre, by_re = both(texts, chunk)
    assert by_pcre[:3] == by_re[:3], (texts, chunk)


# The forms users write, each matched by PCRE2 (not re) on an ASCII log, and
# each giving re's words: the literal and group, mmiotrace's fields, a
# named time, an alternation of two addresses, a case-insensitive pattern,
# a pattern whose word is its second group.
LOG = (b"W 4 0.000100 1 0xfe803e00 0x000c0040 0x0 0\n[   12.5] ctl=0x40 cmd=0x41\n"
       b"W 4 0.000300 1 0xfe800010 0x00000001 0x0 0\nCTL=0XC0048\r\nreg 0x10 val 0x8848\n")
FORMS = [r"0xfe803e00 0x([0-9a-f]+)", r"^W 4 \S+ 1 0xfe803e00 0x([0-9a-f]+)",
         r"\[\s*(?P<time>[0-9.]+)\] ctl=0x(?P<word>[0-9a-f]+)", r"(?:0xfe803e00|0xfe800010) 0x([0-9a-f]+)",
         r"(?i)ctl=0x([0-9a-f]+)", r"reg (0x\w+) val 0x(?P<word>\w+)"]


@pytest.mark.parametrize("form", FORMS)
def test_the_forms_users_write_go_to_pcre2_and_find_what_re_finds(form):
    by_pcre, by_re = both([form], LOG)
    assert by_pcre[3] is True
    assert by_pcre[:3] == by_re[:3]
    assert by_pcre[0][0]  # something is found


# What PCRE2 reads otherwise than re goes to re: each case a pattern and a
# line on which the two engines would differ.
@pytest.mark.parametrize("form, chunk, words", [
    (r"x(?=1)(\w)", b"x1 x2\n", [b"1"]),                        # a lookahead
    (r"(?P<word>(\w)\2)", b"abb\n", [b"bb"]),                    # a backreference
    (r"x(a{,2})", b"xaa x{,2}\n", [b"aa", b""]),                # {,n}: re's quantifier, PCRE2's literal
    (r"(a\v?)", b"a\x0b\n", [b"a\x0b"]),                         # \v: re's one character
    (r"(?x) ( a b )", b"ab\n", [b"ab"]),                         # the verbose flag
    (r"x=(.)", "x=é\n".encode(), ["é".encode()]),                # a line that is not ASCII
    (r"(a\sb)", b"a\x1cb\n", [b"a\x1cb"]),                       # a separator re takes for white space
    (r"(é+)", "éé\n".encode(), ["éé".encode()]),                 # a pattern that is not ASCII
    (r"\A(a|\B)", b"\nb\n", []),                                # \B, which re never matches in an empty line
])
def test_what_pcre2_reads_otherwise_goes_to_re(form, chunk, words):
    by_pcre, by_re = both([form], chunk)
    assert by_pcre[:3] == by_re[:3]
    assert by_pcre[0][0] == words


def test_a_pattern_that_backtracks_without_end_is_one_line_and_status_2(tmp_path):
    log = tmp_path / "a.log"
    log.write_text("a" * 30 + "!\n")
    run = subprocess.run([sys.executable, "-m", "ctlword", "--find", "^(a+)+$", str(log)], capture_output=True,
                         timeout=60)
    assert (run.returncode, run.stdout) == (2, b"")
    assert run.stderr == b"python3 -m ctlword: error: --find '^(a+)+$': the pattern backtracks beyond its limit on " \
                         b"line 1\n"


# The text every match holds, which PCRE2's lines are first found by: the
# longest run of plain characters through groups and repeats of at least
# once, and none where a match can do without it.
@pytest.mark.parametrize("form, required", [
    (r"1 (0xfe803e00) 0x(?P<word>[0-9a-f]+)", b"1 0xfe803e00 0x"),
    (r"^W 4 (?P<time>[0-9.]+) 1 0xfe803e00 0x(?P<word>\w+)", b" 1 0xfe803e00 0x"),
    (r"x(ab)+y", b"ab"),
    (r"(?:abc)?(x)", b"x"),
    (r"(?i:ab)c(?>de)f++", b"cde"),
    (r"ab\ncd(x)", b"cdx"),
    (r"a|bcd(x)", b""),
    (r"(?i)abc(x)", b""),
    (r"(a*)", b""),
    (r"[x](y)", b"xy"),  # a class of one character is that character
    (r"[xz](y)", b"y"),
])
def test_the_text_every_match_holds(form, required):
    from ctlword._trace.find import _required

    assert _required(re.compile(form, re.MULTILINE)) == required
