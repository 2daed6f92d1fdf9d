# SPDX-License-Identifier: MIT
"""ctlword in LLDB, through the module (the tool's own C++, no copy of the
layout):

    (lldb) command script import ctlword.lldb

gives the command `ctlword EXPR`, which prints the tool's report of the
expression's value (an integer, a reference to one, or a
ctlword::control_word, whose report is that of the word its members make),
and a summary for ctlword::control_word that shows each member the program
holds with its value's name, a member too wide for its field marked as
such. A value that is no word is LLDB's own one-line error, which says what
was given. Debian's lldb-14 finds its Python
module only with /usr/lib/llvm-14/lib/python3.11/dist-packages on
PYTHONPATH.
"""

from __future__ import annotations

from typing import Any

import lldb  # type: ignore[import]  # LLDB's own, inside LLDB alone

from . import FIELDS, report
from ._record import heading, made, wider_than


def _members(value: Any) -> dict[str, int]:
    return {f.name: int(value.GetChildMemberWithName(f.name).GetValueAsUnsigned()) for f in FIELDS}


def _word_member(value: Any) -> int:
    return int(value.GetChildMemberWithName("word").GetValueAsUnsigned())


def _named(value: Any) -> str:
    """The word the members make, as ctlword EXPR reports it, then each
    member as the program holds it, with its value's name; a value too
    wide for its field is marked, never cut."""
    parts = []
    members = _members(value)
    for f in FIELDS:
        member = members[f.name]
        names = {v: n for n, v in f.names.items()}
        if member > f.max:
            parts.append(f"{f.name}={member} ({wider_than(f)})")
        else:
            parts.append(f"{f.name}={member} ({names[member]})" if member in names else f"{f.name}={member}")
    return f"{heading(members, _word_member(value))}: " + ", ".join(parts)


def _is_record(value: Any) -> bool:
    return bool(value.GetType().GetCanonicalType().GetUnqualifiedType().GetName() == "ctlword::control_word")


def _word(value: Any, what: str) -> tuple[int, str]:
    """The value as a word, or why it is none."""
    if value.GetError().Fail():
        return 0, value.GetError().GetCString() or f"cannot evaluate {what}"
    if value.GetType().IsReferenceType():
        value = value.Dereference()
    if _is_record(value):
        word, why = made(_members(value), _word_member(value), what)
        return (0, f"ctlword: {why}") if word is None else (word, "")
    flags = value.GetType().GetCanonicalType().GetTypeFlags()
    if not flags & (lldb.eTypeIsInteger | lldb.eTypeIsEnumeration):
        return 0, f"ctlword: {what} is not an integer"
    number = value.GetValueAsSigned() if flags & lldb.eTypeIsSigned else value.GetValueAsUnsigned()
    if number < 0 and value.GetByteSize() <= 4:
        return number & 0xFFFFFFFF, ""  # a signed 32-bit word, as the engine sees its bits
    if number < 0:
        return 0, f"ctlword: {what} is {number}, a negative number, not a word"
    if number > 0xFFFFFFFF:
        return 0, f"ctlword: {what} is {number:#x}, wider than the 32-bit word"
    return number, ""


def command(debugger: Any, argument: str, context: Any, result: Any, internal: dict[str, Any]) -> None:
    """ctlword EXPR: the ctlword tool's report of the value of EXPR."""
    if not argument.strip():
        result.SetError("usage: ctlword EXPR")
        return
    frame = context.GetFrame()
    target = debugger.GetSelectedTarget()
    value = frame.EvaluateExpression(argument) if frame.IsValid() else target.EvaluateExpression(argument)
    word, error = _word(value, argument)
    if error:
        result.SetError(error)
        return
    result.AppendMessage(report(word).rstrip("\n"))


def summary(value: Any, internal: dict[str, Any]) -> str:
    """ctlword::control_word: the word and each member with its value's name."""
    return _named(value)


def __lldb_init_module(debugger: Any, internal: dict[str, Any]) -> None:
    debugger.HandleCommand(f"command script add -f {__name__}.command ctlword")
    debugger.HandleCommand(f"type summary add -F {__name__}.summary ctlword::control_word")
