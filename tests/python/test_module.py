# SPDX-License-Identifier: MIT
"""The Python module against the tool it is built from: its report and its
reading are the tool's, its fields the decoder's, and bad input is refused
with the error Python users expect."""

import array
import json
import os
import subprocess
import sys

import pytest
from hypothesis import given, settings, strategies as st

import ctlword

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from golden import golden_words  # noqa: E402  (the list's one reader in Python)

TOOL = os.environ["CTLWORD_TOOL"]
GOLDEN = os.environ["CTLWORD_GOLDEN"]
EMULATOR = os.environ.get("CTLWORD_EMULATOR", "").split()
F = {f.name: f for f in ctlword.FIELDS}


def tool(argument):
    """The tool's standard output for one argument, as bytes."""
    return subprocess.run(EMULATOR + [TOOL, argument], capture_output=True, check=True).stdout


@pytest.mark.parametrize("word", golden_words(GOLDEN))
def test_report_is_the_golden_report(word):
    with open(os.path.join(GOLDEN, word + ".txt"), encoding="ascii") as f:
        assert ctlword.report(int(word, 16)) == f.read()


@settings(max_examples=100, deadline=None)
@given(st.integers(min_value=0, max_value=2**32 - 1))
def test_report_is_the_tools(word):
    assert ctlword.report(word).encode("ascii") == tool(f"{word:x}")
    assert ctlword.decode(word).report() == ctlword.report(word)


# Text made of what the reading rules care about: white space, signs, the
# prefix, digits of both cases and characters that end a number.
argument_text = st.text(alphabet=" \t\n+-0xX19aAfFgz\u00e9", max_size=14)


@settings(max_examples=200, deadline=None)
@given(argument_text)
def test_read_hexval_reads_as_the_tool_does(text):
    first_line = tool(text).split(b"\n", 1)[0].decode("ascii")
    signed = int(first_line.removeprefix("the val is : "))
    assert ctlword.read_hexval(text) == signed % 2**32
    assert ctlword.read_hexval(text.encode("utf-8")) == signed % 2**32


@pytest.mark.parametrize("field", ctlword.FIELDS, ids=lambda f: f.name)
def test_every_value_of_every_field_round_trips(field):
    for value in range(field.max + 1):
        word = ctlword.encode(**{field.name: value})
        assert word == value << field.low
        decoded = ctlword.decode(word)
        assert getattr(decoded, field.name) == value
        assert decoded.text(field.name) == field.texts[value]
        # By its text, where the text names this value alone.
        if field.texts.count(field.texts[value]) == 1:
            assert ctlword.encode(**{field.name: field.texts[value]}) == word
        others = [f.name for f in ctlword.FIELDS if f is not field and getattr(decoded, f.name)]
        assert others == []


def test_fields_are_the_layout():
    covered = 0
    for field in ctlword.FIELDS:
        assert field.mask == field.max << field.low
        assert field.max == 2**field.width - 1
        assert len(field.texts) == field.max + 1
        assert field.about
        assert covered & field.mask == 0
        covered |= field.mask
    assert covered | ctlword.RESERVED_MASK == 2**32 - 1
    assert [f.low for f in ctlword.FIELDS] == sorted(f.low for f in ctlword.FIELDS)


def test_a_word_and_its_parts():
    w = ctlword.decode(0xFFFFFFFF)
    changed = w.replace(bop="S", opcode=0)
    assert changed.word & ctlword.RESERVED_MASK == ctlword.RESERVED_MASK
    assert changed.diff(w) == ("opcode", "bop")
    assert changed.text("bop") == "S"
    assert changed == ctlword.decode(changed.word) and changed != w
    assert hash(changed) == hash(ctlword.decode(changed.word))
    assert len({w, ctlword.decode(0xFFFFFFFF), changed}) == 2
    assert (w == 0xFFFFFFFF) is False
    assert repr(ctlword.decode(0x40)).startswith("Word(0x00000040, opcode=0, atype=4,")
    d = ctlword.decode(0x40).to_dict()
    assert json.loads(json.dumps(d)) == d
    assert d["word"] == 0x40
    assert d["atype"] == {"value": 4, "text": "blk - block write mode"}
    assert list(d) == ["word"] + [f.name for f in ctlword.FIELDS]


def test_warns_as_the_report_does():
    blk = ctlword.encode(atype="blk - block write mode")
    for word in (blk, ctlword.encode(atype=blk >> F["atype"].low, bop="S"), 0, 0xFFFFFFFF,
                 blk | 1 << F["bop"].low):
        warning = "Error! Block (BLK) atype" in ctlword.report(word)
        assert ctlword.decode(word).warns is warning


def words_buffers():
    words = array.array("I", [0, 0x40, 0xC0040, 0xFFFFFFFF, 0x12345678, 0x80000000, 0xC0170845])
    yield "array", words, list(words)
    yield "memoryview", memoryview(words), list(words)
    yield "every other word", memoryview(words)[::2], list(words)[::2]
    yield "empty", array.array("I"), []
    try:
        import numpy
    except ImportError:
        return
    yield "numpy", numpy.array(list(words), dtype=numpy.uint32), list(words)


@pytest.mark.parametrize("case", list(words_buffers()), ids=lambda c: c[0])
def test_fields_of_is_decode_word_by_word(case):
    _, buffer, words = case
    columns = ctlword.fields_of(buffer)
    assert list(columns) == [f.name for f in ctlword.FIELDS]
    for f in ctlword.FIELDS:
        assert list(columns[f.name]) == [getattr(ctlword.decode(w), f.name) for w in words]


@settings(max_examples=50, deadline=None)
@given(st.lists(st.integers(min_value=0, max_value=2**32 - 1), max_size=300))
def test_fields_of_random_words(words):
    columns = ctlword.fields_of(array.array("I", words))
    for f in ctlword.FIELDS:
        assert list(columns[f.name]) == [getattr(ctlword.decode(w), f.name) for w in words]


# Each bad input, the error it raises and what the message must say; the
# limits are the layout's, read when the case runs, so a field renamed in
# the table fails the cases that name it and no others.
def named_reserved():
    values = [v for v, t in enumerate(F["opcode"].texts) if t == "reserved"]
    return ", ".join(map(str, values[:-1])) + f" and {values[-1]}"


BAD = [
    (lambda: ctlword.decode(-1), ValueError, "0 to 4294967295"),
    (lambda: ctlword.decode(2**32), ValueError, "0 to 4294967295"),
    (lambda: ctlword.decode(64.0), TypeError, "float"),
    (lambda: ctlword.decode("40"), TypeError, "str"),
    (lambda: ctlword.decode(True), TypeError, "bool"),
    (lambda: ctlword.report(2**40), ValueError, "0 to 4294967295"),
    (lambda: ctlword.Word(None), TypeError, "NoneType"),
    (lambda: ctlword.encode(bop=F["bop"].max + 1), ValueError, lambda: f"bop must be from 0 to {F['bop'].max}"),
    (lambda: ctlword.encode(xyblit=-1), ValueError, lambda: f"xyblit must be from 0 to {F['xyblit'].max}"),
    (lambda: ctlword.encode(opacity=2**70), ValueError, lambda: f"opacity must be from 0 to {F['opacity'].max}"),
    (lambda: ctlword.encode(bop=True), TypeError, "bool"),
    (lambda: ctlword.encode(bop=12.0), TypeError, "float"),
    (lambda: ctlword.encode(colour=1), TypeError, "colour"),
    (lambda: ctlword.encode(opcode="no such text"), ValueError, "no such text"),
    (lambda: ctlword.encode(opcode="reserved"), ValueError,
     named_reserved),
    (lambda: ctlword.decode(0).replace(zmode=F["zmode"].max + 1), ValueError,
     lambda: f"zmode must be from 0 to {F['zmode'].max}"),
    (lambda: ctlword.decode(0).text("colour"), TypeError, "colour"),
    (lambda: ctlword.read_hexval(40), TypeError, "int"),
    (lambda: ctlword.fields_of(array.array("d", [1.0])), TypeError, "'d'"),
    (lambda: ctlword.fields_of(array.array("H", [1])), TypeError, "'H'"),
]


@pytest.mark.parametrize("call, error, says", BAD,
                         ids=[c[2] if isinstance(c[2], str) else f"{c[1].__name__}-{i}" for i, c in enumerate(BAD)])
def test_bad_input_is_refused(call, error, says):
    with pytest.raises(error) as raised:
        call()
    assert (says if isinstance(says, str) else says()) in str(raised.value)


def test_every_name_has_a_docstring():
    for name in ctlword.__all__:
        thing = getattr(ctlword, name)
        if callable(thing):
            assert thing.__doc__, name
    for f in ctlword.FIELDS:
        assert getattr(ctlword.Word, f.name).__doc__.startswith(f.about)


def test_reserved_values_and_bits():
    opcode = next(f for f in ctlword.FIELDS if f.name == "opcode")
    assert all(opcode.texts[v].startswith("reserved") for v in opcode.reserved)
    word = ctlword.encode(opcode=opcode.reserved[0]) | ctlword.RESERVED_MASK
    w = ctlword.decode(word)
    assert w.reserved == ("opcode",)
    assert w.reserved_bits == tuple(b for b in range(32) if ctlword.RESERVED_MASK >> b & 1)
    assert ctlword.decode(0).reserved == () and ctlword.decode(0).reserved_bits == ()
    # Every field whose value is reserved is named, in layout order.
    every = ctlword.encode(**{f.name: f.reserved[-1] for f in ctlword.FIELDS if f.reserved})
    assert ctlword.decode(every).reserved == tuple(f.name for f in ctlword.FIELDS if f.reserved)
