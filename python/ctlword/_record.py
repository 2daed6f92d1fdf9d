# SPDX-License-Identifier: MIT
"""A ctlword::control_word record as a debugger reads it, for GDB's and
LLDB's views alike: the word its members make (the reserved bits from its
word member, which no member holds), as `ctlword EXPR` reports it, and the
line a view heads the record with."""

from __future__ import annotations

from typing import Optional

from . import FIELDS, decode
from ._ctlword import Field


def wider_than(f: Field) -> str:
    """What marks a member too wide for its field."""
    return f"wider than {f.name}'s {f.width} {'bit' if f.width == 1 else 'bits'}"


def made(members: dict[str, int], word: int, what: str) -> tuple[Optional[int], str]:
    """The word the members make, or None and why none: a member too wide
    for its field, named as what.member."""
    for f in FIELDS:
        if not 0 <= members[f.name] <= f.max:
            return None, f"{what}.{f.name} is {members[f.name]}, {wider_than(f)}"
    return decode(word & 0xFFFFFFFF).replace(**members).word, ""


def heading(members: dict[str, int], word: int) -> str:
    """The word the members make, as the report gives it; where the word
    member holds another (a record changed member by member), that too;
    where a member is too wide, that there is no word."""
    made_word, why = made(members, word, "")
    if made_word is None:
        return f"no word: {why.lstrip('.')}"
    if made_word != word & 0xFFFFFFFF:
        return f"{made_word:#010x} (its word member holds {word & 0xFFFFFFFF:#010x})"
    return f"{made_word:#010x}"
