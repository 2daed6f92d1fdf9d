# SPDX-License-Identifier: MIT
"""ctlword.read_words: a log's words as numpy arrays, held to the trace
table's own reading of the same log (python3 -m ctlword --json), for every
kind of input it reads; its warnings and refusals in its words."""
import gzip
import io
import json
import os
import re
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
    assert sorted(got) == sorted({"word", place, "offset"} | ({"time"} if "time" in str(keywords.get("find")) else set()))
    assert got["word"].dtype == numpy.uint32 and got[place].dtype == got["offset"].dtype == numpy.uint64
    assert list(zip(got[place].tolist(), got["word"].tolist())) == [(r[place], r["word"]) for r in rows]
    assert len(rows) > 1


# Each word's byte offset, held to GNU grep's -b on the same bytes: a line's
# start, or (with PCRE's \K where the word's group starts) where the text
# the pattern's word group matched starts. The log has a UTF-8 mark, \r\n
# and \n line ends, lines that are not ASCII (which re matches) among
# those that are (which PCRE2 or the row maker does), several words on a
# line, and is read in chunks of a few lines, so that every way of finding
# a word meets each of them.
LOG = ("\ufeff" + "".join(
    f"[{k}.5] ctl=0x{k:x} dst=0x{k + 1:x}\r\n"
    f"{'é ' if k % 5 == 0 else ''}ctl=0x{k + 2:x}\n"
    f"noise \u00b5s ctl=0xzz\n"
    f"{k:x}\r\n" for k in range(60))).encode("utf-8")


@pytest.mark.parametrize("find, grep", [
    (None, ["-abn", ""]),
    ("ctl=0x([0-9a-f]+)", ["-aobP", r"ctl=0x\K[0-9a-f]+"]),  # the row maker's own form
    (r"ctl=0x(\w+)", ["-aobP", r"ctl=0x\K\w+"]),  # PCRE2 rows at once
    (r"\[(?P<time>[0-9.]+)\] ctl=0x(?P<word>\w+)", ["-aobP", r"\[[0-9.]+\] ctl=0x\K\w+"]),  # scanned, with time
    (r"(?<=dst=0x)([0-9a-f]+)", ["-aobP", r"(?<=dst=0x)[0-9a-f]+"]),  # re, a line at a time
    ([r"ctl=0x([0-9a-f]+)", r"dst=(0x\w+)"], ["-aobP", r"ctl=0x\K[0-9a-f]+|dst=\K0x\w+"]),  # two, merged
], ids=["lines", "literal and set", "pcre", "time", "lookbehind", "two patterns"])
def test_each_word_s_offset_is_where_grep_finds_its_text(tmp_path, monkeypatch, find, grep):
    from ctlword._trace import inputs

    log = tmp_path / "offsets.log"
    log.write_bytes(LOG)
    run = subprocess.run(["grep", *grep, str(log)], capture_output=True, check=True, env={"LC_ALL": "C"})
    said = [line.split(b":", 2) if find is None else line.split(b":", 1) for line in run.stdout.splitlines()]
    monkeypatch.setattr(inputs, "CHUNK", 200)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        got = ctlword.read_words(log, find=find)
    if find is None:
        # grep's lines, the mark at the first one's start (which is no
        # part of its text), each that the tool reads as a word.
        starts = {int(n): int(at) + (3 if n == b"1" else 0) for n, at, _ in said}
        assert got["offset"].tolist() == [starts[n] for n in got["line"].tolist()]
        assert [ctlword.read_hexval(LOG[at:LOG.index(b"\n", at)]) for at in got["offset"].tolist()] == \
            got["word"].tolist()
    else:
        said = [(at, text) for at, text in said if re.match(rb"(0x)?[0-9a-f]", text)]  # "zz" is no word
        assert got["offset"].tolist() == [int(at) for at, _ in said]
        assert got["word"].tolist() == [int(text.removeprefix(b"0x"), 16) for _, text in said]
    # The same from the log gzipped, and from its second half as a block
    # of it read apart (as ctlword.dask reads one), after the lines and
    # bytes before it.
    zipped = tmp_path / "offsets.log.gz"
    zipped.write_bytes(gzip.compress(LOG))
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        assert ctlword.read_words(zipped, find=find)["offset"].tolist() == got["offset"].tolist()
        from ctlword._trace.words import read_words

        cut = LOG.index(b"\n", len(LOG) // 2) + 1
        half = read_words(log, find, None, (io.BytesIO(LOG[cut:]), LOG[:cut].count(b"\n"), cut))
    later = got["offset"] >= cut
    assert half["offset"].tolist() == got["offset"][later].tolist()
    assert half["line"].tolist() == got["line"][later].tolist()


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
