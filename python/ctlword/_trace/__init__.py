# SPDX-License-Identifier: MIT
"""The trace table, python3 -m ctlword, a room a job; __main__ is the
command line alone:

- inputs: opening a log (a file, standard input, gzip), refusing what is
  no text, and reading it a chunk at a time into the row maker;
- find: the --find patterns, and every match of them on a line;
- output: writing rows to standard output, and a file's name as JSON;
- dumps: the words as a Value Change Dump (--vcd) or a capture (--pcap);
- diff: two logs aligned (--diff);
- gtkwave: GTKWave's translate filter process (--gtkwave-filter);
- words: a log's words as numpy arrays, for ctlword.read_words and
  ctlword.dask;
- usage: refusing a command line, in one line.
"""

from __future__ import annotations

from .. import TYPE_CHECKING

if TYPE_CHECKING:
    import argparse
    from typing import Any, Protocol

    # The command line, as argparse reads it.
    Args = argparse.Namespace

    class Out(Protocol):
        """Where rows go: standard output, a dump, or what --diff keeps."""

        def write(self, data: "bytes | memoryview", /) -> Any: ...

        def flush(self) -> Any: ...
