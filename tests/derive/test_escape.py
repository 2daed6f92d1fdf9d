# SPDX-License-Identifier: MIT
"""The escaping helpers' JSON and XML, parsed back by Python's own readers,
give back the text they were given: quotes, &, <, >, a backslash, line
ends, control characters and text beyond ASCII. XML 1.0 cannot hold most
control characters: those come back as U+FFFD."""
import json
import os
import shlex
import subprocess
import xml.etree.ElementTree as ET

import pytest
from hypothesis import given, settings, strategies as st

HOSTILE = ['say "hi"', "a & b", "<tag>", "x > y", "back\\slash", "\\", "'", "tab\there",
           "two\nlines", "cr\r\nlf", "bell\x07", "del\x7f", "caf\u00e9", "\u2028", "]]>", "&amp;", "\\u0041"]
# Any text a command line can carry: no NUL, no lone surrogate, no
# character XML 1.0 has no place for.
TEXT = st.text(st.characters(min_codepoint=1, max_codepoint=0xFFFD, blacklist_categories=("Cs",)))


def probe(fmt, texts):
    command = [*shlex.split(os.environ.get("CTLWORD_EMULATOR", "")), os.environ["CTLWORD_ESCAPE_PROBE"]]
    run = subprocess.run([*command, fmt, *texts], capture_output=True, check=True)
    return run.stdout.decode("utf-8")


def xml_read_back(text):
    return "".join("\ufffd" if ord(c) < 0x20 and c not in "\t\n\r" else c for c in text)


@pytest.mark.parametrize("text", HOSTILE)
def test_json_gives_back_the_text(text):
    assert json.loads(probe("json", [text])) == [text]


@pytest.mark.parametrize("text", HOSTILE)
def test_xml_gives_back_the_text(text):
    (element,) = ET.fromstring(probe("xml", [text]).encode("utf-8"))
    assert element.text == xml_read_back(text) or (text == "" and element.text is None)
    assert element.get("value") == xml_read_back(text)


@settings(max_examples=200, deadline=None)
@given(st.lists(TEXT, max_size=4))
def test_any_text_comes_back(texts):
    assert json.loads(probe("json", texts)) == texts
    root = ET.fromstring(probe("xml", texts).encode("utf-8"))
    assert [(e.text or "", e.get("value")) for e in root] == [(xml_read_back(t), xml_read_back(t)) for t in texts]
