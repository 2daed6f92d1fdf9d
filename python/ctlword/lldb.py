# SPDX-License-Identifier: MIT
"""ctlword in LLDB, through the module (the tool's own C++, no copy of the
layout):

    (lldb) command script import ctlword.lldb

gives the command `ctlword EXPR`, which prints the tool's report of the
expression's value, and a summary for ctlword::control_word that names
each field's value. A value that is not an integer, or is wider than 32
bits, is LLDB's own one-line error. Debian's lldb-14 finds its Python
module only with /usr/lib/llvm-14/lib/python3.11/dist-packages on
PYTHONPATH.
"""

from __future__ import annotations

from typing import Any

import lldb  # type: ignore[import]  # LLDB's own, inside LLDB alone

from . import FIELDS, decode, report


def _named(word: int) -> str:
    w = decode(word)
    parts = []
    for f in FIELDS:
        value = getattr(w, f.name)
        names = {v: n for n, v in f.names.items()}
        parts.append(f"{f.name}={value} ({names[value]})" if value in names else f"{f.name}={value}")
    return f"{word:#010x}: " + ", ".join(parts)


def _word(value: Any, what: str) -> tuple[int, str]:
    """The value as a word, or why it is none."""
    if value.GetError().Fail():
        return 0, value.GetError().GetCString() or f"cannot evaluate {what}"
    flags = value.GetType().GetCanonicalType().GetTypeFlags()
    if not flags & (lldb.eTypeIsInteger | lldb.eTypeIsEnumeration):
        return 0, f"ctlword: {what} is not an integer"
    number = value.GetValueAsSigned() if flags & lldb.eTypeIsSigned else value.GetValueAsUnsigned()
    if number < 0 and value.GetByteSize() <= 4:
        return number & 0xFFFFFFFF, ""  # a signed 32-bit word, as the engine sees its bits
    if not 0 <= number <= 0xFFFFFFFF:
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
    """ctlword::control_word: the word and each field's value and name."""
    return _named(value.GetChildMemberWithName("word").GetValueAsUnsigned() & 0xFFFFFFFF)


def __lldb_init_module(debugger: Any, internal: dict[str, Any]) -> None:
    debugger.HandleCommand(f"command script add -f {__name__}.command ctlword")
    debugger.HandleCommand(f"type summary add -F {__name__}.summary ctlword::control_word")
