# SPDX-License-Identifier: MIT
"""ctlword in GDB and LLDB, as a user runs them: a small program built with
-g (program.cpp) is stopped in each debugger in batch mode; `ctlword EXPR`
must print the tool's report of the value, byte for byte, the record must
show every field with its value's name, and a value that is no word must be
the debugger's own one-line error, never a Python traceback. One batch runs
every command, each after a mark; each case reads what its command said.

The environment names the debuggers (CTLWORD_GDB, CTLWORD_LLDB), the
program (CTLWORD_DEBUGGEE), the tool (CTLWORD_TOOL) and the module's folder
(CTLWORD_PYTHON_DIR).
"""
import glob
import os
import subprocess
import sys

import pytest

sys.path.insert(0, os.environ["CTLWORD_PYTHON_DIR"])
import ctlword  # noqa: E402  (the build's module)

# Each command by name, run with no program started, then at stop().
BEFORE_RUN = [("no frame", "ctlword 0x40"), ("usage", "ctlword")]
STOPPED = [("word", "ctlword word"), ("all set", "ctlword all_set"), ("minus one, 32 bits", "ctlword minus_one_32"),
           ("not a word", "ctlword not_a_word"), ("too wide", "ctlword too_wide"),
           ("just wider", "ctlword just_wider"), ("minus one, 64 bits", "ctlword minus_one_64"),
           ("a cast", "ctlword (long)-1"), ("a reference", "ctlword cmds[3]"), ("a record", "ctlword job.ctl"),
           ("a member too wide", "ctlword wide")]
KINDS = ["gdb", "lldb"]
MARK = "=== "


def batch(kind):
    """Runs the debugger over every command; gives what it said after each mark."""
    debugger = os.environ.get(f"CTLWORD_{kind.upper()}")
    if not debugger:
        pytest.skip(f"no {kind}")
    program = os.environ["CTLWORD_DEBUGGEE"]
    env = dict(os.environ)
    paths = [os.environ["CTLWORD_PYTHON_DIR"]]
    python, record = ("script", "frame variable record") if kind == "lldb" else ("python", "print record")
    commands = ["command script import ctlword.lldb" if kind == "lldb" else "python import ctlword.gdb"]
    for name, command in BEFORE_RUN:
        commands += [f"{python} print('{MARK}{name}')", command]
    commands += ["breakpoint set -n stop" if kind == "lldb" else "break stop", "run"]
    shown = [("record", f"{record}"), ("job", f"{record.replace('record', 'job.ctl')}"),
             ("wide record", f"{record.replace('record', 'wide')}")]
    for name, command in STOPPED + shown:
        commands += [f"{python} print('{MARK}{name}')", command]
    commands += [f"{python} print('{MARK}end')"]
    if kind == "lldb":
        # Debian's lldb-14 looks for its own module in a folder that does not
        # exist: it is in llvm's dist-packages.
        paths += sorted(glob.glob("/usr/lib/llvm-*/lib/python3*/dist-packages"))
        # Sourced, so that an error is one line and the commands go on after it.
        script = os.path.join(os.path.dirname(program), "ctlword-test.lldb")
        with open(script, "w", encoding="ascii") as f:
            f.write("\n".join(commands) + "\n")
        argv = [debugger, "--no-lldbinit", "-b", "-o", f"command source -e false {script}", program]
    else:
        argv = [debugger, "-nx", "-batch", *[a for c in commands for a in ("-ex", c)], program]
    env["PYTHONPATH"] = os.pathsep.join(paths)
    done = subprocess.run(argv, capture_output=True, text=True, env=env, timeout=120)
    # Standard error comes after standard output; each error line is put
    # with its command by the order of the marks on standard output.
    said, name = {}, None
    for line in done.stdout.splitlines():
        if line.startswith(MARK):
            name = line[len(MARK):]
            said[name] = []
        elif name is not None:
            said[name].append(line)
    return {k: "\n".join(v) for k, v in said.items()}, done.stdout + done.stderr


@pytest.fixture(scope="module", params=KINDS)
def run(request):
    return request.param, *batch(request.param)


def tool_report(word):
    run = subprocess.run([os.environ["CTLWORD_TOOL"], f"{word:x}"], capture_output=True, text=True, check=True)
    return run.stdout.rstrip("\n")


# What the program did to its job's record after the split.
def changed(word):
    first, last = ctlword.FIELDS[0], ctlword.FIELDS[-1]
    w = ctlword.decode(word)
    return w.replace(**{f.name: (getattr(w, f.name) + 1) & f.max for f in (first, last)})


@pytest.mark.parametrize("name, word", [("no frame", 0x40), ("word", 0x40), ("all set", 0xFFFFFFFF),
                                        ("minus one, 32 bits", 0xFFFFFFFF), ("a reference", 0x40),
                                        ("a record", changed(0xC0848).word)])
def test_report_is_the_tool_s(run, name, word):
    _, said, _ = run
    assert tool_report(word) in said[name]


@pytest.mark.parametrize("error", ["usage: ctlword EXPR", "ctlword: not_a_word is not an integer",
                                   "ctlword: too_wide is 0x10000000000, wider than the 32-bit word",
                                   "ctlword: just_wider is 0x100000000, wider than the 32-bit word",
                                   "ctlword: minus_one_64 is -1, a negative number, not a word",
                                   "ctlword: (long)-1 is -1, a negative number, not a word",
                                   f"ctlword: wide.{ctlword.FIELDS[0].name} is {ctlword.FIELDS[0].max + 1}, wider than "
                                   f"{ctlword.FIELDS[0].name}'s {ctlword.FIELDS[0].width} "
                                   f"{'bit' if ctlword.FIELDS[0].width == 1 else 'bits'}"])
def test_no_word_is_one_line_of_error(run, error):
    _, _, everything = run
    assert error in everything.splitlines() or any(line.endswith(error) for line in everything.splitlines())


# Each member as the program holds it, with its value's name: the record
# split from a word, and the one the program changed after the split.
@pytest.mark.parametrize("name, record", [("record", ctlword.decode(0x40)), ("job", changed(0xC0848))])
def test_record_shows_each_member_with_its_name(run, name, record):
    kind, said, _ = run
    for f in ctlword.FIELDS:
        value = getattr(record, f.name)
        named = {v: n for n, v in f.names.items()}.get(value)
        shown = (f"{f.name}={value}" if kind == "lldb" else f"{f.name} = {value}") + (f" ({named})" if named else "")
        assert shown in said[name], f.name


def test_a_member_too_wide_is_marked_not_cut(run):
    kind, said, _ = run
    f = ctlword.FIELDS[0]
    value = f.max + 1
    mark = f"(wider than {f.name}'s {f.width} {'bit' if f.width == 1 else 'bits'})"
    assert (f"{f.name}={value} {mark}" if kind == "lldb" else f"{f.name} = {value} {mark}") in said["wide record"]


def test_no_traceback_and_every_command_ran(run):
    _, said, everything = run
    assert "Traceback" not in everything
    assert "end" in said


# The record is headed by the word its members make, as ctlword EXPR
# reports it; where its word member holds another (the job's record was
# changed member by member), that is said beside it; a member too wide
# makes no word.
@pytest.mark.parametrize("name, heading", [
    ("record", "0x00000040"),
    ("job", f"{changed(0xC0848).word:#010x} (its word member holds 0x000c0848)"),
    ("wide record", f"no word: {ctlword.FIELDS[0].name} is {ctlword.FIELDS[0].max + 1}, wider than "
                    f"{ctlword.FIELDS[0].name}'s {ctlword.FIELDS[0].width} "
                    f"{'bit' if ctlword.FIELDS[0].width == 1 else 'bits'}"),
])
def test_a_record_is_headed_by_the_word_its_members_make(run, name, heading):
    kind, said, _ = run
    assert (f"{heading}: " if kind == "lldb" else f"ctlword::control_word {heading}") in said[name], said[name]
