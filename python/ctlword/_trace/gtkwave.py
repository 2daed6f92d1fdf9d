# SPDX-License-Identifier: MIT
"""GTKWave's translate filter process for a field or the word
(--gtkwave-filter)."""

from __future__ import annotations

import sys

from .. import FIELDS
from .usage import _refuse


def _gtkwave_filter(name: str) -> int:
    """GTKWave's translate filter process: each line a value as GTKWave
    shows it, in hexadecimal; each answer one line, flushed, the field's
    text (the word's report, its lines joined by "; ", for word); a value
    that is not all digits (x, z) or too wide is given back as it came."""
    from .. import report
    from .._contracts import REPORT_JOINER

    by_name = {f.name: f for f in FIELDS}
    if name != "word" and name not in by_name:
        _refuse(f"--gtkwave-filter: ctlword has no field named {name!r} (it has {', '.join(by_name)}, and word)")
    field = by_name.get(name)
    digits = frozenset("0123456789abcdefABCDEF")
    for line in sys.stdin:
        given = line.strip()
        # Hexadecimal digits alone, as GTKWave writes a value: what int()
        # would take besides (a sign, _, digits outside ASCII) is no value.
        value = int(given, 16) if given and digits.issuperset(given) else -1
        if field is not None and 0 <= value <= field.max:
            said = field.texts[value]
        elif field is None and 0 <= value <= 0xFFFFFFFF:
            said = REPORT_JOINER.join(report(value).splitlines()[1:])
        else:
            said = given
        sys.stdout.write(said + "\n")
        sys.stdout.flush()
    return 0
