# SPDX-License-Identifier: MIT
"""python3 -m ctlword, the trace table, run as a user runs it: its whole
output on a small log in both formats, a table of logs for each rule of
reading, and its errors, each one line and a status."""

import gzip
import json
import os
import re
import signal
import subprocess
import sys
import time

import pytest
from hypothesis import example, given, settings, strategies as st

import ctlword
from ctlword._trace.inputs import BINARY_WINDOW

HERE = os.path.dirname(os.path.abspath(__file__))
# A driver's trace, its words found by the pattern FIND; trace.log holds
# the same lines with each word alone at the start, as a plain reading takes
# them, and ctlword-derive makes the expected outputs of it.
TRACE = os.path.join(HERE, "trace_found.log")
WORDS = os.path.join(HERE, "words.log")
PROG = "python3 -m ctlword"
# The pattern that finds the words of trace_found.log.
with open(os.path.join(HERE, "trace.find"), encoding="ascii") as f:
    FIND = f.read().rstrip("\n")
try:
    re.compile("([0-9")
except re.error as e:
    BAD_PATTERN = str(e)  # Python's own words for it
TWO_GROUPS = r"ctl=0x(\w+)|cmd=0x(\w+)"
BEHIND = "tests/python/{} differs (diff above); if the change is meant, run ctlword_regen and look at git diff"


def trace(*args, stdin=b"", **kw):
    return subprocess.run([sys.executable, "-m", "ctlword", *args], input=stdin, capture_output=True, **kw)


def expected(name):
    with open(os.path.join(HERE, name), encoding="ascii") as f:
        return f.read()


def rows(*args, stdin=b""):
    """The JSON rows' (file, line or offset, word), the status and standard error."""
    run = trace("--json", *args, stdin=stdin)
    found = [json.loads(r) for r in run.stdout.splitlines()]
    return [(r["file"], r.get("line", r.get("offset")), r["word"]) for r in found], run.returncode, run.stderr.decode()


# The whole outputs, run from the log's folder as ctlword-derive names it:
# the module's reading of a file gives the rows the core makes of it.
SKIPPED = "python3 -m ctlword: 2 lines not starting with a hexadecimal number, skipped; --find reads a word inside a line\n"


def test_table_of_a_log():
    run = trace("trace.log", cwd=HERE)
    assert (run.returncode, run.stderr.decode()) == (0, SKIPPED)
    assert run.stdout.decode("ascii") == expected("trace.txt"), BEHIND.format("trace.txt")


def test_json_of_a_log():
    run = trace("--json", "trace.log", cwd=HERE)
    assert (run.returncode, run.stderr.decode()) == (0, SKIPPED)
    assert run.stdout.decode("ascii") == expected("trace.jsonl"), BEHIND.format("trace.jsonl")


# The same words found by a pattern in the lines around them give the same
# rows, the log's name aside.
def test_found_words_give_the_same_rows():
    table = trace("--find", FIND, "trace_found.log", cwd=HERE)
    assert (table.returncode, table.stderr) == (0, b"")
    assert table.stdout.decode("ascii") == expected("trace.txt")
    run = trace("--json", "--find", FIND, "trace_found.log", cwd=HERE)
    assert (run.returncode, run.stderr) == (0, b"")
    got = [json.loads(line) for line in run.stdout.splitlines()]
    assert {r.pop("file") for r in got} == {"trace_found.log"}
    assert got == [{k: v for k, v in json.loads(line).items() if k != "file"}
                   for line in expected("trace.jsonl").splitlines()]


def test_json_rows_are_the_modules():
    found = [json.loads(line) for line in trace("--json", "--find", FIND, TRACE).stdout.splitlines()]
    assert [r["line"] for r in found] == [2, 3, 5, 6]
    assert [r["changed"] for r in found][:3] == [[], ["bop"], []]
    for r in found:
        word = ctlword.decode(r["word"])
        assert r["file"] == TRACE
        fields = {k: v for k, v in r.items() if k not in ("file", "line", "warning", "changed")}
        assert fields == word.to_dict()
        assert r["warning"] is word.warns
        assert json.dumps(r) == json.dumps(json.loads(json.dumps(r)))


# Each rule of reading: the arguments, the log on standard input, and the
# (line, word) of every row.
CASES = [
    # A pattern's first group, not the whole match: ctl= starts with the digit c.
    (["--find", "ctl=(0x[0-9a-f]+)"], b"ctl=0x40\nctl=0xc0040\n", [(1, 0x40), (2, 0xC0040)]),
    # The group named word, wherever it stands.
    (["--find", r"(seq=\d+) ctl=(?P<word>0x[0-9a-f]+)"], b"seq=7 ctl=0x40\n", [(1, 0x40)]),
    # Every match on a line, in order, as grep -o finds them.
    (["--find", r"w=(\w+)"], b"w=1 w=2 w=3\nnone\nw=4\n", [(1, 1), (1, 2), (1, 3), (3, 4)]),
    # A group that takes no part names no word; the rest of the log is read.
    # Every pattern's matches, in the order they stand on the line.
    (["--find", r"ctl=(\w+)", "--find", r"val=(\w+)"], b"val=5 ctl=6\nctl=7\nval=8 val=9 ctl=a\n",
     [(1, 5), (1, 6), (2, 7), (3, 8), (3, 9), (3, 0xA)]),
    (["--find", r"x(?:=(\w+))?;"], b"x;\nx=7;\n", [(2, 7)]),
    # \r\n ends a line as \n does, so $ holds before it.
    (["--find", r"ctl=(\w+)$"], b"ctl=40\r\nctl=41 \r\nctl=42", [(1, 0x40), (3, 0x42)]),
    # UTF-8, with bytes that are not UTF-8 kept as they are.
    (["--find", "wört=(\\w+)"], "wört=40\n".encode() + b"\xff w\xc3\xb6rt=41\n", [(1, 0x40), (2, 0x41)]),
    (["--find", r".ctl=(\w+)"], b"\xffctl=43\n", [(1, 0x43)]),
    # A match that would run across lines is matched on its line alone.
    (["--find", r"a\s+(\w+)"], b"a\n5 a 6\n", [(2, 6)]),
    (["--find", r"\Actl=(\w+)"], b"ctl=1\nctl=2\n", [(1, 1), (2, 2)]),
    # One word a line, read by the tool's rules; the last line without a
    # line feed is a line.
    ([], b"40zz\n0x40\n-1\nc0040", [(1, 0x40), (2, 0x40), (3, 0xFFFFFFFF), (4, 0xC0040)]),
    # A line that does not start with a hexadecimal number is no word (0
    # is one), though it holds hexadecimal digits later.
    ([], b"# a comment\n\nword,bop\n0\n", [(4, 0)]),
]


@pytest.mark.parametrize("args, log, want", CASES, ids=[repr(c[1][:24]) for c in CASES])
def test_what_a_log_reads(args, log, want):
    found, status, err = rows(*args, stdin=log)
    assert ([(line, word) for _, line, word in found], status) == (want, 0)
    assert all(name == "-" for name, _, _ in found)
    # The table reads the same words, a row each.
    table = trace(*args, stdin=log).stdout.decode().splitlines()
    assert [(int(r.split()[0]), int(r.split()[1], 16)) for r in table[1:]] == want


@pytest.mark.parametrize("log, texts, skipped", [
    (b"# a comment\n\nword,bop\n0\n", "lines", 3),
    (b"reg=0x40\n0\n", "line", 1),
    (b"40\n", "lines", 0),
])
def test_lines_that_are_no_word_are_counted(log, texts, skipped):
    run = trace(stdin=log)
    assert run.returncode == 0
    said = f"{PROG}: {skipped} {texts} not starting with a hexadecimal number, skipped; --find reads a word inside a line\n" if skipped else ""
    assert run.stderr.decode() == said


# What the reading passed over is said at the end, a line each, and no
# word at all is status 1, as grep.
@pytest.mark.parametrize("args, log, status, said", [
    (["--find", r"x(?:=(\w+))?;"], b"x;\nx=7;\n", 0, ["1 match whose word group took no part, skipped"]),
    (["--find", r"x(?:=(\w+))?;"], b"x; x;\nx=7;\n", 0, ["2 matches whose word group took no part, skipped"]),
    ([], b"40 blit\n41 blit\n42\n", 0,
     ["2 of 3 lines held more than the word, and the rest of each was not read; --find reads a word inside a line"]),
    ([], b"40 blit\n41\n", 0, []),
    ([], b"zz\n40\n", 0, ["1 line not starting with a hexadecimal number, skipped; --find reads a word inside a line"]),
    ([], b"zz\n", 1, ["1 line not starting with a hexadecimal number, skipped; --find reads a word inside a line", "no word found"]),
    (["--find", r"ctl=(\w+)"], b"none\n", 1, ["no word found"]),
    ([], b"", 1, ["no word found"]),
])
def test_what_was_passed_over_is_said(args, log, status, said):
    run = trace(*args, stdin=log)
    assert (run.returncode, run.stderr.decode().splitlines()) == (status, [f"{PROG}: {line}" for line in said])


# A UTF-8 byte-order mark at the start is no part of the first line; a file
# in UTF-16 or UTF-32 (as PowerShell's > writes) is named as such.
def test_byte_order_marks(tmp_path):
    assert rows(stdin=b"\xef\xbb\xbf40\n41\n")[0] == [("-", 1, 0x40), ("-", 2, 0x41)]
    assert rows("--find", r"^(\w+)$", stdin=b"\xef\xbb\xbf40\n")[0] == [("-", 1, 0x40)]
    for encoding, exact, mark in (("utf-16", "UTF-16LE", b"\xff\xfe"), ("utf-32", "UTF-32LE", b"\xff\xfe\0\0"),
                                  ("utf-16", "UTF-16BE", b"\xfe\xff"), ("utf-32", "UTF-32BE", b"\0\0\xfe\xff")):
        log = tmp_path / f"{exact}.log"
        log.write_bytes(mark + "40\n".encode(exact.lower()))  # its mark, in its byte order
        run = trace(str(log))
        assert run.returncode == 1
        assert run.stderr.decode() == (f"{PROG}: {log}: a {encoding.upper()} file (by its byte-order mark), not read: "
                                       f"iconv -f {exact} -t UTF-8 makes it one that can be\n")


def test_found_texts_that_are_no_word_are_counted():
    run = trace("--find", r"ctl=(\S*)", stdin=b"ctl=zz\nctl=\nctl=x40\nctl=40\n")
    assert (run.returncode, run.stderr.decode()) == (
        0, f"{PROG}: 3 found texts not starting with a hexadecimal number, skipped\n")
    assert len(run.stdout.splitlines()) == 2


def test_several_files_say_which_and_start_afresh(tmp_path):
    one, two = tmp_path / "one.log", tmp_path / "two.log"
    one.write_bytes(b"40\nc0040\n")
    two.write_bytes(b"c0040\n")
    found, status, _ = rows(str(one), str(two), "-", stdin=b"0\n")
    assert found == [(str(one), 1, 0x40), (str(one), 2, 0xC0040), (str(two), 1, 0xC0040), ("-", 1, 0)]
    changed = [json.loads(r)["changed"] for r in trace("--json", str(one), str(two)).stdout.splitlines()]
    assert changed == [[], ["bop"], []]
    table = trace(str(one), str(two)).stdout.decode().splitlines()
    assert [r.split()[0] for r in table[1:]] == [f"{one}:1", f"{one}:2", f"{two}:1"]
    # The table's marks start afresh too: the first row of each file has none.
    assert ["*" in r for r in table[1:]] == [False, True, False]


def test_gzip_is_read_through(tmp_path):
    log = tmp_path / "trace.log.gz"
    with open(TRACE, "rb") as f:
        log.write_bytes(gzip.compress(f.read()))
    assert rows("--find", FIND, str(log))[0] == [(str(log), line, word) for _, line, word in rows("--find", FIND, TRACE)[0]]


# A gzip file cut short (a log rotated while it was written): every whole
# line before the cut gives its row, as zcat gives the lines; then one line
# names the file, and the status is 1. The line the cut went through is not
# read: its word could be any other.
def test_a_cut_gzip_file_gives_the_rows_before_the_cut(tmp_path):
    words = [f"{0xC0000 + k:08x}" for k in range(20000)]
    whole = gzip.compress("".join(w + "\n" for w in words).encode(), mtime=0)
    at = len(whole) // 2
    log = tmp_path / "damaged.log.gz"
    log.write_bytes(whole[:at])
    with subprocess.Popen(["zcat"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL) as z:
        lines = z.communicate(log.read_bytes())[0].split(b"\n")[:-1]  # the last may be cut
    found, status, err = rows(str(log))
    assert status == 1 and len(lines) > 1000
    assert [w for _, _, w in found] == [int(w, 16) for w in lines]
    assert err.splitlines()[-1].startswith(f"{PROG}: {log}: not a whole gzip file (")
    assert "Traceback" not in err


# From a pipe, each row is written as soon as its line is read, not when a
# chunk of the log fills: a live log (tail -f) can be watched.
def test_rows_come_as_lines_arrive():
    import select

    with subprocess.Popen([sys.executable, "-m", "ctlword"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE) as p:
        got = b""
        for k, word in enumerate((b"40", b"c0040"), start=1):
            p.stdin.write(word + b"\n")
            p.stdin.flush()
            deadline = time.monotonic() + 10
            while got.count(b"\n") < 1 + k and time.monotonic() < deadline:
                if select.select([p.stdout], [], [], 0.1)[0]:
                    got += os.read(p.stdout.fileno(), 65536)
            assert got.count(b"\n") == 1 + k, f"no row for {word!r} while its input stays open"
        p.stdin.close()
        p.wait(10)
    assert [r.split()[:2] for r in got.split(b"\n")[1:3]] == [[b"1", b"00000040"], [b"2", b"000c0040"]]


# The readers' chunks, on reads of a few bytes at a time: a raw dump's
# words are whole across reads, with the bytes of a word cut by a read
# kept for the next; a log's chunks end where lines end, a first read with
# no line end included.
def test_chunks_end_at_whole_words_and_lines(monkeypatch):
    import io

    from ctlword._trace import inputs as main

    monkeypatch.setattr(main, "CHUNK", 3)
    monkeypatch.setattr(main, "BINARY_WINDOW", 2)
    dump = bytes(range(1, 11))
    words = list(main._words(io.BytesIO(dump)))
    assert b"".join(words) == dump and all(len(w) % 4 == 0 for w in words[:-1]) and words[-1] == dump[8:]
    log = b"c0040\n41\n\n42"
    places, chunks = zip(*main._chunks(io.BytesIO(log), "log"))
    assert b"".join(chunks) == log and all(c.endswith(b"\n") for c in chunks[:-1]) and chunks[-1] == b"42"
    assert list(places) == [sum(map(len, chunks[:k])) for k in range(len(chunks))]  # each chunk's place


# The row maker by its keywords, as __main__ calls it.
def test_the_row_maker_takes_its_keywords():
    from ctlword._ctlword import _TraceRows

    rows = _TraceRows(json=True, fields=["bop"], changed_only=False, offsets=False)
    rows.start(label="", json_file='"k.log"')
    assert rows.lines(chunk=b"40\nzz\n", first=1) == 2
    rows.found(texts=[b"c0040"], lines=[3])
    got = [json.loads(line) for line in bytes(rows.take()).splitlines()]
    assert [(r["file"], r["line"], r["word"], r["changed"]) for r in got] == [("k.log", 1, 0x40, []),
                                                                              ("k.log", 3, 0xC0040, ["bop"])]
    assert rows.skipped == 1
    raw = _TraceRows(json=True, fields=[], changed_only=False, offsets=True)
    raw.start(label="", json_file='"d"')
    raw.packed(chunk=bytes([0x40, 0, 0, 0]), first=8, big_endian=False)
    assert json.loads(bytes(raw.take()))["offset"] == 8


def test_a_binary_file_is_named_and_the_others_read(tmp_path):
    binary = tmp_path / "dump.bin"
    binary.write_bytes(b"40\n" + b"\0" * 100)
    found, status, err = rows(str(binary), WORDS)
    assert status == 1
    assert err.splitlines()[0] == f"{PROG}: {binary}: binary file, not read"
    assert [w for _, _, w in found] == [0x40, 0xC0040, 0xFFFFFFFF]


# A NUL in the first BINARY_WINDOW bytes makes a file binary; one just past
# them does not, and the file is read (the NUL's line is no word).
@pytest.mark.parametrize("at, binary", [(0, True), (BINARY_WINDOW - 1, True), (BINARY_WINDOW, False)])
def test_the_binary_window_at_its_edge(tmp_path, at, binary):
    log = tmp_path / "log"
    lines = b"40\n" * (at // 3) + b"\n" * (at % 3)
    log.write_bytes(lines + b"\0\n41\n")
    found, status, err = rows(str(log))
    assert (status, err) == ((1, f"{PROG}: {log}: binary file, not read\n") if binary else (0, err))
    assert [w for _, _, w in found] == ([] if binary else [0x40] * (at // 3) + [0x41])


# Several patterns, one of them matching across a line's end: each line's
# matches are taken from it alone, in the order they stand, as grep -o does.
def test_several_patterns_and_a_match_across_lines():
    found, status, _ = rows("--find", r"a=(\w+)", "--find", r"b=(\w+)\s+\S", stdin=b"b=41 a=40\nb=42\nc a=43\n")
    assert [(line, word) for _, line, word in found] == [(1, 0x41), (1, 0x40), (3, 0x43)] and status == 0


# A diff of logs that share thousands of words at their start and end: only
# what lies between is shown.
def test_a_diff_of_logs_sharing_thousands_of_words(tmp_path):
    a, b = tmp_path / "a.log", tmp_path / "b.log"
    common = b"40\n" * 5000
    a.write_bytes(common + b"41\n" + common)
    b.write_bytes(common + b"42\n43\n" + common)
    shown = [json.loads(r) for r in trace("--json", "--diff", str(a), str(b)).stdout.splitlines()]
    assert [(r["side"], r["line"], r["word"]) for r in shown] == [("-", 5001, 0x41), ("+", 5001, 0x42),
                                                                  ("+", 5002, 0x43)]


# A line as long as the longest argument Linux hands a program (its 32
# pages, the NUL included), and longer: read from its first bytes, as the
# tool would be given them.
@pytest.mark.parametrize("length", [128 * 1024 - 1, 128 * 1024, 128 * 1024 + 1, 300 * 1024])
def test_a_line_near_the_row_maker_s_room(length):
    found, status, err = rows(stdin=b"0" * (length - 2) + b"41\n40\n")
    # Beyond the room the line is cut, and its last digits are not read.
    words = [w for _, _, w in found]
    assert words[-1] == 0x40 and len(words) == 2 and status == 0
    assert words[0] == (0x41 if length < 128 * 1024 else 0 if length > 128 * 1024 else 4)


@pytest.mark.parametrize("order, words", [("le", [0x40, 0xC0040]), ("be", [0x40000000, 0x40000C00])])
def test_raw_reads_packed_words(tmp_path, order, words):
    dump = tmp_path / "dump.bin"
    dump.write_bytes(bytes([0x40, 0, 0, 0, 0x40, 0, 0x0C, 0]))
    found, status, err = rows("--raw", order, str(dump))
    assert (found, status, err) == ([(str(dump), 0, words[0]), (str(dump), 4, words[1])], 0, "")
    table = trace("--raw", order, str(dump)).stdout.decode().splitlines()
    assert table[0].startswith("offset") and [r.split()[0] for r in table[1:]] == ["0", "4"]


def test_raw_names_a_piece_of_a_word(tmp_path):
    dump = tmp_path / "dump.bin"
    dump.write_bytes(bytes([0x40, 0, 0, 0, 1]))
    found, status, err = rows("--raw", "le", str(dump))
    assert (len(found), status) == (1, 1)
    assert err == f"{PROG}: {dump}: its last 1 bytes are not a whole 32-bit word, and are not read\n"


def test_fields_and_changed_only():
    log = b"40\n41\nc0040\nc0041\n"
    table = trace("--fields", "bop,atype", "--changed-only", stdin=log).stdout.decode().splitlines()
    assert table[0].split() == ["line", "word", "bop", "atype", "warning"]
    assert [r.split()[0] for r in table[1:]] == ["1", "3"]
    found = [json.loads(r) for r in trace("--json", "--fields", "bop", stdin=log).stdout.splitlines()]
    assert [sorted(r) for r in found][0] == ["bop", "changed", "file", "line", "warning", "word"]
    assert [r["changed"] for r in found] == [[], [], ["bop"], []]


@pytest.mark.parametrize(
    "args, status, says",
    [
        (["no-such-file"], 1, f"{PROG}: no-such-file: No such file or directory\n"),
        ([HERE], 1, f"{PROG}: {HERE}: Is a directory\n"),
        # A read that fails: the kernel refuses this process's own memory
        # at address 0.
        (["/proc/self/mem"], 1, f"{PROG}: /proc/self/mem: Input/output error\n"),
        (["--find", "ctl=[0-9a-f]+", TRACE], 2,
         f"{PROG}: error: --find 'ctl=[0-9a-f]+' has no group: put the word in one, as in 'ctl=(0x[0-9a-f]+)'\n"),
        (["--find", "([0-9", TRACE], 2, f"{PROG}: error: bad --find pattern '([0-9': {BAD_PATTERN}\n"),
        (["--fields", "bop,colour", TRACE], 2, f"{PROG}: error: --fields: ctlword has no field named 'colour' (it has "
         + ", ".join(f.name for f in ctlword.FIELDS) + ")\n"),
        (["--raw", "le", "--find", "(x)", TRACE], 2, f"{PROG}: error: --raw reads packed words: it takes no --find\n"),
        # Which of two groups holds the word cannot be told.
        (["--find", TWO_GROUPS, TRACE], 2, f"{PROG}: error: --find {TWO_GROUPS!r} has 2 groups and none named "
         "word: name the word's group (?P<word>...), or make the others (?:...)\n"),
        # What argparse itself refuses is one line too, as grep says it.
        (["--no-such-option", TRACE], 2, f"{PROG}: error: unrecognized arguments: --no-such-option\n"),
        (["--raw", "middle", TRACE], 2,
         f"{PROG}: error: argument --raw: invalid choice: 'middle' (choose from 'le', 'be')\n"),
        (["--diff", TRACE], 2, f"{PROG}: error: argument --diff: expected 2 arguments\n"),
    ],
)
def test_errors_are_a_line_and_a_status(args, status, says):
    run = trace(*args)
    assert (run.returncode, run.stderr.decode()) == (status, says)
    assert run.stdout == b""


def test_an_unreadable_file_leaves_the_others_read():
    run = trace("--json", "no-such-file", WORDS)
    assert run.returncode == 1
    assert len(run.stdout.splitlines()) == 3  # zz and the empty line are no words
    assert run.stderr.decode().splitlines()[0] == f"{PROG}: no-such-file: No such file or directory"


@pytest.mark.parametrize("shell, says", [
    ('"$0" -m ctlword "$1" >/dev/full', "standard output: No space left on device"),
    ('"$0" -m ctlword "$1" >&-', "standard output: Bad file descriptor"),
    ('"$0" -m ctlword <&-', "standard input: Bad file descriptor"),
])
def test_streams_that_fail_are_a_line(shell, says):
    run = subprocess.run(["bash", "-c", shell, sys.executable, WORDS], capture_output=True)
    assert run.returncode == 1
    assert run.stderr.decode().splitlines()[-1] == f"{PROG}: {says}"


def test_a_reader_that_goes_away_ends_it_quietly(tmp_path):
    log = tmp_path / "long.log"
    log.write_bytes(b"40\n" * 100000)
    err = tmp_path / "err"
    status = subprocess.run(
        ["bash", "-c", f'"$0" -m ctlword "$1" 2>"$2" | head -n 1 >/dev/null; echo "${{PIPESTATUS[0]}}"',
         sys.executable, str(log), str(err)],
        capture_output=True, check=True, timeout=60).stdout
    assert err.read_bytes() == b""
    assert status == b"0\n"


def long_log(path, lines=60000):
    """A log of many chunks' words, each on its line."""
    path.write_bytes(b"".join(b"%08x\n" % (k * 2654435761 % 2**32) for k in range(lines)))
    return str(path)


@pytest.mark.parametrize("mode", [[], ["--json"], ["--where", "bop == 12"]])
def test_rows_of_many_chunks_are_the_same_written_beside_the_reading_or_not(tmp_path, mode):
    # To a file of its own the rows after the first chunk's are written by
    # the row maker's thread; to the file standard error goes to as well,
    # in turn with the reading, so that an input's error stays in its place.
    log = long_log(tmp_path / "long.log")
    args = [sys.executable, "-m", "ctlword", *mode, log, "no-such-file", log]
    alone, shared = tmp_path / "alone", tmp_path / "shared"
    with open(alone, "wb") as out:
        assert subprocess.run(args, stdout=out, stderr=subprocess.DEVNULL).returncode == 1
    with open(shared, "wb") as out:
        assert subprocess.run(args, stdout=out, stderr=out).returncode == 1
    said = f"{PROG}: no-such-file: No such file or directory\n".encode()
    rows = alone.read_bytes().splitlines(keepends=True)
    assert len(alone.read_bytes()) > 8 * 64 * 1024  # rows of many chunks
    first = len(rows) // 2 + (0 if mode == ["--json"] else 1)  # the table's header is once
    assert shared.read_bytes() == b"".join(rows[:first]) + said + b"".join(rows[first:])


def test_a_file_that_cannot_grow_is_a_line_and_1(tmp_path):
    import resource

    def small():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (10 << 20, 10 << 20))  # past the first chunk's rows

    log = long_log(tmp_path / "long.log")
    with open(tmp_path / "out", "wb") as out:
        run = subprocess.run([sys.executable, "-m", "ctlword", "--json", log], stdout=out,
                             stderr=subprocess.PIPE, preexec_fn=small, timeout=60)
    assert (run.returncode, run.stderr.decode()) == (1, f"{PROG}: standard output: File too large\n")


def test_interrupted_while_the_reader_reads_nothing_is_130():
    # The rows after the first chunk's, written by the row maker's thread,
    # fill the pipe; the reading waits for the writing, and an interrupt
    # still ends it.
    p = subprocess.Popen([sys.executable, "-m", "ctlword", "--json"], stdin=subprocess.PIPE,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    p.stdin.write(b"40\n")
    p.stdin.flush()
    assert p.stdout.readline().startswith(b"{")
    for _ in range(4):  # chunks of 2 MB of rows each, handed over: two are held
        p.stdin.write(b"40\n" * 2000)
        p.stdin.flush()
        time.sleep(0.2)
    assert p.poll() is None
    p.send_signal(signal.SIGINT)
    assert p.wait(timeout=10) == 130
    assert p.stderr.read() == b""
    for stream in (p.stdin, p.stdout, p.stderr):
        stream.close()


def test_interrupted_is_130():
    p = subprocess.Popen([sys.executable, "-m", "ctlword"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE)
    p.stdin.write(b"40\n")
    p.stdin.flush()
    assert p.stdout.readline().startswith(b"line")
    time.sleep(0.2)
    p.send_signal(signal.SIGINT)
    _, err = p.communicate(timeout=10)
    assert (p.returncode, err) == (130, b"")


def test_json_rows_keep_to_their_schema(tmp_path):
    jsonschema = pytest.importorskip("jsonschema")
    with open(os.path.join(os.environ["CTLWORD_EXPORTS"], "trace.schema.json"), encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    check = jsonschema.Draft202012Validator(schema)
    dump = tmp_path / "dump.bin"
    dump.write_bytes(bytes(range(8)))
    outputs = [trace("--json", "--find", FIND, TRACE), trace("--json", "--fields", "bop,atype", WORDS),
               trace("--json", "--raw", "be", str(dump)), trace("--json", "--diff", TRACE, WORDS)]
    found = [json.loads(line) for run in outputs for line in run.stdout.splitlines()]
    found += [ctlword.decode(w).to_dict() for w in (0, 0x40, 0xC0170845, 0xFFFFFFFF)]
    assert len(found) > 10
    for row in found:
        check.validate(row)
    # A value with another's text, a value beyond its field, a field that
    # is not one: each is refused.
    row = found[0]
    for field, wrong in (("bop", {"value": 12, "text": "0"}), ("zmode", {"value": 8, "text": "zgte"}),
                         ("colour", {"value": 0, "text": "0"})):
        assert not check.is_valid({**row, field: wrong}), (field, wrong)


# --where: the words for which a condition holds, the condition parsed by
# the module; each case beside the same condition written in Python on the
# module's Word.
# Values are numbers here and names come from the table, so that renaming
# a value leaves the cases as they are.
NAMES = {f.name: {v: n for n, v in f.names.items()} for f in ctlword.FIELDS}
ONE_BIT = next(f.name for f in ctlword.FIELDS if f.width == 1)
BOP_TEXTS = next(f.texts for f in ctlword.FIELDS if f.name == "bop")
# A text of opcode's that several of its values share, and those values, as
# a list says them.
SHARED_TEXT = next((", ".join(map(str, vs[:-1])) + f" and {vs[-1]}", t) for t in ctlword.FIELDS[0].texts
                   for vs in [[v for v, u in enumerate(ctlword.FIELDS[0].texts) if u == t]] if len(vs) > 1)
OPCODE, BOP = NAMES["opcode"], NAMES["bop"]
CONDITIONS = [
    (f"atype == {NAMES['atype'][4]} and bop != {BOP[12]}", lambda w: w.atype == 4 and w.bop != 12),
    (f"opcode in ({OPCODE[8]}, {OPCODE[12].upper()}, 0xd)", lambda w: w.opcode in (8, 12, 13)),
    (f"not {ONE_BIT}", lambda w: not getattr(w, ONE_BIT)),
    ("warns", lambda w: w.warns),
    ("reserved", lambda w: bool(w.reserved or w.reserved_bits)),
    ("bop >= 12 or (zmode < 2 and not solid)", lambda w: w.bop >= 12 or (w.zmode < 2 and not w.solid)),
    ("not (opacity > 3) and bitmod <= 4 and pattern != 1", lambda w: w.opacity <= 3 and w.bitmod <= 4 and w.pattern != 1),
    (f"bop == {BOP[8]} or bop == {BOP[14]}", lambda w: w.bop in (8, 14)),
    ("bop == 0XC or opacity == 0xF or zmode == 0", lambda w: w.bop == 12 or w.opacity == 15 or w.zmode == 0),
    # A value by the text the report gives it, as encode takes it: bare
    # where it is one word, else quoted.
    (f"bop == {BOP_TEXTS[12]} or bop in ('{BOP_TEXTS[2]}', \"{BOP_TEXTS[3]}\")",
     lambda w: w.bop in (12, 2, 3)),
]
SOME_WORDS = [0, 0x40, 0xC0040, 0xFFFFFFFF, 0x80, 0x8000, 0xC0170845, 0x12345678, 0xC8848, 0x4C0846, 0x80000000]


@pytest.mark.parametrize("text, holds", CONDITIONS, ids=[c[0] for c in CONDITIONS])
def test_where_holds_as_written(text, holds):
    where = ctlword.where(text)
    assert [where(w) for w in SOME_WORDS] == [holds(ctlword.decode(w)) for w in SOME_WORDS]
    assert [where(ctlword.decode(w)) for w in SOME_WORDS] == [where(w) for w in SOME_WORDS]
    log = "".join(f"{w:x}\n" for w in SOME_WORDS).encode()
    found, status, err = rows("--where", text, stdin=log)
    want = [w for w in SOME_WORDS if holds(ctlword.decode(w))]
    assert [w for _, _, w in found] == want
    assert (status, err) == ((0, "") if want else (1, f"{PROG}: no word for which {text!r} holds\n"))


@settings(max_examples=100, deadline=None)
@given(st.lists(st.integers(min_value=0, max_value=2**32 - 1), max_size=50), st.sampled_from(CONDITIONS))
def test_where_on_any_words(words, condition):
    where = ctlword.where(condition[0])
    assert [where(w) for w in words] == [condition[1](ctlword.decode(w)) for w in words]


# The same condition on a buffer of words, or on fields_of's columns: a
# numpy bool array, to filter a numpy or pandas table by; a list of bools
# for the array module's. The mask and the predicate agree on every word;
# the columns hold no reserved bit, so a condition that reads them is
# refused on columns, never answered from the values alone.
def test_where_masks_words_and_columns():
    import array

    numpy = pytest.importorskip("numpy")
    words = numpy.array(SOME_WORDS, dtype="u4")
    for text, holds in CONDITIONS:
        where = ctlword.where(text)
        want = [holds(ctlword.decode(w)) for w in SOME_WORDS]
        mask = where.mask(words)
        assert mask.dtype == numpy.bool_ and mask.tolist() == want, text
        assert where.mask(array.array("I", SOME_WORDS)) == want, text
        assert where.mask(words.byteswap().tobytes(), byteorder="big") == want, text
        if "reserved" in text:
            with pytest.raises(ValueError, match="^reserved reads the reserved bits, which fields_of's columns do "
                                                 "not hold: give mask the words themselves$"):
                where.mask(ctlword.fields_of(words))
            continue
        assert where.mask(ctlword.fields_of(words)).tolist() == want, text
        assert where.mask(ctlword.fields_of(array.array("I", SOME_WORDS))) == want, text


@settings(max_examples=100, deadline=None)
@given(st.lists(st.integers(min_value=0, max_value=2**32 - 1), max_size=50), st.sampled_from(CONDITIONS))
def test_a_mask_is_the_predicate_word_by_word(words, condition):
    import array

    where = ctlword.where(condition[0])
    assert where.mask(array.array("I", words)) == [where(w) for w in words]


@pytest.mark.parametrize("text, says", [
    ("colour == 1", "no field is named 'colour' (there are " + ", ".join(f.name for f in ctlword.FIELDS[:-1])
     + f" and {ctlword.FIELDS[-1].name}, and warns and reserved)"),
    ("bop == 16", "bop is from 0 to 15, not 16"),
    ("atype == nosuch", "no value of atype has the name or the text 'nosuch' (there are "
     + ", ".join(n for n, v in ctlword.FIELDS[1].names.items() if n != list(ctlword.FIELDS[1].names)[-1])
     + f" and {list(ctlword.FIELDS[1].names)[-1]}, the texts, or a number from 0 to 7)"),
    # A text that several values share names none of them.
    (f"opcode == '{SHARED_TEXT[1]}'", f"opcode: '{SHARED_TEXT[1]}' is the text of {SHARED_TEXT[0]}; give one of "
     "them as a number"),
    ("bop == 'S", "a ' without its end"),
    ("bop == 012", "'012' has a leading 0, which C reads as octal and the tool as hexadecimal: write the number "
     "without it, or with 0x"),
    ("bop == 0x", "'0x' is no number"),
    ("opcode in (1, 2", "a '(' without its ')'"),
    ("(warns", "a '(' without its ')'"),
    ("warns and", "the condition ends where a field should stand"),
    ("bop ==", "a value of bop should stand where the condition ends"),
    ("bop = 1", "'=' is no part of a condition"),
    ("warns warns", "'warns' where the condition should end"),
    ("opcode in bitblt", "'in' takes a list of values in parentheses"),
])
def test_where_refuses_what_cannot_be_meant(text, says):
    run = trace("--where", text, TRACE)
    assert (run.returncode, run.stderr.decode().splitlines()[-1]) == (2, f"{PROG}: error: --where {text!r}: {says}")
    with pytest.raises(ValueError) as e:
        ctlword.where(text)
    assert str(e.value) == says


# With --fields and --changed-only, each does what it says: the marks are
# against the word before in the log, shown or not.
def test_where_with_fields_and_changed_only():
    # Words about the table's first warning: two that warn and two that do
    # not, a third field changing between them; which warn, and what changed
    # from the word before each in the log, as the module reads them.
    with open(os.path.join(os.environ["CTLWORD_EXPORTS"], "layout.json"), encoding="utf-8") as f:
        rule = json.load(f)["warnings"][0]
    by_name = {f.name: f for f in ctlword.FIELDS}
    when, other = by_name[rule["field"]], by_name[rule["other"]]
    third = next(f for f in ctlword.FIELDS if f.name not in (when.name, other.name))
    warning = rule["value"] << when.low | ((rule["other_value"] + 1) & other.max) << other.low
    quiet = rule["value"] << when.low | rule["other_value"] << other.low
    words = [warning, quiet, warning | 1 << third.low, quiet | 1 << third.low]
    log = "".join(f"{w:x}\n" for w in words).encode()
    d = [ctlword.decode(w) for w in words]
    warned = [k for k in range(len(words)) if d[k].warns]
    assert warned == [0, 2]
    found = [json.loads(r) for r in trace("--json", "--where", "warns", "--fields", third.name,
                                          stdin=log).stdout.splitlines()]
    assert [(r["line"], r["changed"], sorted(r)) for r in found] == [
        (k + 1, [third.name] if k and getattr(d[k], third.name) != getattr(d[k - 1], third.name) else [],
         sorted(["changed", "file", "line", third.name, "warning", "word"])) for k in warned]
    only = trace("--where", "warns", "--changed-only", "--fields", other.name, stdin=log).stdout.splitlines()
    assert [int(r.split()[0]) for r in only[1:]] == [
        k + 1 for k in warned if k == warned[0] or getattr(d[k], other.name) != getattr(d[k - 1], other.name)]


# Where no row is shown, nothing is: no header, as grep prints nothing.
@pytest.mark.parametrize("args, log", [
    (["--where", "bop == nor"], b"40\n"),
    (["--find", r"ctl=(\w+)"], b"none\n"),
    ([], b"zz\n"),
])
def test_no_row_no_header(args, log):
    run = trace(*args, stdin=log)
    assert (run.returncode, run.stdout) == (1, b"")


# - as a dump's file is standard output, as - as an input is standard input:
# the same bytes as the file, and no file named -.
@pytest.mark.parametrize("option", ["--vcd", "--pcap"])
def test_a_dump_to_standard_output_is_the_file_s_bytes(tmp_path, option):
    to_file = trace(option, str(tmp_path / "dump"), TRACE)
    to_stdout = trace(option, "-", TRACE, cwd=tmp_path)
    assert (to_file.returncode, to_file.stdout, to_stdout.returncode) == (0, b"", 0)
    assert to_stdout.stdout == (tmp_path / "dump").read_bytes() and to_stdout.stderr == to_file.stderr
    assert os.listdir(tmp_path) == ["dump"]


# --diff A B: the words aligned as diff aligns lines, each changed pair the
# word removed then the word added, marked where its fields differ from the
# removed one; diff's status.
def test_diff_of_two_logs(tmp_path):
    a, b = tmp_path / "a.log", tmp_path / "b.log"
    a.write_bytes(b"40\nc0040\n41\n50\n")
    b.write_bytes(b"40\nc0048\n50\n60\n")
    found = [json.loads(r) for r in trace("--json", "--diff", str(a), str(b)).stdout.splitlines()]
    assert [(r["file"], r["line"], r["word"], r["changed"]) for r in found] == [
        (str(a), 2, 0xC0040, []), (str(b), 2, 0xC0048, [f.name for f in ctlword.FIELDS
                                                         if ctlword.decode(0xC0040).text(f.name)
                                                         != ctlword.decode(0xC0048).text(f.name)]),
        (str(a), 3, 0x41, []), (str(b), 4, 0x60, [])]
    run = trace("--diff", str(a), str(b))
    table = run.stdout.decode().splitlines()
    assert run.returncode == 1
    assert [r.split()[:2] for r in table[1:]] == [[f"-{a}:2", "000c0040"], [f"+{b}:2", "000c0048"],
                                                  [f"-{a}:3", "00000041"], [f"+{b}:4", "00000060"]]
    # Every word starts in one column, the header's too.
    assert len({line.index(" 000") for line in table[1:]}) == 1 and table[0].index("word") == table[1].index("000")
    same = trace("--diff", str(a), str(a))
    assert (same.returncode, same.stdout, same.stderr) == (0, b"", b"")  # as diff: nothing to show


@settings(max_examples=40, deadline=None)
@given(st.lists(st.sampled_from([0x40, 0xC0040, 0x41]), max_size=12),
       st.lists(st.sampled_from([0x40, 0xC0040, 0x41]), max_size=12))
@example(old=[0x40], new=[0x40, 0x40])  # the same first word and the same last: one word, not two
@example(old=[0x40, 0x41, 0x40], new=[0x40, 0x40])
def test_a_diff_takes_one_log_to_the_other(tmp_path_factory, old, new):
    # The words the diff keeps of each log are the same words, in order,
    # each row it shows is a word of its log, and its status says whether
    # the logs differ.
    work = tmp_path_factory.mktemp("diff")
    a, b = work / "a.log", work / "b.log"
    a.write_text("".join(f"{w:x}\n" for w in old))
    b.write_text("".join(f"{w:x}\n" for w in new))
    run = trace("--json", "--diff", str(a), str(b))
    shown = [json.loads(r) for r in run.stdout.splitlines()]
    assert all(r["side"] == ("-" if r["file"] == str(a) else "+") for r in shown)
    gone = {r["line"] for r in shown if r["side"] == "-"}
    came = {r["line"] for r in shown if r["side"] == "+"}
    assert all(r["word"] == (old if r["side"] == "-" else new)[r["line"] - 1] for r in shown)
    assert [w for k, w in enumerate(old, 1) if k not in gone] == [w for k, w in enumerate(new, 1) if k not in came]
    assert run.returncode == (1 if old != new else 0)  # as diff: two empty logs are the same
    # As few words removed and added as diff itself finds.
    gnu = subprocess.run(["diff", "--minimal", str(a), str(b)], capture_output=True, text=True).stdout
    assert len(gone) + len(came) == len([line for line in gnu.splitlines() if line[:2] in ("< ", "> ")])


# A word removed and another added lines later are a removal and an
# addition, as diff shows 2d1 and 3a3, not one changed pair; a removal and
# an addition in one place are.
def test_a_diff_pairs_only_what_was_changed_in_place(tmp_path):
    a, b = tmp_path / "a.log", tmp_path / "b.log"
    a.write_bytes(b"40\n41\n42\n")
    b.write_bytes(b"40\n42\n43\n")
    shown = [json.loads(r) for r in trace("--json", "--diff", str(a), str(b)).stdout.splitlines()]
    assert [(r["side"], r["line"], r["word"], r["changed"]) for r in shown] == [
        ("-", 2, 0x41, []), ("+", 3, 0x43, [])]
    b.write_bytes(b"40\n50\n42\n")
    shown = [json.loads(r) for r in trace("--json", "--diff", str(a), str(b)).stdout.splitlines()]
    assert [(r["side"], r["line"], r["word"]) for r in shown] == [("-", 2, 0x41), ("+", 2, 0x50)]
    assert shown[1]["changed"] == [f.name for f in ctlword.FIELDS
                                   if getattr(ctlword.decode(0x41), f.name) != getattr(ctlword.decode(0x50), f.name)]


# --where with --diff narrows both logs before they are compared.
def test_where_narrows_both_logs_of_a_diff(tmp_path):
    a, b = tmp_path / "a.log", tmp_path / "b.log"
    a.write_bytes(b"c0040\n41\nc0048\n")
    b.write_bytes(b"42\nc0040\nc0049\n")
    run = trace("--json", "--where", f"bop == {BOP[12]}", "--diff", str(a), str(b))
    shown = [json.loads(r) for r in run.stdout.splitlines()]
    assert run.returncode == 1
    assert [(r["side"], r["line"], r["word"]) for r in shown] == [("-", 3, 0xC0048), ("+", 3, 0xC0049)]


@pytest.mark.parametrize("args, status, says", [
    (["--diff", "no-such-file", TRACE], 2, f"{PROG}: no-such-file: No such file or directory"),
    (["--diff", TRACE, TRACE, WORDS], 2, f"{PROG}: error: --diff compares its two logs: it takes no other file "
     "and no --changed-only"),
    (["--changed-only", "--diff", TRACE, TRACE], 2, f"{PROG}: error: --diff compares its two logs: it takes no "
     "other file and no --changed-only"),
    (["--pcap", "-", "--diff", TRACE, TRACE], 2, f"{PROG}: error: --pcap and --vcd each write the words of the "
     "logs: one of them, and no --diff"),
    (["--pcap", "a.pcap", "--vcd", "a.vcd", TRACE], 2, f"{PROG}: error: --pcap and --vcd each write the words of "
     "the logs: one of them, and no --diff"),
])
def test_diff_trouble_is_2(args, status, says):
    run = trace(*args)
    assert (run.returncode, run.stderr.decode().splitlines()[-1]) == (status, says)


# With more than one input each row's first column is wide enough for its
# file's name and line, so every word starts in one column.
def test_the_first_column_holds_file_and_line(tmp_path):
    long = tmp_path / ("a-rather-long-name-for-a-log" + ".log")
    long.write_bytes(b"40\nc0040\n")
    table = trace(WORDS, str(long)).stdout.decode().splitlines()
    starts = {line.index(" " + line.split()[1]) for line in table[1:]}
    assert len(starts) == 1 and table[0].index("word") == min(starts) + 1


# What cannot mean what it seems is marked on its row: a found text of more
# than 32 bits (a 64-bit write), read as the tool reads it; a reserved value;
# a reserved bit set. JSON names them; the table marks them; the end says
# how many texts were wider.
def test_wider_texts_and_reserved_values_are_marked():
    opcode = ctlword.FIELDS[0]
    reserved = next(v for v in range(opcode.max + 1) if v in opcode.reserved)
    bit = next(b for b in range(32) if ctlword.RESERVED_MASK >> b & 1)
    log = (f"W 8 0xfe803e00 0x00000010000c0040\nW 4 0xfe803e00 0x{reserved:x}\n"
           f"W 4 0xfe803e00 0x{1 << bit:x}\nW 4 0xfe803e00 0x40\n").encode()
    args = ["--find", r"W \d 0x[0-9a-f]+ (0x[0-9a-f]+)"]
    run = trace("--json", *args, stdin=log)
    found = [json.loads(r) for r in run.stdout.splitlines()]
    assert [r["word"] for r in found] == [0xFFFFFFFF, reserved, 1 << bit, 0x40]
    assert [r.get("wider") for r in found] == [True, None, None, None]
    assert found[1][opcode.name] == {"value": reserved, "text": opcode.texts[reserved], "reserved": True}
    assert "reserved" not in found[3][opcode.name]
    assert [r.get("reserved_bits") for r in found[1:]] == [None, [bit], None]
    assert run.stderr.decode() == f"{PROG}: 1 found text held more than 32 bits, read as ffffffff as the tool reads them (marked wider)\n"
    table = trace(*args, stdin=log).stdout.decode().splitlines()
    assert table[1].endswith("wider than 32 bits") and table[3].endswith(f"reserved bits {bit}")
    assert re.search(rf" ![ *]{reserved} {re.escape(opcode.texts[reserved])}", table[2]), table[2]
    assert "!" not in table[4] and "wider" not in table[4] and "reserved bits" not in table[4]
    # to_dict names them as the rows do.
    d = ctlword.decode(reserved | 1 << bit).to_dict()
    assert d[opcode.name]["reserved"] is True and d["reserved_bits"] == [bit]


# The patterns whose words the row maker finds itself, each with the bits
# of text its log's lines are made of here: its literal, pieces of it, its
# set's characters and others.
FAST_CASES = [
    (r"0xfe803e00 0x([0-9a-f]+)", ["0xfe803e00 0x", "0xfe803e00 0", "0x", "c0040", "fe803e00 0x", "g"]),
    (r"ctl=(?P<word>[0-9a-fA-F]+)", ["ctl=", "ctl", "=", "c0040", "FfA", "ctl=ctl="]),
    (r"a\.a([a-]+)", ["a.a", "a.", "a", "-", ".", "a.a.a"]),
    (r"w([0-9]+)", ["w", "ww", "9", "09", "x"]),
    # The literal in groups of its own, as users write an address they keep.
    (r"1 (0xfe803e00) 0x(?P<word>[0-9a-f]+)", ["1 0xfe803e00 0x", "1 0x", "0xfe803e00 0x", "c0040", "1 1 "]),
    (r"(?:(ctl)\t)=(?P<word>[\x30-\x39]+)", ["ctl\t=", "ctl", "\t", "=", "12", "ctl\t=ctl\t="]),
]
NOISE = [" ", "\n", "\r\n", "\r", "zz", "é", "\udcff"]


def both_readings(pattern, chunk):
    """The rows, counts and line count of a chunk, from the row maker's own
    finding and from re's."""
    from ctlword._trace.find import _Found

    compiled = re.compile(pattern, re.MULTILINE)
    fast, slow = _Found([(compiled, compiled.groupindex.get("word", 1))]), _Found(
        [(compiled, compiled.groupindex.get("word", 1))], fast=False)
    assert fast.simple is not None and slow.simple is None
    made = []
    for found in (fast, slow):
        rows = ctlword._ctlword._TraceRows(True, [], False, False)
        rows.start("", '"-"')
        count = found.feed(rows, chunk, 7)
        made.append((count, bytes(rows.take()), rows.words, rows.skipped, rows.wider))
    return made


@pytest.mark.parametrize("pattern, chunk", [
    (r"w([0-9]+)", b"w9w9\nw9ww9w\n"),  # a literal right after a match, and one with no word after it
    (r"ctl=(?P<word>[0-9a-fA-F]+)", b"ctl=ctl=c0040 ctl="),  # no line feed at the end
    (r"0xfe803e00 0x([0-9a-f]+)", b"0xfe803e00 0xfe803e00 0xc0040\r\n\xff0xfe803e00 0x1234567890\n"),
    (r"a\.a([a-]+)", b"a.a.a-a\n\na.a"),
    # Matches at every place of a block of sixteen, and one that ends the chunk.
    pytest.param(r"ctl=(?P<word>[0-9a-fA-F]+)", b"".join(b"x" * k + b"ctl=1\n" for k in range(40)) + b"ctl=ctl=2",
                 id="every-place-of-a-block"),
    # More line feeds between two words than a count of sixteen at a time holds.
    pytest.param(r"w([0-9]+)", b"w1\n" + b"\n" * 9000 + b"w2\n" + b"\n" * 5000, id="many-line-feeds"),
])
def test_the_row_maker_finds_what_re_finds_at_the_edges(pattern, chunk):
    fast, slow = both_readings(pattern, chunk)
    assert fast == slow and fast[2] > 0


@settings(max_examples=400, deadline=None)
@given(st.data())
def test_the_row_maker_finds_what_re_finds(data):
    pattern, pieces = data.draw(st.sampled_from(FAST_CASES))
    chunk = "".join(data.draw(st.lists(st.sampled_from(pieces + NOISE), max_size=40)))
    chunk = chunk.encode("utf-8", "surrogateescape")
    fast, slow = both_readings(pattern, chunk if chunk.endswith(b"\n") or not chunk else chunk + b"\n")
    assert fast == slow


@pytest.mark.parametrize("pattern", [r"x([^a]+)", r"x([a-f]+)y", r"(?i)x([a-f]+)", r"é([a-f]+)", r"x([a-f]*)",
                                     r"x\d([a-f]+)", r"x([a-f\n]+)", r"x([a-f]+)|y([a-f]+)",
                                     r"(?P<time>x)=(?P<word>[a-f]+)", r"(?:x)+(?P<word>[a-f]+)",
                                     r"(?P<word>x)([a-f]+)", r"(?i:x)([a-f]+)", r"x(?:y)?([a-f]+)",
                                     r"x([a-f]+?)", r"x([\w]+)"])
def test_other_patterns_are_left_to_re(pattern):
    from ctlword._trace.find import _simple

    assert _simple(re.compile(pattern, re.MULTILINE)) is None


def test_a_plain_run_imports_no_more_than_it_needs():
    # A run of plain words reads no JSON, names no value by its enum, and
    # needs none of the rooms of the dumps, the diff or the filter process.
    rooms = ("json", "ctlword._values", "ctlword._trace.dumps", "ctlword._trace.diff", "ctlword._trace.gtkwave")
    script = ("import runpy, sys\nsys.argv = ['ctlword', sys.argv[1]]\n"
              "try:\n    runpy.run_module('ctlword', run_name='__main__')\nexcept SystemExit:\n    pass\n"
              f"print(' '.join(m for m in {rooms!r} if m in sys.modules))")
    run = subprocess.run([sys.executable, "-c", script, WORDS], capture_output=True, check=True)
    assert run.stdout.decode().splitlines()[-1] == ""


@settings(max_examples=300, deadline=None)
@given(st.one_of(st.text(), st.text(st.characters(max_codepoint=127))))
@example("logs/trace.log")
@example('a"b')
@example("a\\b")
@example("a\x7fb")
def test_a_file_s_json_name_is_json_s(name):
    from ctlword._trace.output import _json_string

    assert _json_string(name) == json.dumps(name)


# --pcap's packets read back as libpcap lays a record out: each word at its
# line in seconds, or at the time its line holds to the nanosecond (the head
# then says nanoseconds), 4 bytes of it, most significant first.
@pytest.mark.parametrize("find, log, magic, stamps", [
    (None, b"40\nzz\nc0040\n", 0xA1B2C3D4, [(1, 0), (3, 0)]),
    (r"\[ *(?P<time>[0-9.]+)\] ctl=(?P<word>\w+)", b"[ 4294967296.5] ctl=40\n[12.000000001] ctl=c0040\n",
     0xA1B23C4D, [(0, 500_000_000), (12, 1)]),
])
def test_pcap_packets_read_back(find, log, magic, stamps):
    import struct

    run = trace(*(["--find", find] if find else []), "--pcap", "-", stdin=log)
    data = run.stdout
    assert struct.unpack_from("<I", data)[0] == magic
    records = [struct.unpack_from("<IIII4s", data, 24 + 20 * k) for k in range((len(data) - 24) // 20)]
    assert len(data) == 24 + 20 * len(records)
    assert [(s, f) for s, f, _, _, _ in records] == stamps
    assert [(caplen, size, int.from_bytes(w, "big")) for _, _, caplen, size, w in records] == [
        (4, 4, 0x40), (4, 4, 0xC0040)]
