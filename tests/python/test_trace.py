# SPDX-License-Identifier: MIT
"""python3 -m ctlword, the trace table, run as a user runs it: its whole
output on a small log in both formats, and its errors."""

import json
import os
import subprocess
import sys

import pytest

import ctlword

HERE = os.path.dirname(os.path.abspath(__file__))
TRACE = os.path.join(HERE, "trace.log")
WORDS = os.path.join(HERE, "words.log")
# The pattern the expected outputs were made with (ctlword_regen reads it too).
with open(os.path.join(HERE, "trace.find"), encoding="ascii") as f:
    FIND = f.read().rstrip("\n")


def trace(*args, stdin=b""):
    return subprocess.run([sys.executable, "-m", "ctlword", *args], input=stdin, capture_output=True)


def expected(name):
    with open(os.path.join(HERE, name), encoding="ascii") as f:
        return f.read()


BEHIND = "tests/python/{} differs (diff above); if the change is meant, run ctlword_regen and look at git diff"


def test_table_of_a_log():
    run = trace("--find", FIND, TRACE)
    assert (run.returncode, run.stderr) == (0, b"")
    assert run.stdout.decode("ascii") == expected("trace.txt"), BEHIND.format("trace.txt")


def test_json_of_a_log():
    run = trace("--json", "--find", FIND, TRACE)
    assert (run.returncode, run.stderr) == (0, b"")
    assert run.stdout.decode("ascii") == expected("trace.jsonl"), BEHIND.format("trace.jsonl")


def test_json_rows_are_the_modules():
    rows = [json.loads(line) for line in trace("--json", "--find", FIND, TRACE).stdout.splitlines()]
    # The lines with a match, counted over the whole input.
    assert [r["line"] for r in rows] == [2, 3, 5, 6]
    assert [r["changed"] for r in rows][:3] == [[], ["bop"], []]
    for r in rows:
        word = ctlword.decode(r["word"])
        assert {k: v for k, v in r.items() if k not in ("line", "warning", "changed")} == word.to_dict()
        assert r["warning"] is word.warns


def test_each_line_is_read_as_the_tool_reads_its_argument():
    # Standard input, and a line with no digit (or none at all) reads as 0.
    rows = trace("--json", stdin=open(WORDS, "rb").read()).stdout.splitlines()
    assert [json.loads(r)["word"] for r in rows] == [0x40, 0xC0040, 0, 0, 0xFFFFFFFF]


def test_lines_count_across_files():
    rows = trace("--json", WORDS, "-", WORDS, stdin=b"1\n").stdout.splitlines()
    assert [json.loads(r)["line"] for r in rows] == list(range(1, 12))


def test_a_pattern_without_a_group_reads_the_match():
    rows = trace("--json", "--find", "[0-9a-f]{8}", TRACE).stdout.splitlines()
    assert [json.loads(r)["word"] for r in rows] == [0x40, 0xC0040, 0xC0040, 0xFFFFFFFF]


@pytest.mark.parametrize(
    "args, status, says",
    [
        (["no-such-file"], 1, "no-such-file: No such file or directory"),
        ([HERE], 1, "Is a directory"),
        (["--find", "([0-9", TRACE], 2, "bad --find pattern"),
        (["--no-such-option"], 2, "unrecognized arguments"),
    ],
)
def test_errors_are_a_line_and_a_status(args, status, says):
    run = trace(*args)
    assert run.returncode == status
    assert says in run.stderr.decode()
    assert b"Traceback" not in run.stderr


def test_an_unreadable_file_leaves_the_others_read():
    run = trace("--json", "no-such-file", WORDS)
    assert run.returncode == 1
    assert len(run.stdout.splitlines()) == 5
    assert run.stderr.decode().count("\n") == 1


def test_a_reader_that_goes_away_ends_it_quietly(tmp_path):
    log = tmp_path / "long.log"
    log.write_bytes(b"40\n" * 100000)
    err = tmp_path / "err"
    status = subprocess.run(
        ["bash", "-c", f'"$0" -m ctlword "$1" 2>"$2" | head -n 1 >/dev/null; echo "${{PIPESTATUS[0]}}"',
         sys.executable, str(log), str(err)],
        capture_output=True, check=True).stdout
    assert err.read_bytes() == b""
    assert status == b"0\n"
