# SPDX-License-Identifier: MIT
"""A large log of the engine's register writes, made fast with numpy: lines
of one width, 'W 4 12.345678 1 0xfe803e00 0x' and a random word, every
997th line a read ('R ...') that a pattern for the writes does not match.
The page's test reads a gibibyte of it, and so does its benchmark."""
import numpy as np

HEAD = b"W 4 12.345678 1 0xfe803e00 0x"
# The pattern a user writes for these lines.
PATTERN = r"^W 4 \S+ 1 0xfe803e00 0x([0-9a-f]+)"


def write_log(path, size, seed=38):
    """About size bytes of log at path, in whole lines."""
    width = len(HEAD) + 9
    rng = np.random.default_rng(seed)
    digits = np.frombuffer(b"0123456789abcdef", np.uint8)
    left = max(size // width, 1)
    with open(path, "wb") as f:
        while left:
            n = min(1 << 20, left)
            lines = np.empty((n, width), np.uint8)
            lines[:, :len(HEAD)] = np.frombuffer(HEAD, np.uint8)
            words = rng.integers(0, 1 << 32, n, dtype=np.uint64)
            for k in range(8):
                lines[:, len(HEAD) + k] = digits[(words >> np.uint64(28 - 4 * k)) & np.uint64(15)]
            lines[:, -1] = ord("\n")
            lines[::997, 0] = ord("R")
            f.write(lines.tobytes())
            left -= n


def checksum(words, lines):
    """The page's checksum of a log's words and their lines: the sum of
    (word ^ line) * 2654435761, each modulo 2^32, modulo 2^32."""
    w = np.asarray(words, dtype=np.uint64)
    n = np.asarray(lines, dtype=np.uint64)
    return int((((w ^ n) * np.uint64(2654435761)) & np.uint64(0xFFFFFFFF)).sum()) & 0xFFFFFFFF
