# SPDX-License-Identifier: MIT
"""ctlword in GDB, through the module (the tool's own C++, no copy of the
layout). Inside GDB:

    (gdb) python import ctlword.gdb

gives the command `ctlword EXPR`, which prints the tool's report of the
expression's value (an integer, a reference to one, or a
ctlword::control_word, whose report is that of the word its members make),
and a pretty-printer for ctlword::control_word that shows each member the
program holds with its value's name (or its text, for a value that has
none), a member too wide for its field marked as such. A value that is no
word is GDB's own one-line error, which says what was given.
"""

from __future__ import annotations

from typing import Any, Iterator, Optional

import gdb  # type: ignore[import]  # GDB's own, inside GDB alone

from . import FIELDS, report
from ._ctlword import Field
from ._record import heading, made, wider_than


def said(field: Field, value: int) -> str:
    """A member's value with its name, or its text where it has none; a value
    too wide for the field is marked, never cut."""
    if not 0 <= value <= field.max:
        return f"{value} ({wider_than(field)})"
    names = {v: n for n, v in field.names.items()}
    return f"{value} ({names[value]})" if value in names else f"{value} ({field.texts[value]!r})"


def _is_record(value: Any) -> bool:
    return bool(value.type.strip_typedefs().unqualified().tag == "ctlword::control_word")


def _members(value: Any) -> dict[str, int]:
    return {f.name: int(value[f.name]) for f in FIELDS}


def _record_word(value: Any, what: str) -> int:
    """The word a record's members make, its reserved bits from its word."""
    word, why = made(_members(value), int(value["word"]), what)
    if word is None:
        raise gdb.GdbError(f"ctlword: {why}")
    return word


def word_of(value: Any, what: str) -> int:
    """The value as a word, or GDB's error, one line."""
    if value.type.strip_typedefs().code in (gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF):
        value = value.referenced_value()
    if _is_record(value):
        return _record_word(value, what)
    if value.type.strip_typedefs().code not in (gdb.TYPE_CODE_INT, gdb.TYPE_CODE_ENUM, gdb.TYPE_CODE_CHAR,
                                                gdb.TYPE_CODE_BOOL):
        raise gdb.GdbError(f"ctlword: {what} is not an integer")
    number = int(value)
    if number < 0 and value.type.sizeof <= 4:
        return number & 0xFFFFFFFF  # a signed 32-bit word, as the engine sees its bits
    if number < 0:
        raise gdb.GdbError(f"ctlword: {what} is {number}, a negative number, not a word")
    if number > 0xFFFFFFFF:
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
    """ctlword::control_word: the word its members make, as ctlword EXPR
    reports it, and each member as the program holds it, with its value's
    name."""

    def __init__(self, value: Any) -> None:
        self.value = value

    def to_string(self) -> str:
        return f"ctlword::control_word {heading(_members(self.value), int(self.value['word']))}"

    def children(self) -> Iterator[tuple[str, str]]:
        for f in FIELDS:
            yield f.name, said(f, int(self.value[f.name]))


def lookup(value: Any) -> Optional[Printer]:
    return Printer(value) if _is_record(value) else None


Command()
gdb.pretty_printers.append(lookup)
