# SPDX-License-Identifier: MIT
"""A Word in Jupyter and IPython, through IPython's own DisplayFormatter:
text/html and text/plain for words of every kind, the HTML parsed and each
cell held to the layout as layout.json gives it (each field's value, name
and text, the reserved bits set), with the word's warnings and notes."""
import html.parser
import json
import os

import pytest

import ctlword

# Where IPython is missing this skips; under CI, which installs it, that fails.
if os.environ.get("CI") == "true":
    import IPython.core.formatters as formatters
else:
    formatters = pytest.importorskip("IPython.core.formatters")

with open(os.path.join(os.environ["CTLWORD_EXPORTS"], "layout.json"), encoding="utf-8") as f:
    LAYOUT = json.load(f)
RULE = LAYOUT["warnings"][0]
BY_NAME = {f["name"]: f for f in LAYOUT["fields"]}
WARNS = RULE["value"] << BY_NAME[RULE["field"]]["low"] | \
    ((RULE["other_value"] + 1) % (1 << BY_NAME[RULE["other"]]["width"])) << BY_NAME[RULE["other"]]["low"]
RESERVED_FIELD = next(f for f in LAYOUT["fields"] if f["reserved"])
WORDS = [0, 0xFFFFFFFF, 0x40, 0xC0040, WARNS, 1 << max(LAYOUT["reserved_bits"]),
         RESERVED_FIELD["reserved"][0] << RESERVED_FIELD["low"], 0x12345678]


class Cells(html.parser.HTMLParser):
    """Each value cell's data, the reserved runs' and the paragraphs."""

    def __init__(self):
        super().__init__()
        self.fields, self.reserved, self.paragraphs, self.within = {}, {}, [], None

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "td" and "data-field" in a:
            self.fields[a["data-field"]] = (int(a["data-value"]), a["data-name"], a["data-text"])
        if tag == "td" and "data-reserved" in a:
            self.reserved[a["data-reserved"]] = int(a["data-value"])
        if tag == "p":
            self.within = a.get("class", "")
            self.paragraphs.append([self.within, ""])

    def handle_data(self, data):
        if self.within is not None and self.paragraphs:
            self.paragraphs[-1][1] += data

    def handle_endtag(self, tag):
        if tag == "p":
            self.within = None


@pytest.mark.parametrize("word", WORDS, ids=lambda w: f"{w:08x}")
def test_a_word_shows_itself_in_html_and_text(word):
    data, _ = formatters.DisplayFormatter().format(ctlword.decode(word))
    cells = Cells()
    cells.feed(data["text/html"])
    want = {}
    for f in LAYOUT["fields"]:
        value = word >> f["low"] & ((1 << f["width"]) - 1)
        want[f["name"]] = (value, next((n for n, v in f["names"].items() if v == value), ""), f["texts"][value])
    assert cells.fields == want
    # The reserved bits, each run with the bits of it the word sets.
    bits = LAYOUT["reserved_bits"]
    assert sorted(b for run, v in cells.reserved.items() for b in range(int(run.split(":")[-1]),
                                                                            int(run.split(":")[0]) + 1)) == bits
    assert sum(v << int(run.split(":")[-1]) for run, v in cells.reserved.items()) == \
        word & sum(1 << b for b in bits)
    warnings = [t for c, t in cells.paragraphs if c == "ctlword-warning"]
    assert warnings == list(ctlword.decode(word).warnings)
    if word == WARNS:
        assert warnings == [RULE["text"]]
    notes = [t for c, t in cells.paragraphs if c == "ctlword-reserved"]
    set_bits = [b for b in bits if word >> b & 1]
    held = [f["name"] for f in LAYOUT["fields"] if want[f["name"]][0] in f["reserved"]]
    assert notes == [f"{n} is {want[n][0]}, a reserved value" for n in held] + (
        [f"reserved {'bit' if len(set_bits) == 1 else 'bits'} {', '.join(map(str, set_bits))} set"] if set_bits else [])
    assert f"0x{word:08x}" in [t for c, t in cells.paragraphs if c == ""][0]
    # The text: a line a field, with its value, name and text.
    lines = data["text/plain"].splitlines()
    assert lines[0] == f"Word 0x{word:08x}"
    for f, line in zip(LAYOUT["fields"], lines[1:]):
        value, name, text = want[f["name"]]
        assert line == f"  {f['name']} = {value}" + (f" ({name})" if name else "") + f": {text}"
    assert lines[1 + len(LAYOUT["fields"]):] == [f"  warning: {t}" for t in warnings] + [f"  {n}" for n in notes]

