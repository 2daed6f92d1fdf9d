# SPDX-License-Identifier: MIT
"""A command line refused: one line on standard error, and the status 2."""

from __future__ import annotations

import sys

from .. import TYPE_CHECKING

if TYPE_CHECKING:
    from typing import NoReturn

PROG = "python3 -m ctlword"


def _refuse(message: str) -> NoReturn:
    """Bad usage: one line on standard error, and the status 2, as grep
    and diff say it (argparse's own refusals come here too)."""
    sys.stderr.write(f"{PROG}: error: {message}\n")
    sys.exit(2)
