# SPDX-License-Identifier: MIT
"""The Python module against the tool it is built from: its report and its
reading are the tool's, its fields the decoder's, and bad input is refused
with the error Python users expect."""

import array
import json
import os
import subprocess
import sys
import time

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
    signed = int(first_line.rsplit(" ", 1)[1])  # the line's last word; its label is the golden files' to hold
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
    assert changed.diff(w) == changed.diff(w.word) == ("opcode", "bop")  # a Word or an int word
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


def test_warns_and_warnings_as_the_report_does():
    blk = ctlword.encode(atype="blk - block write mode")
    for word in (blk, ctlword.encode(atype=blk >> F["atype"].low, bop="S"), 0, 0xFFFFFFFF,
                 blk | 1 << F["bop"].low):
        warning = "Error! Block (BLK) atype" in ctlword.report(word)
        w = ctlword.decode(word)
        assert w.warns is warning and bool(w.warnings) is warning
        # Each warning is a line of the report, as its text.
        assert all(text in ctlword.report(word).splitlines() for text in w.warnings)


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


# Each bad input, the error it raises and its whole message; the limits
# are the layout's, read when the case runs, so a field renamed in the
# table fails the cases that name it and no others.
def named_reserved():
    values = [v for v, t in enumerate(F["opcode"].texts) if t == "reserved"]
    return (f"opcode: 'reserved' names the values {', '.join(map(str, values[:-1]))} and {values[-1]}; "
            "give one of them as a number")


# A field of each kind, from the layout: one of one bit, the widest.
ONE_BIT = next(f.name for f in ctlword.FIELDS if f.width == 1)
WIDEST = max(ctlword.FIELDS, key=lambda f: f.width).name


def limit(name, given):
    return lambda: f"{name} must be from 0 to {F[name].max}, not {given}"


WORDS_FORMAT = ("words must be a one-dimensional buffer of 32-bit unsigned integers (array('I'), a numpy "
                "uint32 array) or of bytes, not one of format '{}' and {} dimensions")
BAD = [
    (lambda: ctlword.decode(-1), ValueError, "the word must be from 0 to 4294967295, not -1"),
    (lambda: ctlword.decode(2**32), ValueError, "the word must be from 0 to 4294967295, not 4294967296"),
    (lambda: ctlword.decode(64.0), TypeError, "the word must be an int, not float"),
    (lambda: ctlword.decode("40"), TypeError, "the word must be an int, not str"),
    (lambda: ctlword.decode(True), TypeError, "the word must be an int, not bool"),
    (lambda: ctlword.report(2**40), ValueError, "the word must be from 0 to 4294967295, not 1099511627776"),
    (lambda: ctlword.Word(None), TypeError, "the word must be an int, not NoneType"),
    (lambda: ctlword.encode(bop=F["bop"].max + 1), ValueError, limit("bop", 16)),
    (lambda: ctlword.encode(**{ONE_BIT: -1}), ValueError, limit(ONE_BIT, -1)),
    (lambda: ctlword.encode(**{WIDEST: 2**70}), ValueError, limit(WIDEST, 2**70)),
    (lambda: ctlword.encode(bop=True), TypeError, "bop must be an int, one of its names or one of its texts, not bool"),
    (lambda: ctlword.encode(bop=12.0), TypeError, "bop must be an int, one of its names or one of its texts, not float"),
    (lambda: ctlword.encode(colour=1), TypeError, "ctlword has no field named 'colour'"),
    (lambda: ctlword.encode(opcode="no such text"), ValueError, "no value of opcode has the name or the text 'no such text'"),
    (lambda: ctlword.encode(opcode="reserved"), ValueError, named_reserved),
    (lambda: ctlword.encode(bop=ctlword.Atype(4)), TypeError,
     f"bop takes a value of bop (Bop, a number, a name or a text), not Atype.{ctlword.Atype(4).name}, a value of atype"),
    (lambda: ctlword.decode(0).replace(atype=ctlword.Bop(12)), TypeError,
     f"atype takes a value of atype (Atype, a number, a name or a text), not Bop.{ctlword.Bop(12).name}, a value of bop"),
    (lambda: ctlword.decode(0).replace(**{ONE_BIT: 2}), ValueError, limit(ONE_BIT, 2)),
    (lambda: ctlword.decode(0).text("colour"), TypeError, "ctlword has no field named 'colour'"),
    (lambda: ctlword.decode(0).diff("40"), TypeError, "the word must be an int, not str"),
    (lambda: ctlword.decode(0).diff(2**32), ValueError, "the word must be from 0 to 4294967295, not 4294967296"),
    (lambda: ctlword.read_hexval(40), TypeError, "the text must be str or bytes, not int"),
    (lambda: ctlword.fields_of(array.array("d", [1.0])), TypeError, WORDS_FORMAT.format("d", 1)),
    (lambda: ctlword.fields_of(array.array("H", [1])), TypeError, WORDS_FORMAT.format("H", 1)),
    (lambda: ctlword.fields_of(array.array("f", [1.0])), TypeError, WORDS_FORMAT.format("f", 1)),
    (lambda: ctlword.fields_of(b"\0" * 4), TypeError,
     'words is a buffer of bytes: say their order, byteorder="little" or "big"'),
    (lambda: ctlword.fields_of(b"\0" * 6, byteorder="little"), ValueError,
     "words is 6 bytes, not a whole number of 32-bit words"),
    (lambda: ctlword.fields_of(b"\0" * 4, byteorder="middle"), ValueError,
     'byteorder must be "little" or "big", not "middle"'),
    (lambda: ctlword.fields_of(array.array("I", [1]), byteorder="big"), TypeError,
     "byteorder is for a buffer of bytes; the format of words, 'I', says their order itself"),
]


@pytest.mark.parametrize("call, error, says", BAD,
                         ids=[c[2] if isinstance(c[2], str) else f"{c[1].__name__}-{i}" for i, c in enumerate(BAD)])
def test_bad_input_is_refused(call, error, says):
    with pytest.raises(error) as raised:
        call()
    assert str(raised.value) == (says if isinstance(says, str) else says())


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


# Python's manners: integers through __index__, objects that pickle and
# copy, a version, real signatures, and the public names.
def test_any_integer_with_index_is_a_word():
    numpy = pytest.importorskip("numpy")
    assert ctlword.decode(numpy.uint32(0x40)) == ctlword.decode(0x40)
    assert ctlword.report(numpy.uint64(0x40)) == ctlword.report(0x40)
    assert ctlword.encode(bop=numpy.int64(3)) == ctlword.encode(bop=3)
    assert [w.word for w in map(ctlword.decode, numpy.array([1, 2], dtype="u4"))] == [1, 2]
    with pytest.raises(TypeError, match="not bool"):
        ctlword.decode(numpy.bool_(True))


def test_words_and_fields_pickle_and_copy():
    import copy
    import multiprocessing
    import pickle

    w = ctlword.decode(0xC0170845)
    for again in (pickle.loads(pickle.dumps(w)), copy.copy(w), copy.deepcopy(w)):
        assert (again, repr(again)) == (w, repr(w))
    for f in ctlword.FIELDS:
        assert pickle.loads(pickle.dumps(f)) == f and copy.copy(f) == f
    with multiprocessing.get_context("spawn").Pool(2) as pool:
        assert pool.map(ctlword.decode, [0x40, 0xC0040]) == [ctlword.decode(0x40), ctlword.decode(0xC0040)]


def test_version_and_signatures():
    import inspect

    assert ctlword.__version__ == os.environ["CTLWORD_VERSION"]
    assert str(inspect.signature(ctlword.decode)) == "(word: 'SupportsIndex') -> 'Word'"
    names = [f.name for f in ctlword.FIELDS]
    encode = inspect.signature(ctlword.encode).parameters
    assert list(encode) == names and all(p.kind is p.KEYWORD_ONLY and p.default == 0 for p in encode.values())
    assert list(inspect.signature(ctlword.Word.replace).parameters) == ["self", *names]
    # The annotations and names help() shows, and the keywords each takes.
    assert ctlword.Word.replace.__name__ == "replace"
    for p in [*encode.values(), *list(inspect.signature(ctlword.Word.replace).parameters.values())[1:]]:
        assert p.annotation == "int | str", p.name
    assert inspect.signature(ctlword.encode).return_annotation == "int"
    assert inspect.signature(ctlword.Word.replace).return_annotation == "Word"
    assert ctlword.decode(word=0x40) == ctlword.decode(0x40) == ctlword.Word(word=0x40)
    assert ctlword.report(word=0x40) == ctlword.report(0x40)
    assert ctlword.read_hexval(text="40zz") == 0x40
    assert ctlword.decode(0x40).text(name="bop") == ctlword.decode(0x40).text("bop")
    assert ctlword.decode(0x40).diff(other=ctlword.decode(0)) == ctlword.decode(0x40).diff(ctlword.decode(0))
    data = (0xC0040).to_bytes(4, "little")
    assert ctlword.fields_of(words=data, byteorder="little")["bop"].tolist() == ctlword.fields_of(
        data, byteorder="little")["bop"].tolist()


def test_each_field_s_docstring_gives_its_bits():
    for f in ctlword.FIELDS:
        bits = "1 bit" if f.width == 1 else f"{f.width} bits"
        assert getattr(ctlword.Word, f.name).__doc__ == f"{f.about} ({bits} from bit {f.low}).", f.name


def test_the_public_names():
    enums = ["".join(part.capitalize() for part in f.name.split("_")) for f in ctlword.FIELDS]
    assert ctlword.__all__ == ["FIELDS", "RESERVED_MASK", "Field", "Where", "Word", "decode", "encode", "fields_of",
                               "read_hexval", "read_words", "report", "where", *enums]
    assert not [n for n in dir(ctlword._ctlword) if "split_loop" in n]
    # The enums are made when first asked for, and import * and dir() see
    # them as the module's own.
    made = {}
    exec("from ctlword import *", made)  # noqa: S102
    assert [made[n] for n in enums] == [getattr(ctlword, n) for n in enums] == list(ctlword._values.BY_FIELD.values())
    assert set(enums) <= set(dir(ctlword))
    with pytest.raises(AttributeError, match="module 'ctlword' has no attribute 'Colour'"):
        ctlword.Colour


def test_field_says_what_it_is():
    for f in ctlword.FIELDS:
        # A two-way field names every value but 0 by its one text when set.
        assert f.two_way == all(t == f.texts[1] for t in f.texts[1:]), f.name
        assert repr(f) == f"Field({f.name}, low={f.low}, width={f.width})"
    assert any(f.two_way for f in ctlword.FIELDS) and not all(f.two_way for f in ctlword.FIELDS)


# Any numpy integer dtype whose values are words, as pandas' int64 columns
# are; a value that is no word is refused by its index, and what is no
# buffer by its type's name, never by printing it.
def test_fields_of_takes_numpy_integers_that_are_words():
    numpy = pytest.importorskip("numpy")
    words = [0x40, 0xC0040, 0xFFFFFFFF]
    want = {k: list(v) for k, v in ctlword.fields_of(numpy.array(words, dtype="u4")).items()}
    for dtype in ("i8", "u8", ">i8"):
        assert {k: list(v) for k, v in ctlword.fields_of(numpy.array(words, dtype=dtype)).items()} == want, dtype
    assert list(ctlword.fields_of(numpy.array([64, 12], dtype="i2"))["opcode"]) == [0, 12 & ctlword.FIELDS[0].max]
    for bad, where, value in (([64, -1], 1, -1), ([2**32, 1], 0, 2**32)):
        with pytest.raises(ValueError) as e:
            ctlword.fields_of(numpy.array(bad, dtype="i8"))
        assert str(e.value) == f"words[{where}] is {value}, not a word (from 0 to 0xffffffff)"
    with pytest.raises(TypeError) as e:
        ctlword.fields_of(numpy.array([1.5]))
    assert str(e.value) == "words must hold integers, not numpy's float64"
    with pytest.raises(TypeError) as e:
        ctlword.fields_of(list(range(5000)))
    assert str(e.value) == ("words must be a buffer of 32-bit unsigned integers (array('I'), a numpy integer "
                            "array) or of bytes, not list")


def test_fields_of_numpy_in_numpy_out():
    numpy = pytest.importorskip("numpy")
    words = numpy.array([0x40, 0xC0040, 0xFFFFFFFF], dtype="<u4")
    columns = ctlword.fields_of(words)
    for f in ctlword.FIELDS:
        column = columns[f.name]
        assert isinstance(column, numpy.ndarray)
        assert column.dtype == {8: numpy.uint8, 16: numpy.uint16, 32: numpy.uint32}[max(8, 1 << (f.width - 1).bit_length())]
        assert list(column) == [(w >> f.low) & f.max for w in words.tolist()]
    # Either byte order, and strided.
    for other in (words.astype(">u4"), numpy.repeat(words, 2)[::2]):
        assert {k: list(v) for k, v in ctlword.fields_of(other).items()} == {k: list(v) for k, v in columns.items()}


# A long run is split by several threads, each its own part of every
# column: every word of each part, the last part's odd end too, is its own,
# in either byte order and strided, into new columns and the caller's.
def test_fields_of_a_long_run_split_in_parts():
    numpy = pytest.importorskip("numpy")
    words = numpy.random.default_rng(37).integers(0, 1 << 32, size=3_000_017, dtype=numpy.uint32)
    want = {f.name: (words >> f.low) & f.max for f in ctlword.FIELDS}
    kept = {name: numpy.zeros_like(c) for name, c in ctlword.fields_of(words).items()}
    for given in (words, words.astype(">u4"), numpy.repeat(words, 2)[::2]):
        for columns in (ctlword.fields_of(given), ctlword.fields_of(given, out=kept)):
            assert all(numpy.array_equal(columns[name], want[name]) for name in want)


# fields_of runs without the interpreter, so several threads' long runs go
# at once and back to back: one has the kept threads, the others split
# their own, and each gets its own words' columns.
def test_fields_of_long_runs_at_once():
    numpy = pytest.importorskip("numpy")
    import threading

    runs = [numpy.arange(k << 18, (k + 3) << 18, dtype=numpy.uint32) * 2654435761 for k in range(4)]
    wrong = []

    def split(words):
        want = {f.name: (words >> f.low) & f.max for f in ctlword.FIELDS}
        for _ in range(8):
            columns = ctlword.fields_of(words)
            if not all(numpy.array_equal(columns[name], want[name]) for name in want):
                wrong.append(words[0])

    threads = [threading.Thread(target=split, args=(words,)) for words in runs]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert wrong == []


# The threads that split long runs are kept: a process forked after one
# has none of them, and splits its own long runs all the same.
def test_fields_of_a_long_run_in_a_forked_process():
    numpy = pytest.importorskip("numpy")
    words = numpy.arange(1 << 20, dtype=numpy.uint32) * 2654435761
    want = {f.name: (words >> f.low) & f.max for f in ctlword.FIELDS}
    ctlword.fields_of(words)
    child = os.fork()
    if child == 0:
        columns = ctlword.fields_of(words)
        os._exit(0 if all(numpy.array_equal(columns[name], want[name]) for name in want) else 1)
    for _ in range(600):
        done, status = os.waitpid(child, os.WNOHANG)
        if done:
            break
        time.sleep(0.05)
    else:
        os.kill(child, 9)
        os.waitpid(child, 0)
        pytest.fail("the forked process's long run hung")
    assert os.waitstatus_to_exitcode(status) == 0


# A run far larger than the cache is written past it, 32 words at a time
# from where each column's place is aligned: into new columns, and into
# the caller's that start anywhere, each word its own.
def test_fields_of_a_run_larger_than_the_cache():
    numpy = pytest.importorskip("numpy")
    words = numpy.random.default_rng(38).integers(0, 1 << 32, size=(1 << 23) + 45, dtype=numpy.uint32)
    want = {f.name: (words >> f.low) & f.max for f in ctlword.FIELDS}
    columns = ctlword.fields_of(words)
    assert all(numpy.array_equal(columns[name], want[name]) for name in want)
    # Columns a byte and more past an aligned start.
    kept = {name: numpy.zeros(len(words) + k % 7 + 1, c.dtype)[k % 7 + 1:]
            for k, (name, c) in enumerate(columns.items())}
    columns = None
    ctlword.fields_of(words, out=kept)
    assert all(numpy.array_equal(kept[name], want[name]) for name in want)


@pytest.mark.parametrize("order", ["little", "big"])
def test_fields_of_bytes_says_their_order(order):
    words = [0x40, 0xC0040]
    data = b"".join(w.to_bytes(4, order) for w in words)
    for buffer in (data, bytearray(data), memoryview(data)):
        columns = ctlword.fields_of(buffer, byteorder=order)
        assert isinstance(columns["bop"], array.array) and list(columns["bop"]) == [0, 12]


@pytest.mark.parametrize("code", ["@I", "=I", "<I", ">I", "!I"])
def test_fields_of_formats_of_32_bit_words(code):
    import struct

    data = struct.pack(code[0] + "2I", 0x40, 0xC0040)
    view = memoryview(data).cast("B").cast("I") if code[0] in "@=" else None
    if view is None:
        pytest.importorskip("numpy")
        import numpy

        view = numpy.frombuffer(data, dtype=numpy.dtype("<u4" if code[0] == "<" else ">u4"))
    assert list(ctlword.fields_of(view)["bop"]) == [0, 12]


def test_a_module_for_another_python_says_which(tmp_path):
    import shutil

    here = os.path.dirname(ctlword.__file__)
    package = tmp_path / "ctlword"
    shutil.copytree(here, package, ignore=shutil.ignore_patterns("__pycache__", "_ctlword.*.so"))
    (package / "_ctlword.cpython-39-x86_64-linux-gnu.so").write_bytes(b"")
    run = subprocess.run([sys.executable, "-c", "import ctlword"], capture_output=True,
                         env={**os.environ, "PYTHONPATH": str(tmp_path)})
    said = run.stderr.decode().strip().splitlines()[-1]
    assert said == ("ImportError: ctlword's extension module was built for cpython-39-x86_64-linux-gnu, and this "
                    f"is Python {sys.version_info.major}.{sys.version_info.minor}: build ctlword for it "
                    "(cmake -DCTLWORD_PYTHON=ON -DPython3_EXECUTABLE=this python)")


# Each line a user may write, and whether the types take it: what fails at
# run time fails the types too. One mypy run checks them all, line by line.
TYPED = [
    ("columns = ctlword.fields_of(numpy.zeros(4, dtype='u4'))", True),
    ("columns = ctlword.fields_of(numpy.zeros(4, dtype='>u4'))", True),
    ("columns = ctlword.fields_of(array.array('I', [1]))", True),
    ("columns = ctlword.fields_of(b'\\0' * 4, byteorder='big')", True),
    ("w = ctlword.decode(numpy.uint32(64)).replace(bop=3)", True),
    ("columns = ctlword.fields_of(b'\\0' * 4)", False),
    ("columns = ctlword.fields_of(b'\\0' * 4, byteorder='middle')", False),
    ("w = ctlword.decode('40')", False),
    # A misspelt field, in encode as in replace.
    ("n = ctlword.encode(bop=3, atype='blk')", True),
    ("n = ctlword.encode(bopp=3)", False),
    ("w = ctlword.decode(0).replace(bopp=3)", False),
]


def test_types_accept_what_runs(tmp_path):
    mypy = pytest.importorskip("mypy.api")
    pytest.importorskip("numpy")
    head = "import array\n\nimport numpy\n\nimport ctlword\n\n"
    script = tmp_path / "user.py"
    script.write_text(head + "".join(f"def case_{i}() -> None:\n    {line}\n" for i, (line, _) in enumerate(TYPED)))
    out, _, _ = mypy.run(["--strict", "--no-incremental", "--cache-dir", str(tmp_path / "cache"), str(script)])
    first = head.count("\n") + 2  # each case's line, after its def
    refused = {(int(line.split(":")[1]) - first) // 2 for line in out.splitlines() if line.startswith(str(script))}
    assert [line for i, (line, ok) in enumerate(TYPED) if (i in refused) == ok] == [], out


# A name for every value: each field's enum holds exactly its named
# values, and encode and replace take a name as they take a number.
# A value's short name is taken in either case, as the report and the enum
# spell it; no text, in any case, is another value's name.
def test_names_in_either_case():
    for f in ctlword.FIELDS:
        for name, value in f.names.items():
            for given in (name, name.upper(), name.capitalize()):
                assert ctlword.encode(**{f.name: given}) == value << f.low, (f.name, given)
            assert ctlword.encode(**{f.name: ctlword._values.BY_FIELD[f.name](value)}) == value << f.low
        for value, text in enumerate(f.texts):
            assert f.names.get(text.lower(), value) == value, (f.name, text)


def test_every_value_named_has_its_enum():
    import enum

    for f in ctlword.FIELDS:
        members = getattr(ctlword, "".join(part.capitalize() for part in f.name.split("_")))
        assert issubclass(members, enum.IntEnum)
        assert {m.name.lower(): m.value for m in members} == f.names
        for name, value in f.names.items():
            assert f.texts[value] and value not in f.reserved
            assert ctlword.encode(**{f.name: name}) == ctlword.encode(**{f.name: value})
            assert ctlword.decode(0).replace(**{f.name: members[name.upper()]}) == ctlword.decode(value << f.low)
    # Two fields by name make one word, and the word's value is its member.
    atype, bop = (next(n for n, v in F[name].names.items() if v == value) for name, value in (("atype", 4), ("bop", 12)))
    assert ctlword.encode(atype=atype, bop=bop) == 0xC0040
    assert ctlword.decode(0xC0040).atype == ctlword.Atype[atype.upper()] == 4


# The buffers at their edges: words whose bytes are swapped reaching the top
# fields, bytes seen as the 'c' format, an int64 array of 0, columns of 16
# bits given to where's mask, and an __index__ that raises, whose error is
# its own.
TOP_WORDS = [0xDEADBEEF, 0x7FFFFFFF, 0x60000000, 0]


def test_buffers_at_their_edges():
    numpy = pytest.importorskip("numpy")
    want = {f.name: [getattr(ctlword.decode(w), f.name) for w in TOP_WORDS] for f in ctlword.FIELDS}
    big = numpy.array(TOP_WORDS, dtype=">u4")
    for given, order in [(big, None), (big.astype("<u4"), None), (big.tobytes(), "big"),
                         (memoryview(big.tobytes()).cast("c"), "big"),
                         (big.astype("<u4").tobytes(), "little")]:
        columns = ctlword.fields_of(given, byteorder=order)
        assert {k: list(map(int, v)) for k, v in columns.items()} == want, (type(given), order)
    assert {k: list(v) for k, v in ctlword.fields_of(numpy.array([0], dtype="i8")).items()} == {
        f.name: [0] for f in ctlword.FIELDS}
    wide = {name: numpy.asarray(column, dtype="u2") for name, column in ctlword.fields_of(big).items()}
    assert ctlword.where("warns or bop > 3").mask(wide).tolist() == [
        ctlword.where("warns or bop > 3")(w) for w in TOP_WORDS]

    class Raises:
        def __index__(self):
            raise RuntimeError("an __index__ of its own")

    with pytest.raises(RuntimeError, match="an __index__ of its own"):
        ctlword.decode(Raises())


# fields_of into columns the caller made and keeps (out=): filled and given
# back, the same as the columns it makes; a column that is not one it would
# make is refused in one line, naming the column.
def test_fields_of_into_columns_the_caller_keeps():
    numpy = pytest.importorskip("numpy")
    words = numpy.array(TOP_WORDS, dtype="u4")
    made = ctlword.fields_of(words)
    out = {name: numpy.empty_like(column) for name, column in made.items()}
    assert ctlword.fields_of(words, out=out) is out
    assert {k: v.tolist() for k, v in out.items()} == {k: v.tolist() for k, v in made.items()}
    kept = {name: array.array(column.typecode, [0]) for name, column in ctlword.fields_of(array.array("I", [0])).items()}
    ctlword.fields_of(array.array("I", [0xC0040]), out=kept)
    assert {k: list(v) for k, v in kept.items()} == {f.name: [getattr(ctlword.decode(0xC0040), f.name)]
                                                     for f in ctlword.FIELDS}
    first = ctlword.FIELDS[0].name
    size = made[first].itemsize
    wanted = (f"out's {first} is not a writable run of {len(TOP_WORDS)} unsigned integers of {size} "
              f"{'byte' if size == 1 else 'bytes'} in the machine's order")
    for bad, error, says in [
        ({k: v for k, v in out.items() if k != first}, ValueError,
         f"out has no column {first}: give one for each field, as fields_of makes them"),
        ({**out, first: numpy.empty(len(TOP_WORDS) - 1, made[first].dtype)}, TypeError, wanted),
        ({**out, first: numpy.empty(len(TOP_WORDS), "u8")}, TypeError, wanted),
        ({**out, first: numpy.empty(2 * len(TOP_WORDS), made[first].dtype)[::2]}, TypeError, wanted),
        ([1], TypeError, "out must be a dict of columns, as fields_of makes them, not list"),
    ]:
        with pytest.raises(error) as raised:
            ctlword.fields_of(words, out=bad)
        assert str(raised.value) == says
