# SPDX-License-Identifier: MIT
"""The trace in GTKWave, through its own tools: python3 -m ctlword --vcd
writes a Value Change Dump of a log, the word, each field and the warning a
signal and a row a time step; Debian's gtkwave converts it to its own FST
format and back (vcd2fst, fst2vcd), and the changes that come back are the
words' own. The translate filter process answers each value as GTKWave asks
it, a line in and a line out.

The environment names vcd2fst and fst2vcd (CTLWORD_VCD2FST, CTLWORD_FST2VCD)
and the module's folder (CTLWORD_PYTHON_DIR).
"""
import os
import subprocess
import sys

import pytest

sys.path.insert(0, os.environ["CTLWORD_PYTHON_DIR"])
import ctlword  # noqa: E402  (the build's module)

ENV = {**os.environ, "PYTHONPATH": os.environ["CTLWORD_PYTHON_DIR"]}
WORDS = [0x40, 0xC0040, 0xC0040, 0x41, 0xFFFFFFFF, 0] + [v << f.low for f in ctlword.FIELDS for v in (1, f.max)]


def changes(vcd):
    """Each signal's value at each time it is given, as {time: {name: value}}."""
    names, out, time = {}, {}, None
    for line in vcd.splitlines():
        parts = line.split()
        if parts[:1] == ["$var"]:
            names[parts[3]] = parts[4]
        elif line.startswith("#"):
            time = int(line[1:])
        elif time is not None and line and line[0] in "01":
            out.setdefault(time, {})[names[line[1:]]] = int(line[0])
        elif time is not None and line.startswith("b"):
            value, code = line[1:].split()
            out.setdefault(time, {})[names[code]] = int(value, 2)
    return out


@pytest.fixture(scope="module")
def dump(tmp_path_factory):
    path = tmp_path_factory.mktemp("vcd") / "words.vcd"
    run = subprocess.run([sys.executable, "-m", "ctlword", "--vcd", str(path)],
                         input="".join(f"{w:x}\n" for w in WORDS).encode(), capture_output=True, env=ENV)
    assert (run.returncode, run.stdout, run.stderr) == (0, b"", b"")
    return path


def test_each_time_step_is_a_word_s_changes(dump):
    got = changes(dump.read_text())
    last = {}
    for time, word in enumerate(WORDS, start=1):
        w = ctlword.decode(word)
        now = {"word": word, **{f.name: getattr(w, f.name) for f in ctlword.FIELDS}, "warning": int(w.warns)}
        assert got.get(time, {}) == {k: v for k, v in now.items() if last.get(k) != v}, hex(word)
        last = now


def test_gtkwave_s_own_tools_give_the_same_changes_back(dump, tmp_path):
    fst = tmp_path / "words.fst"
    subprocess.run([os.environ["CTLWORD_VCD2FST"], str(dump), str(fst)], check=True, capture_output=True)
    back = subprocess.run([os.environ["CTLWORD_FST2VCD"], str(fst)], check=True, capture_output=True, text=True)
    assert changes(back.stdout) == changes(dump.read_text())


@pytest.mark.parametrize("name", [f.name for f in ctlword.FIELDS] + ["word"])
def test_the_filter_process_answers_each_value_as_it_comes(name):
    field = next((f for f in ctlword.FIELDS if f.name == name), None)
    values = list(range(field.max + 1)) if field else [0x40, 0xC0040]
    with subprocess.Popen([sys.executable, "-m", "ctlword", "--gtkwave-filter", name], stdin=subprocess.PIPE,
                          stdout=subprocess.PIPE, env=ENV, text=True) as p:
        for value in values:  # one at a time, as GTKWave asks, each answered before the next
            p.stdin.write(f"{value:X}\n")
            p.stdin.flush()
            want = field.texts[value] if field else "; ".join(ctlword.report(value).splitlines()[1:])
            assert p.stdout.readline() == want + "\n", (name, value)
        p.stdin.write("xz\n")
        p.stdin.flush()
        assert p.stdout.readline() == "xz\n"
        p.stdin.close()
        assert p.wait(10) == 0


def test_a_dump_that_cannot_be_written_is_one_line_and_no_file(tmp_path):
    target = tmp_path / "no-such-folder" / "words.vcd"
    run = subprocess.run([sys.executable, "-m", "ctlword", "--vcd", str(target)], input=b"40\n",
                         capture_output=True, env=ENV)
    assert run.returncode == 1 and run.stderr.count(b"\n") == 1 and not target.parent.exists()
