# SPDX-License-Identifier: MIT
"""The word in Wireshark, as its users run it: python3 -m ctlword --pcap
writes a capture of words, and Debian's tshark reads it with the dissector
ctlword-derive made (ctlword.lua): each field decoded with the report's
text, the display filter of the report's warning picking exactly the words
the tool warns of, and tshark's expert statistics counting them.

The environment names tshark (CTLWORD_TSHARK), the dissector
(CTLWORD_DISSECTOR), the layout (CTLWORD_LAYOUT) and the module's folder
(CTLWORD_PYTHON_DIR).
"""
import json
import os
import re
import subprocess
import sys

import pytest

sys.path.insert(0, os.environ["CTLWORD_PYTHON_DIR"])
import ctlword  # noqa: E402  (the build's module)

GOLDEN = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "golden")
sys.path.insert(0, os.path.dirname(GOLDEN))
from golden import golden_words  # noqa: E402

# The golden words, a word with each value of each field, and some others.
WORDS = sorted({int(w, 16) for w in golden_words(GOLDEN)}
               | {v << f.low for f in ctlword.FIELDS for v in range(f.max + 1)}
               | {0x12345678, 0x9ABCDEF0, 0x0F0F0F0F})


@pytest.fixture(scope="module")
def capture(tmp_path_factory):
    path = tmp_path_factory.mktemp("pcap") / "words.pcap"
    log = "".join(f"{w:x}\n" for w in WORDS).encode()
    run = subprocess.run([sys.executable, "-m", "ctlword", "--pcap", str(path)], input=log, capture_output=True,
                         env={**os.environ, "PYTHONPATH": os.environ["CTLWORD_PYTHON_DIR"]})
    assert (run.returncode, run.stdout, run.stderr) == (0, b"", b"")
    return path


def tshark(capture, *args):
    run = subprocess.run([os.environ["CTLWORD_TSHARK"], "-X", "lua_script:" + os.environ["CTLWORD_DISSECTOR"],
                          "-r", str(capture), *args], capture_output=True, text=True, timeout=120)
    assert run.returncode == 0, run.stderr
    assert "Lua" not in run.stderr and "error" not in run.stderr.lower(), run.stderr
    return run.stdout


def test_each_packet_is_its_word_in_order(capture):
    fields = [f.name for f in ctlword.FIELDS]
    args = ["-T", "fields", "-E", "separator=,"] + [a for name in ["word", *fields] for a in ("-e", "ctlword." + name)]
    got = [line.split(",") for line in tshark(capture, *args).splitlines()]
    assert [int(row[0], 16) for row in got] == WORDS
    for row, word in zip(got, WORDS):
        w = ctlword.decode(word)
        assert [int(v) for v in row[1:]] == [getattr(w, name) for name in fields], hex(word)


def test_each_field_is_shown_with_the_report_s_text(capture):
    shown = tshark(capture, "-V").split("Drawing-control word")[1:]
    assert len(shown) == len(WORDS)
    for text, word in zip(shown, WORDS):
        w = ctlword.decode(word)
        for f in ctlword.FIELDS:
            value = getattr(w, f.name)
            assert f"= {f.name}: {w.text(f.name)} ({value})" in text, (hex(word), f.name)


def test_the_warning_s_filter_picks_the_words_the_tool_warns_of(capture):
    warns = [w for w in WORDS if ctlword.decode(w).warns]
    assert warns and len(warns) < len(WORDS)
    with open(os.environ["CTLWORD_LAYOUT"], encoding="utf-8") as f:
        rules = json.load(f)["warnings"]
    condition = " || ".join(f"(ctlword.{r['field']} == {r['value']} && ctlword.{r['other']} != {r['other_value']})"
                            for r in rules)
    picked = tshark(capture, "-Y", condition, "-T", "fields", "-e", "ctlword.word")
    assert [int(v, 16) for v in picked.split()] == warns
    # Each expert item carries the report's own warning line; with one
    # warning in the table, once a word that warns.
    stats = tshark(capture, "-q", "-z", "expert")
    for r in rules:
        count = rf"{len(warns)}" if len(rules) == 1 else r"\d+"
        assert re.search(rf"^\s*{count}\s+Protocol\s+CTLWORD\s+{re.escape(r['text'])}$", stats, re.M), stats


def test_a_capture_that_cannot_be_written_is_one_line_and_no_file(tmp_path):
    target = tmp_path / "no-such-folder" / "words.pcap"
    run = subprocess.run([sys.executable, "-m", "ctlword", "--pcap", str(target)], input=b"40\n",
                         capture_output=True, env={**os.environ, "PYTHONPATH": os.environ["CTLWORD_PYTHON_DIR"]})
    assert run.returncode == 1
    assert run.stderr.decode().startswith("python3 -m ctlword: ") and run.stderr.count(b"\n") == 1
    assert not target.parent.exists()


def test_reserved_values_and_bits_are_notes_as_the_language_server_says_them(capture):
    from ctlword.lsp import reserved_notes

    got = tshark(capture, "-T", "fields", "-E", "separator=/t", "-E", "aggregator=~",
                 "-e", "ctlword.reserved_bits", "-e", "_ws.expert.message")
    rows = got.splitlines()
    assert len(rows) == len(WORDS)
    for row, word in zip(rows, WORDS):
        bits, messages = row.split("\t")
        w = ctlword.decode(word)
        notes = "; ".join(reserved_notes(word))
        assert int(bits, 16) == word & ctlword.RESERVED_MASK, hex(word)
        assert (messages.split("~") if messages else []) == [m for m in [*w.warnings, notes] if m], hex(word)
    assert any(word >> 31 for word in WORDS)  # bit 31 among them, which no field shows


def test_each_packet_stands_at_the_time_its_line_holds(tmp_path):
    # A log with stamps, written to standard output as - asks, read by tshark
    # from its standard input; the stamps to the nanosecond.
    log = b"W 1.5 80000000\nW 2.000000123 6\nW 0.25 40\nW 7 c0040\n"
    run = subprocess.run([sys.executable, "-m", "ctlword", "--find", r"W (?P<time>\S+) (?P<word>\w+)", "--pcap", "-"],
                         input=log, capture_output=True, cwd=tmp_path,
                         env={**os.environ, "PYTHONPATH": os.environ["CTLWORD_PYTHON_DIR"]})
    assert (run.returncode, run.stderr) == (0, b"") and os.listdir(tmp_path) == []
    read = subprocess.run([os.environ["CTLWORD_TSHARK"], "-X", "lua_script:" + os.environ["CTLWORD_DISSECTOR"],
                           "-r", "-", "-T", "fields", "-E", "separator=,", "-e", "frame.time_epoch",
                           "-e", "ctlword.word"], input=run.stdout, capture_output=True, text=False, timeout=120)
    assert read.returncode == 0, read.stderr
    assert read.stdout.decode().splitlines() == [
        "1.500000000,0x80000000", "2.000000123,0x00000006", "0.250000000,0x00000040", "7.000000000,0x000c0040"]
