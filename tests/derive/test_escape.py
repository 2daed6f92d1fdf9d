# SPDX-License-Identifier: MIT
"""The escaping helpers' JSON and XML, parsed back by Python's own readers,
their C literals, compiled by the C compiler (CTLWORD_CC), and their roff,
read by mandoc, give back the text they were given: quotes, &, <, >, a
backslash, line ends, control characters, DEL, text beyond ASCII and a
line that starts as a roff request. XML 1.0 cannot hold most control
characters: those come back as U+FFFD."""
import json
import os
import shlex
import shutil
import subprocess
import xml.etree.ElementTree as ET

import pytest
from hypothesis import given, settings, strategies as st

HOSTILE = ['say "hi"', "a & b", "<tag>", "x > y", "back\\slash", "\\", "'", "tab\there",
           "two\nlines", "cr\r\nlf", "bell\x07", "del\x7f", "caf\u00e9", "\u2028", "]]>", "&amp;", "\\u0041",
           "".join(map(chr, range(0x08, 0x20))), "\x1f7", "\x7f0"]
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


@pytest.mark.skipif(not os.environ.get("CTLWORD_CC"), reason="no C compiler named (CTLWORD_CC)")
def test_c_literals_compile_to_the_texts(tmp_path):
    # An octal escape before a digit is never lengthened by it: \x1f7, \x7f0.
    source, program = tmp_path / "texts.c", tmp_path / "texts"
    source.write_text(probe("c", HOSTILE))
    subprocess.run([os.environ["CTLWORD_CC"], "-std=c99", "-Wall", "-Werror", "-o", str(program), str(source)],
                   check=True)
    run = subprocess.run([str(program)], capture_output=True, check=True)
    assert run.stdout.decode("utf-8").split("\0")[:-1] == HOSTILE


# roff's own reader: a text that starts as a request would (. or ') and a
# backslash stand on the page as they were given.
@pytest.mark.skipif(not shutil.which("mandoc"), reason="no mandoc")
def test_roff_text_stands_on_the_page_as_given():
    texts = [".hidden", "'quote", "back\\slash", "\\", "a . b", "plain"]
    page = subprocess.run(["mandoc", "-Tascii"], input=probe("roff", texts).encode(), capture_output=True,
                          check=True).stdout.decode()
    shown = [line.strip() for line in page.splitlines()]
    assert shown[shown.index(texts[0]):][:len(texts)] == texts


@settings(max_examples=200, deadline=None)
@given(st.lists(TEXT, max_size=4))
def test_any_text_comes_back(texts):
    assert json.loads(probe("json", texts)) == texts
    root = ET.fromstring(probe("xml", texts).encode("utf-8"))
    assert [(e.text or "", e.get("value")) for e in root] == [(xml_read_back(t), xml_read_back(t)) for t in texts]
