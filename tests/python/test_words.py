# SPDX-License-Identifier: MIT
"""ctlword.read_words: a log's words as numpy arrays, held to the trace
table's own reading of the same log (python3 -m ctlword --json), for every
kind of input it reads; its warnings and refusals in its words."""
import gzip
import json
import os
import subprocess
import sys
import warnings

import pytest

import ctlword

numpy = pytest.importorskip("numpy")

HERE = os.path.dirname(os.path.abspath(__file__))
TRACE = os.path.join(HERE, "trace_found.log")
with open(os.path.join(HERE, "trace.find"), encoding="ascii") as f:
    FIND = f.read().rstrip("\n")
STAMPED = r"^\[\s*(?P<time>[0-9.]+)\] ctl=0x(?P<word>[0-9a-f]+)"


def table(*args, stdin=None):
    """The trace table's JSON rows of the same input."""
    run = subprocess.run([sys.executable, "-m", "ctlword", "--json", *args], input=stdin, capture_output=True)
    return [json.loads(line) for line in run.stdout.splitlines()]


def logs(tmp):
    """Each kind of input, as (arguments for read_words, for the table)."""
    plain = tmp / "plain.log"
    plain.write_bytes(b"40\nc0040\n  ffffffff  \n0x80000000\n12345678\r\n")
    zipped = tmp / "plain.log.gz"
    zipped.write_bytes(gzip.compress(plain.read_bytes()))
    dump = tmp / "words.bin"
    dump.write_bytes(b"".join(w.to_bytes(4, "little") for w in (0x40, 0xC0040, 0xFFFFFFFF)))
    big = tmp / "words.be"
    big.write_bytes(b"".join(w.to_bytes(4, "big") for w in (0x40, 0xC0040, 0xFFFFFFFF)))
    stamped = tmp / "stamped.log"
    stamped.write_bytes(b"[    0.000100] ctl=0x40\nnoise\n[    1.5] ctl=0xc0040 and ctl=0x41\n[ 2] ctl=0x42\n")
    return [
        ("plain", (plain,), {}, (str(plain),)),
        ("gzip", (zipped,), {}, (str(zipped),)),
        ("found", (TRACE,), {"find": FIND}, ("--find", FIND, TRACE)),
        ("two patterns", (plain,), {"find": [r"^(4)0", r"^c(00)"]}, ("--find", r"^(4)0", "--find", r"^c(00)", str(plain))),
        ("dump", (dump,), {"raw": "le"}, ("--raw", "le", str(dump))),
        ("big-endian dump", (big,), {"raw": "be"}, ("--raw", "be", str(big))),
        ("stamped", (stamped,), {"find": STAMPED}, ("--find", STAMPED, str(stamped))),
    ]


@pytest.mark.parametrize("case", range(7), ids=["plain", "gzip", "found", "two patterns", "dump",
                                                  "big-endian dump", "stamped"])
def test_the_words_are_the_trace_table_s(tmp_path, case):
    _, args, keywords, argv = logs(tmp_path)[case]
    got = ctlword.read_words(*args, **keywords)
    rows = table(*argv)
    place = "offset" if keywords.get("raw") else "line"
    assert sorted(got) == sorted(["word", place] + (["time"] if "time" in str(keywords.get("find")) else []))
    assert got["word"].dtype == numpy.uint32 and got[place].dtype == numpy.uint64
    assert list(zip(got[place].tolist(), got["word"].tolist())) == [(r[place], r["word"]) for r in rows]
    assert len(rows) > 1


def test_a_time_group_gives_each_word_its_line_s_time(tmp_path):
    got = ctlword.read_words(logs(tmp_path)[6][1][0], find=STAMPED)
    assert got["time"].dtype == numpy.dtype("timedelta64[ns]")
    assert got["time"].astype("int64").tolist() == [100_000, 1_500_000_000, 2_000_000_000]
    # A line the time group takes no part in has no time: NaT, not 0.
    optional = ctlword.read_words(logs(tmp_path)[6][1][0], find=r"(?:\[\s*(?P<time>2)\] )?ctl=0x(?P<word>4[12])")
    assert numpy.isnat(optional["time"]).tolist() == [True, False]


def test_standard_input_is_read_as_dash():
    code = "import ctlword; w = ctlword.read_words('-'); print(w['word'].tolist(), w['line'].tolist())"
    run = subprocess.run([sys.executable, "-c", code], input=b"40\nc0040\n", capture_output=True, check=True)
    assert run.stdout == b"[64, 786496] [1, 2]\n"


def test_an_empty_log_gives_empty_arrays(tmp_path):
    (tmp_path / "empty.log").write_bytes(b"")
    got = ctlword.read_words(tmp_path / "empty.log")
    assert (len(got["word"]), got["word"].dtype, len(got["line"])) == (0, numpy.uint32, 0)


# What the table says on standard error of a log is a warning here, in its
# words; what it refuses is a ValueError (an OSError for a file that cannot
# be opened), never an empty result.
def test_what_the_table_says_is_a_warning(tmp_path):
    log = tmp_path / "mixed.log"
    log.write_bytes(b"40\nreg=0x40\n123456789\n")
    with warnings.catch_warnings(record=True) as said:
        warnings.simplefilter("always")
        got = ctlword.read_words(log)
    assert got["word"].tolist() == [0x40, 0xFFFFFFFF]
    assert [str(w.message) for w in said] == [
        f"{log}: 1 line not starting with a hexadecimal number, skipped; find reads a word inside a line",
        f"{log}: 1 line held more than 32 bits, read as ffffffff as the tool reads them"]
    assert all(w.filename == __file__ for w in said)  # the caller's line


@pytest.mark.parametrize("keywords, error, says", [
    ({"find": "([0-9"}, ValueError, "bad find pattern '([0-9': "),
    ({"find": "ctl=0x[0-9a-f]+"}, ValueError, "find 'ctl=0x[0-9a-f]+' has no group"),
    ({"find": []}, ValueError, "find is a pattern or several, not none"),
    ({"raw": "middle"}, ValueError, "raw is 'le' or 'be' (the words' byte order), not 'middle'"),
    ({"raw": "le", "find": "(x)"}, ValueError, "raw reads packed words: it takes no find"),
])
def test_refusals(tmp_path, keywords, error, says):
    (tmp_path / "a.log").write_bytes(b"40\n")
    with pytest.raises(error) as e:
        ctlword.read_words(tmp_path / "a.log", **keywords)
    assert str(e.value).startswith(says)


def test_a_log_that_is_no_text_or_no_file_is_refused(tmp_path):
    (tmp_path / "binary.log").write_bytes(b"40\n\0\n")
    with pytest.raises(ValueError, match="binary file, not read"):
        ctlword.read_words(tmp_path / "binary.log")
    with pytest.raises(FileNotFoundError):
        ctlword.read_words(tmp_path / "no-such.log")
    (tmp_path / "time.log").write_bytes(b"[x] ctl=0x40\n")
    with pytest.raises(ValueError, match=r"line 1: time 'x' is not a number of seconds"):
        ctlword.read_words(tmp_path / "time.log", find=r"\[(?P<time>\w)\] ctl=0x(?P<word>\w+)")
