# SPDX-License-Identifier: MIT
"""What the tests of the files made from the table share: ctlword-derive and
the tool as the build made them (under the emulator in a cross build), the
build's exports, and the layout as the tool itself shows it."""
import difflib
import json
import os
import shlex
import subprocess

import pytest


def _command(variable):
    return [*shlex.split(os.environ.get("CTLWORD_EMULATOR", "")), os.environ[variable]]


@pytest.fixture(scope="session")
def derive():
    """Runs ctlword-derive with arguments; gives the finished process."""
    def run(*args, **kwargs):
        return subprocess.run([*_command("CTLWORD_DERIVE"), *args], capture_output=True, **kwargs)
    return run


@pytest.fixture(scope="session")
def report():
    """The tool's report of a word, as its lines."""
    tool = _command("CTLWORD_TOOL")
    cache = {}

    def of(word):
        if word not in cache:
            run = subprocess.run([*tool, f"{word:x}"], capture_output=True, check=True)
            cache[word] = run.stdout.decode("ascii").split("\n")[:-1]
        return cache[word]
    return of


@pytest.fixture(scope="session")
def layout(derive):
    """ctlword-derive's layout-json, read by Python's own JSON reader."""
    return json.loads(derive("layout-json", check=True).stdout)


@pytest.fixture(scope="session")
def exports():
    return os.environ["CTLWORD_EXPORTS"]


def changed_lines(before, after):
    """The lines of before that after changes, and the lines after adds:
    a warning is a line of its own, so a word that gives one adds it."""
    changed, added = [], []
    for op, i1, i2, j1, j2 in difflib.SequenceMatcher(a=before, b=after, autojunk=False).get_opcodes():
        if op in ("replace", "delete"):
            changed.extend(range(i1, i2))
        if op in ("replace", "insert"):
            added.extend(after[j1 + (i2 - i1):j2])
    return tuple(changed), added


@pytest.fixture(scope="session")
def shown(report):
    """The layout as the tool shows it, from its reports alone: each field
    as (lowest bit, width, its line among the field lines of the report of
    0), a field being the bits whose word alone changes the same line of
    that report; and the bits that change no line."""
    zero = report(0)[1:]  # the value line changes with every bit
    fields, reserved = [], []
    for bit in range(32):
        changed, _ = changed_lines(zero, report(1 << bit)[1:])
        assert len(changed) <= 1, f"bit {bit} alone changes lines {changed} of the report of 0"
        if not changed:
            reserved.append(bit)
        elif fields and fields[-1][2] == changed[0] and fields[-1][0] + fields[-1][1] == bit:
            fields[-1] = (fields[-1][0], fields[-1][1] + 1, changed[0])
        else:
            fields.append((bit, 1, changed[0]))
    return fields, reserved
