# SPDX-License-Identifier: MIT
"""ctlword in GDB, through the module (the tool's own C++, no copy of the
layout). Inside GDB:

    (gdb) python import ctlword.gdb

gives the command `ctlword EXPR`, which prints the tool's report of the
expression's value, and a pretty-printer for ctlword::control_word that
shows each field's value with its name (or its text, for a value that has
none). A value that is not an integer, or is wider than 32 bits, is GDB's
own one-line error.
"""

from __future__ import annotations

from typing import Any, Iterator, Optional

import gdb  # type: ignore[import]  # GDB's own, inside GDB alone

from . import FIELDS, decode, report
from ._ctlword import Word


def said(word: Word, name: str) -> str:
    """A field's value with its name, or its text where it has none."""
    value = getattr(word, name)
    field = next(f for f in FIELDS if f.name == name)
    names = {v: n for n, v in field.names.items()}
    return f"{value} ({names[value]})" if value in names else f"{value} ({field.texts[value]!r})"


def word_of(value: Any, what: str) -> int:
    """The value as a word, or GDB's error, one line."""
    if value.type.strip_typedefs().code not in (gdb.TYPE_CODE_INT, gdb.TYPE_CODE_ENUM, gdb.TYPE_CODE_CHAR,
                                                gdb.TYPE_CODE_BOOL):
        raise gdb.GdbError(f"ctlword: {what} is not an integer")
    number = int(value)
    if not 0 <= number <= 0xFFFFFFFF:
        if number < 0 and value.type.sizeof <= 4:
            return number & 0xFFFFFFFF  # a signed 32-bit word, as the engine sees its bits
        raise gdb.GdbError(f"ctlword: {what} is {number:#x}, wider than the 32-bit word")
    return number


class Command(gdb.Command):  # type: ignore[misc]
    """ctlword EXPR: the ctlword tool's report of the value of EXPR, a
    32-bit drawing-control word."""

    def __init__(self) -> None:
        super().__init__("ctlword", gdb.COMMAND_DATA, gdb.COMPLETE_EXPRESSION)

    def invoke(self, argument: str, from_tty: bool) -> None:
        if not argument.strip():
            raise gdb.GdbError("usage: ctlword EXPR")
        try:
            value = gdb.parse_and_eval(argument)
        except gdb.error as e:
            raise gdb.GdbError(str(e)) from None
        gdb.write(report(word_of(value, argument)))


class Printer:
    """ctlword::control_word: the word, and each field's value and name."""

    def __init__(self, value: Any) -> None:
        self.word = decode(int(value["word"]) & 0xFFFFFFFF)

    def to_string(self) -> str:
        return f"ctlword::control_word {self.word.word:#010x}"

    def children(self) -> Iterator[tuple[str, str]]:
        for f in FIELDS:
            yield f.name, said(self.word, f.name)


def lookup(value: Any) -> Optional[Printer]:
    name = value.type.strip_typedefs().unqualified().tag
    return Printer(value) if name == "ctlword::control_word" else None


Command()
gdb.pretty_printers.append(lookup)
