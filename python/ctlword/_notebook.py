# SPDX-License-Identifier: MIT
"""A Word as Jupyter and IPython show it: its diagram in HTML, bit 31 left,
each field a cell with its value and its name, the reserved bits grey,
then its warnings and what it holds that the engine gives no meaning; and
as text, a line a field. The texts are the report's, the notes the
language server's."""

from __future__ import annotations

from . import TYPE_CHECKING

if TYPE_CHECKING:
    from typing import Any

    from ._ctlword import Word

# The cells' look: inline, so that a notebook that strips style sheets
# keeps it, and readable on a light page and a dark one alike.
_CELL = "border:1px solid #888;padding:2px 6px;text-align:center;font-family:monospace"
_RESERVED = _CELL + ";background:#ccc;color:#333"


def _runs() -> list[tuple[int, int, Any]]:
    """The word from bit 31 down: (high, low, field or None for reserved bits)."""
    from . import FIELDS, RESERVED_MASK

    by_high = {f.low + f.width - 1: f for f in FIELDS}
    runs: list[tuple[int, int, Any]] = []
    bit = 31
    while bit >= 0:
        if RESERVED_MASK >> bit & 1:
            low = bit
            while low > 0 and RESERVED_MASK >> (low - 1) & 1:
                low -= 1
            runs.append((bit, low, None))
            bit = low - 1
        else:
            f = by_high[bit]
            runs.append((bit, f.low, f))
            bit = f.low - 1
    return runs


def _bits(high: int, low: int) -> str:
    return str(high) if high == low else f"{high}:{low}"


def html(w: Word) -> str:
    """The word's diagram, warnings and notes, as HTML."""
    from html import escape

    from .lsp import reserved_notes

    names, bits, values = [], [], []
    for high, low, f in _runs():
        if f is None:
            set_bits = (w.word >> low) & ((1 << (high - low + 1)) - 1)
            names.append(f'<th style="{_RESERVED}" data-reserved="{_bits(high, low)}">reserved</th>')
            bits.append(f'<td style="{_RESERVED}">{_bits(high, low)}</td>')
            values.append(f'<td style="{_RESERVED}" data-reserved="{_bits(high, low)}" data-value="{set_bits}">'
                          f'{set_bits if set_bits else ""}</td>')
            continue
        value = getattr(w, f.name)
        name = {v: n for n, v in f.names.items()}.get(value, "")
        text = f.texts[value]
        style = _RESERVED if value in f.reserved else _CELL
        names.append(f'<th style="{_CELL}">{escape(f.name)}</th>')
        bits.append(f'<td style="{_CELL}">{_bits(high, low)}</td>')
        values.append(f'<td style="{style}" title="{escape(text)}" data-field="{escape(f.name)}" '
                      f'data-value="{value}" data-name="{escape(name)}" data-text="{escape(text)}">'
                      f'{value}{"<br>" + escape(name) if name else ""}</td>')
    rows = "".join(f"<tr>{''.join(r)}</tr>" for r in (names, bits, values))
    out = [f'<div class="ctlword-word"><p style="font-family:monospace"><b>0x{w.word:08x}</b></p>',
           f'<table style="border-collapse:collapse">{rows}</table>']
    out += [f'<p class="ctlword-warning" style="color:#b00"><b>{escape(t)}</b></p>' for t in w.warnings]
    out += [f'<p class="ctlword-reserved">{escape(note)}</p>' for note in reserved_notes(w.word)]
    return "".join(out) + "</div>"


def pretty(w: Word, p: Any, cycle: bool) -> None:
    """The word as IPython's pretty printer shows it: a line a field, with
    its value, name and text, then the warnings and notes."""
    from . import FIELDS
    from .lsp import reserved_notes

    lines = [f"Word 0x{w.word:08x}"]
    for f in FIELDS:
        value = getattr(w, f.name)
        name = {v: n for n, v in f.names.items()}.get(value)
        lines.append(f"  {f.name} = {value}" + (f" ({name})" if name else "") + f": {f.texts[value]}")
    lines += [f"  warning: {t}" for t in w.warnings]
    lines += [f"  {note}" for note in reserved_notes(w.word)]
    p.text("\n".join(lines))
