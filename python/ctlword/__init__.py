# SPDX-License-Identifier: MIT
"""The drawing-control word of the graphics accelerator's drawing engine.

Everything here is the ctlword tool's own C++ (its reader, its split and its
report) and the decoder's table of fields, through an extension module: a
report is the tool's, byte for byte, and every text is the table's.

    >>> import ctlword
    >>> w = ctlword.decode(ctlword.read_hexval("c0040"))
    >>> w.text("bop")
    'S'
    >>> ctlword.encode(atype="blk - block write mode", bop="S") == w.word
    True

python3 -m ctlword turns a log of words into a table, or into JSON.
"""

from ._ctlword import (
    FIELDS,
    RESERVED_MASK,
    Field,
    Word,
    decode,
    encode,
    fields_of,
    read_hexval,
    report,
)

__all__ = [
    "FIELDS",
    "RESERVED_MASK",
    "Field",
    "Word",
    "decode",
    "encode",
    "fields_of",
    "read_hexval",
    "report",
]
