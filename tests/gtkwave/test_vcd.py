# SPDX-License-Identifier: MIT
"""The trace in GTKWave, through its own tools: python3 -m ctlword --vcd
writes a Value Change Dump of a log, the word, each field and the warning a
signal and a row a time step; Debian's gtkwave converts it to its own FST
format and back (vcd2fst, fst2vcd), and the changes that come back are the
words' own. The translate filter process answers each value as GTKWave asks
it, a line in and a line out. GTKWave itself, on a virtual display, opens
the dump with the save file the table makes, and shows each field's value
by the name its translate filter file gives.

The environment names vcd2fst and fst2vcd (CTLWORD_VCD2FST, CTLWORD_FST2VCD),
gtkwave and xvfb-run (CTLWORD_GTKWAVE, CTLWORD_XVFB_RUN), ctlword-derive
and the folder of the filter files (CTLWORD_DERIVE, CTLWORD_FILTERS), the
module's folder (CTLWORD_PYTHON_DIR), and cmake and the build folder, to
install from (CTLWORD_CMAKE, CTLWORD_BUILD_DIR).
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


def signals(word):
    w = ctlword.decode(word)
    return {"word": word, **{f.name: getattr(w, f.name) for f in ctlword.FIELDS}, "warning": int(w.warns)}


def step(before, after):
    """The signals that change from one word to the next, by the module."""
    was = signals(before) if before is not None else {}
    return {k: v for k, v in signals(after).items() if was.get(k) != v}


@pytest.fixture(scope="module")
def dump(tmp_path_factory):
    path = tmp_path_factory.mktemp("vcd") / "words.vcd"
    run = subprocess.run([sys.executable, "-m", "ctlword", "--vcd", str(path)],
                         input="".join(f"{w:x}\n" for w in WORDS).encode(), capture_output=True, env=ENV)
    assert (run.returncode, run.stdout, run.stderr) == (0, b"", b"")
    return path


def test_each_time_step_is_a_word_s_changes(dump):
    got = changes(dump.read_text())
    for time, (before, word) in enumerate(zip([None] + WORDS, WORDS), start=1):
        assert got.get(time, {}) == step(before, word), hex(word)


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
        # What is no value of the field, or not GTKWave's hexadecimal, comes
        # back as it came: x and z, a value wider than the field (or the
        # word), and what int() would read besides.
        for given in ["xz", f"{(field.max if field else 0xFFFFFFFF) + 1:X}", "100000000", "+1", "1_0", "\u0661"]:
            p.stdin.write(given + "\n")
            p.stdin.flush()
            assert p.stdout.readline() == given + "\n", (name, given)
        p.stdin.close()
        assert p.wait(10) == 0


def test_a_dump_that_cannot_be_written_is_one_line_and_no_file(tmp_path):
    target = tmp_path / "no-such-folder" / "words.vcd"
    run = subprocess.run([sys.executable, "-m", "ctlword", "--vcd", str(target)], input=b"40\n",
                         capture_output=True, env=ENV)
    assert run.returncode == 1 and run.stderr.count(b"\n") == 1 and not target.parent.exists()


# What GTKWave shows of each signal at each of the dump's times, written by
# its Tcl interface from the save file's signals, after the times in view.
SHOWN = """set out [open {%s} w]
puts $out "in view [gtkwave::getWindowStartTime] [gtkwave::getWindowEndTime]"
for {set t 1} {$t <= %d} {incr t} {
  gtkwave::setMarker $t
  foreach s [gtkwave::getDisplayedSignals] {
    puts $out "$t $s=[gtkwave::getTraceValueAtMarkerFromName $s]"
  }
}
close $out
gtkwave::/File/Quit
"""


def shown_in_gtkwave(dump, save, tmp_path, *options):
    """What GTKWave, started from / as a user would from anywhere, shows of
    the dump with the save file: the times in view, then each signal at
    each time; and what it said."""
    script, shown = tmp_path / "shown.tcl", tmp_path / "shown.txt"
    script.write_text(SHOWN % (shown, len(WORDS)))
    run = subprocess.run([os.environ["CTLWORD_XVFB_RUN"], "-a", os.environ["CTLWORD_GTKWAVE"], *options,
                          "-S", str(script), str(dump), str(save)], cwd="/", check=True, capture_output=True,
                         timeout=120)
    lines = shown.read_text().splitlines()
    return lines[0], lines[1:], run.stdout + run.stderr


def by_name():
    """What GTKWave shows of each signal at each time with the filters."""
    want = []
    for time, word in enumerate(WORDS, start=1):
        w = ctlword.decode(word)
        want.append(f"{time} ctlword.word[31:0]={word:08X}")
        for f in ctlword.FIELDS:
            want.append(f"{time} ctlword.{f.name}{'' if f.width == 1 else f'[{f.width - 1}:0]'}="
                        + f.texts[getattr(w, f.name)].strip())
        want.append(f"{time} ctlword.warning={int(w.warns)}")
    return want


def test_gtkwave_shows_each_field_by_its_value_s_name(dump, tmp_path):
    save = tmp_path / "ctlword.gtkw"
    with open(save, "wb") as f:
        subprocess.run([os.environ["CTLWORD_DERIVE"], "gtkwave-save", os.environ["CTLWORD_FILTERS"]],
                       stdout=f, check=True)
    _, shown, said = shown_in_gtkwave(dump, save, tmp_path)
    assert shown == by_name() and b"Could not open filter file" not in said


# The installed save file names the filters where they are installed: after
# cmake --install --prefix DIR, and (CTLWORD_INSTALLED_SAVE, from the
# package's own install under CI) in the package's /usr. Opened as the docs
# say, GTKWave shows the whole dump.
def installed_save(tmp_path):
    if os.environ.get("CTLWORD_INSTALLED_SAVE"):
        return os.environ["CTLWORD_INSTALLED_SAVE"]
    prefix = tmp_path / "prefix"
    subprocess.run([os.environ["CTLWORD_CMAKE"], "--install", os.environ["CTLWORD_BUILD_DIR"], "--prefix",
                    str(prefix), "--component", "dev"], check=True, capture_output=True)
    return prefix / "share" / "ctlword" / "ctlword.gtkw"


def test_an_installed_save_file_finds_its_filters_and_shows_the_whole_dump(dump, tmp_path):
    in_view, shown, said = shown_in_gtkwave(dump, installed_save(tmp_path), tmp_path,
                                            "--rcvar", "do_initial_zoom_fit yes")
    assert shown == by_name() and b"Could not open filter file" not in said
    start, end = (int(t) for t in in_view.split()[2:])
    assert start <= 1 and end >= len(WORDS)  # every word's time in view


TIMED = r"W 4 (?P<time>\S+) 1 0xfe803e00 0x(?P<word>[0-9a-f]+)"


def timed_dump(tmp_path, stamps):
    log = "".join(f"W 4 {t} 1 0xfe803e00 0x{w:08x} 0x0 0\nW 4 {t} 1 0xfe800004 0x1 0x0 0\n" for t, w in stamps)
    path = tmp_path / "timed.vcd"
    run = subprocess.run([sys.executable, "-m", "ctlword", "--find", TIMED, "--vcd", str(path)],
                         input=log.encode(), capture_output=True, env=ENV)
    return run, path


def test_a_group_named_time_gives_each_word_its_time_in_seconds(tmp_path):
    run, path = timed_dump(tmp_path, [("0.000001", 0x40), ("12.5", 0xC0040), ("12.500000002", 0x41), ("13", 0x41)])
    assert (run.returncode, run.stderr) == (0, b"")
    got = changes(path.read_text())
    assert sorted(got) == [1_000, 12_500_000_000, 12_500_000_002]  # at 13 s the word did not change
    assert path.read_text().endswith("\n#13000000001\n")  # the dump ends after the last word
    assert got[12_500_000_000] == step(0x40, 0xC0040)


@pytest.mark.parametrize("stamps, said", [
    ([("2.0", 0x40), ("1.5", 0xC0040)], b"line 3: time 1.5 is before the time of the word above"),
    ([("2.0", 0x40), ("soon", 0xC0040)], b"line 3: time 'soon' is not a number of seconds"),
    ([("2.0", 0x40), ("3.\u00b2", 0xC0040)], "line 3: time '3.\u00b2' is not a number of seconds".encode()),
])
def test_a_time_that_cannot_be_a_dump_s_is_one_line_and_no_file(tmp_path, stamps, said):
    run, path = timed_dump(tmp_path, stamps)
    assert run.returncode == 1 and run.stderr.count(b"\n") == 1 and said in run.stderr
    assert list(tmp_path.iterdir()) == []


def test_words_that_share_a_time_are_all_written_and_said(tmp_path):
    run, path = timed_dump(tmp_path, [("1.0", 0x40), ("1.0", 0xC0040), ("2.0", 0x41)])
    assert run.returncode == 0
    assert run.stderr == (b"python3 -m ctlword: 1 word shares its time with the word before: each is in the dump, "
                          b"and a viewer shows the last of each time\n")
    assert b"\n#1000000000\nb1000000 !\n" in path.read_bytes() and changes(path.read_text())[10**9] == signals(0xC0040)
