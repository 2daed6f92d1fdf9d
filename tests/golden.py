# SPDX-License-Identifier: MIT
"""The golden words, from the list beside their reports (tests/golden/words),
for the Python tests and the page's test."""
import os


def golden_words(golden_dir):
    """The words in hexadecimal, as the list gives them; each has its report in WORD.txt."""
    with open(os.path.join(golden_dir, "words"), encoding="ascii") as f:
        return [line.split()[0] for line in f if line.strip() and not line.startswith("#")]
