# SPDX-License-Identifier: MIT
"""A log opened in the page, in headless Chromium, against the trace table
(python3 -m ctlword) reading the same file: the same words on the same
lines, the same marks of what changed, the same counts of what was
skipped, and the same one line for a file it refuses. A table of small
logs, each showing one rule (line ends, marks, gzip, patterns, a line
longer than any argument, the first bytes that make a file binary); a
list pasted with a pattern; and a gibibyte log, streamed to its end, whose
count, first and last rows and checksum equal the trace table's. The
environment names the page (CTLWORD_PAGE) and the Python package the
trace table is (CTLWORD_PYTHONPATH)."""
import gzip
import json
import os
import pathlib
import re
import subprocess
import sys
import tempfile

import pytest
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

sys.path.insert(0, str(pathlib.Path(__file__).parents[1]))
from biglog import PATTERN, checksum, write_log  # noqa: E402  (in tests/)
from chromium import browser  # noqa: E402

DMESG = (b"[    1.000000] engine: ctl 0xfe803e00 0x40\n"
         b"[    1.500000] engine: idle\r\n"
         b"[    2.000000] engine: ctl 0xfe803e00 0xc0040 then 0xfe803e00 0x1\n"
         b"[    2.500000] engine: ctl 0xfe803e00 0xzz\n")
FOUND = "0xfe803e00 0x([0-9a-f]+)"

# name, pattern, the log's bytes: each shows one of the trace table's rules.
LOGS = [
    ("lines.log", "", b"40\nzz\r\n  c0040 tail\n0x123456789\n\n-1\n+0x40\n\t7fffffff\r\r\nc0040\r"),
    ("marked.log", "", b"\xef\xbb\xbf40\nc0040\n\xef\xbb\xbf40\n"),
    ("more-than-the-word.log", "", b"40 a\nc0040 b\n41\n"),
    ("dmesg.log", FOUND, DMESG),
    ("dmesg.log.gz", FOUND, gzip.compress(DMESG)),
    ("plain-dmesg.log", "", DMESG),
    ("mmio.log", r"^W 4 \S+ 1 0xfe803e00 0x([0-9a-f]+)",
     b"W 4 1.5 1 0xfe803e00 0x40\nR 4 1.6 1 0xfe803e00 0xc0040\nW 4 1.7 1 0xfe803e00 0xc0040\n"),
    ("named.log", r"\[\s*(?P<time>[0-9.]+)\] engine: ctl \S+ (?P<word>\S+)", DMESG),
    ("no-part.log", r"ctl=(?:none|(0x[0-9a-f]+))", b"ctl=0x40 ctl=none\nctl=none\nctl=0xc0040\n"),
    ("case.log", r"(?i)CTL 0XFE803E00 0X([0-9A-F]+)", DMESG),
    ("alternation.log", r"(?:0xfe803e00|0xfe801c00) 0x(?P<word>[0-9a-f]+)",
     b"W 0xfe803e00 0x40\nW 0xfe801c00 0xc0040\nW 0xfe800000 0x1\n"),
    ("separator.log", r"ctl ([0-9a-f]+)", b"ctl 40\n\x1c ctl c0040\x1f\n"),
    # A lookahead sees the line feed, a lookbehind only its line, and a
    # match across a line's end is taken anew from its line alone.
    ("lookahead.log", r"ctl (0x[0-9a-f]+)(?!\s)", b"ctl 0x40\nctl 0x41 x\r\nctl 0x42x\n"),
    ("lookbehind.log", r"(?<=ctl )(0x[0-9a-f]+)", b"ctl 0x40\nctl\n0x41\nctl 0xc0040\n"),
    ("across.log", r"a(\s*0x[0-9a-f]+)", b"a\n0x40\na 0x41\n\na\n\n0x42 a 0x43\n"),
    ("not-ascii.log", FOUND, b"\xc2\xb5s 0xfe803e00 0x40\nbad \xff\xfe 0xfe803e00 0xc0040 \xc3\xa9\n"),
    ("long-line.log", "", b"0" * 300_000 + b"1\n" + b"40\n" * 400_000 + b"0" * 200_000 + b" 5\n" + b"c0040"),
    ("nul-past-window.log", "", b"\xef\xbb\xbf" + b"4" * 65536 + b"\0\n40\n"),
    ("empty.log", "", b""),
]
# name, the log's bytes: each refused, in the one line the trace table gives.
REFUSED = [
    ("utf16le.log", b"\xff\xfe4\x000\x00"),
    ("utf16be.log", b"\xfe\xff\x004\x000"),
    ("utf32le.log", b"\xff\xfe\0\x004\0\0\0"),
    ("utf32be.log", b"\0\0\xfe\xff\0\0\0\x34"),
    ("binary.log", b"40\n\0\n"),
    ("binary-after-mark.log", b"\xef\xbb\xbf" + b"4" * 65535 + b"\0\n"),
]


@pytest.fixture(scope="module")
def driver():
    with tempfile.TemporaryDirectory() as profile:
        d = browser(profile)
        try:
            d.get(pathlib.Path(os.environ["CTLWORD_PAGE"]).absolute().as_uri())
            WebDriverWait(d, 10).until(lambda d: d.execute_script("return document.body.dataset.ready === 'yes'"))
            yield d
        finally:
            d.quit()


@pytest.fixture(scope="module")
def logs():
    with tempfile.TemporaryDirectory() as folder:
        yield pathlib.Path(folder)


def trace_table(args, cwd, given=None):
    """The trace table's JSON rows and what it said on standard error."""
    if "CTLWORD_PYTHONPATH" not in os.environ:
        pytest.fail("CTLWORD_PYTHONPATH is not set: the page's log is checked against the trace table, "
                    "which a build with -DCTLWORD_PYTHON=ON makes")
    run = subprocess.run(["/usr/bin/python3", "-m", "ctlword", "--json", *args], cwd=cwd, input=given,
                         capture_output=True, env={**os.environ, "PYTHONPATH": os.environ["CTLWORD_PYTHONPATH"]})
    rows = [json.loads(line) for line in run.stdout.splitlines()]
    return rows, run.stderr.decode().removeprefix("python3 -m ctlword: ").strip(), run.returncode


def counts(said):
    """The counts a reading says: texts skipped, wider than 32 bits,
    matches whose word group took no part, and lines that held more than
    their word (said where most did)."""
    found = {}
    for key, pattern in (("skipped", r"([\d,]+) (?:lines?|found texts?) not starting with a hexadecimal"),
                         ("wider", r"([\d,]+) (?:lines?|found texts?) held more than 32 bits"),
                         ("no part", r"([\d,]+) match(?:es)? whose word group took no part"),
                         ("longer", r"([\d,]+) of [\d,]+ lines? held more than the word")):
        m = re.search(pattern, said)
        found[key] = int(m.group(1).replace(",", "")) if m else 0
    return found


def open_log(driver, path, pattern):
    """Opens the log in the page, with the pattern, and waits for its end:
    the note and its data once read, or the note of a refusal."""
    driver.execute_script("document.getElementById('pattern').value = arguments[0];"
                          "const n = document.getElementById('log-note'); delete n.dataset.checksum;"
                          "delete n.dataset.refused; n.textContent = '';"
                          "document.getElementById('log-file').value = '';", pattern)
    driver.find_element(By.ID, "log-file").send_keys(str(path))
    return finished(driver)


def finished(driver, timeout=30):
    WebDriverWait(driver, timeout, 0.1).until(lambda d: d.execute_script(
        "const n = document.getElementById('log-note');"
        "return n.dataset.checksum !== undefined || n.dataset.refused === 'yes';"))
    return driver.execute_script("const n = document.getElementById('log-note');"
                                 "return {text: n.textContent, refused: n.dataset.refused === 'yes',"
                                 "words: Number(n.dataset.words), sum: Number(n.dataset.checksum)};")


def rows_in_view(driver, at):
    """The table's rows drawn with the list scrolled to at (0 the top, 1 the
    end): each row's line, word and the fields marked as changed."""
    return driver.execute_async_script("""const done = arguments[arguments.length - 1];
        const wrap = document.querySelector('.table-wrap');
        wrap.scrollTop = arguments[0] * (wrap.scrollHeight - wrap.clientHeight);
        requestAnimationFrame(() => requestAnimationFrame(() => done(
          [...document.querySelectorAll('#words-table tbody tr[data-line]')].map(r => [
            Number(r.querySelector('th').textContent),
            r.querySelector('button') ? r.querySelector('button').textContent : '',
            [...r.querySelectorAll('td.changed')].map(c => c.dataset.field)]))));""", at)


def as_rows(rows):
    return [[r["line"], f"{r['word']:08x}", r["changed"]] for r in rows]


def same_as_trace_table(driver, shown, rows, said):
    """The page's reading of a log against the trace table's."""
    assert not shown["refused"], shown["text"]
    assert shown["words"] == len(rows)
    assert shown["sum"] == checksum([r["word"] for r in rows], [r["line"] for r in rows])
    assert counts(shown["text"]) == counts(said)
    if len(rows) <= 40:  # every row drawn at once
        assert rows_in_view(driver, 0) == as_rows(rows)
    else:
        assert rows_in_view(driver, 0)[0] == as_rows(rows)[0]
        assert rows_in_view(driver, 1)[-1] == as_rows(rows)[-1]


@pytest.mark.parametrize("name,pattern,content", LOGS, ids=[log[0] for log in LOGS])
def test_log_reads_as_the_trace_table(driver, logs, name, pattern, content):
    (logs / name).write_bytes(content)
    rows, said, status = trace_table((["--find", pattern] if pattern else []) + [name], logs)
    assert status == (0 if rows else 1), said
    shown = open_log(driver, logs / name, pattern)
    same_as_trace_table(driver, shown, rows, said)
    assert shown["text"].startswith(f"{name}: {len(rows):,} word" if rows else f"{name}: no word found")


@pytest.mark.parametrize("name,content", REFUSED, ids=[log[0] for log in REFUSED])
def test_refused_in_the_trace_table_s_words(driver, logs, name, content):
    (logs / name).write_bytes(content)
    rows, said, status = trace_table([name], logs)
    assert (rows, status) == ([], 1)
    shown = open_log(driver, logs / name, "")
    assert shown["refused"]
    assert shown["text"] == said


# What the browser's pattern would read otherwise than the trace table is
# refused in one line, never read differently: a construct it lacks, and a
# line that is not plain ASCII under a pattern whose classes read such a
# line otherwise.
@pytest.mark.parametrize("pattern,content,said", [
    (r"\A(40)", b"40\n", r'"\\A" is read otherwise by the browser'),
    (r"(4)\1", b"44\n", r'"\\1" is read otherwise by the browser'),
    (r"(a|\B)", b"\na\n", r'"\\B" is read otherwise by the browser'),
    (r"engine: ctl \S+ (\S+)", "[ 1.0] engine: ctl 0xfe803e00 0x40\n[ 2.0] engine: ctl é 0x40\n".encode(),
     "line 2 is not plain ASCII"),
    (r"ctl\s+([0-9a-f]+)", b"ctl 40\nctl\x1c40\n", "line 2 is not plain ASCII"),
    (r"(x*)", b"40\n", "line 1 holds an empty match"),
    (r"ctl (0x[0-9a-f]+)(?!\s)", b"ctl 0x40\nctl 0x41\rx\n", "line 2 holds a carriage return alone"),
    (r"(0x[0-9a-f]+", b"0x40\n", "pattern"),
    (r"0x[0-9a-f]+", b"0x40\n", "no group"),
    (r"(0x)([0-9a-f]+)", b"0x40\n", "2 groups and none named word"),
], ids=["backslash-A", "backreference", "backslash-B", "not-ascii-line", "file-separator", "empty-match",
        "lone-return", "unbalanced", "no-group", "two-groups"])
def test_pattern_read_otherwise_is_refused(driver, logs, pattern, content, said):
    (logs / "refused.log").write_bytes(content)
    shown = open_log(driver, logs / "refused.log", pattern)
    assert shown["refused"]
    assert said in shown["text"]
    assert "\n" not in shown["text"]


# A log dropped on the list's part of the page is opened as one chosen.
def test_log_dropped(driver):
    rows, said, _ = trace_table(["--find", FOUND, "-"], None, DMESG)
    driver.execute_script("""const n = document.getElementById('log-note'); delete n.dataset.checksum;
        document.getElementById('pattern').value = arguments[0];
        const moved = new DataTransfer();
        moved.items.add(new File([arguments[1]], 'dropped.log'));
        const zone = document.getElementById('compare').parentElement;
        zone.dispatchEvent(new DragEvent('dragover', {dataTransfer: moved, bubbles: true, cancelable: true}));
        zone.dispatchEvent(new DragEvent('drop', {dataTransfer: moved, bubbles: true, cancelable: true}));""",
                          FOUND, DMESG.decode())
    shown = finished(driver)
    same_as_trace_table(driver, shown, rows, said)
    assert shown["text"].startswith("dropped.log: ")


# A list pasted with a pattern is read as the trace table reads a log: a
# dmesg line's word inside it, each match a row on its line.
def test_pasted_list_with_a_pattern(driver):
    text = DMESG.decode()
    rows, said, _ = trace_table(["--find", FOUND, "-"], None, DMESG)
    driver.execute_script("const n = document.getElementById('log-note'); delete n.dataset.checksum;"
                          "document.getElementById('pattern').value = arguments[0];"
                          "const e = document.getElementById('words'); e.value = arguments[1];"
                          "e.dispatchEvent(new Event('input'));", FOUND, text)
    shown = finished(driver)
    same_as_trace_table(driver, shown, rows, said)
    # Without the pattern, each line is an argument again, and the dmesg
    # lines hold no word at their start.
    driver.execute_script("const p = document.getElementById('pattern'); p.value = '';"
                          "p.dispatchEvent(new Event('input'));")
    WebDriverWait(driver, 5).until(lambda d: d.execute_script(
        "return document.getElementById('log-note').textContent === ''"))
    assert [word for _, word, _ in rows_in_view(driver, 0)] == [""] * 4


# A gibibyte log streams to its end in the worker (never read whole), and
# its count, first and last rows and checksum are the trace table's.
def test_gibibyte_log(driver, logs):
    path = logs / "big.log"
    write_log(path, 1 << 30)
    driver.execute_script("document.getElementById('pattern').value = arguments[0];"
                          "const n = document.getElementById('log-note'); delete n.dataset.checksum;"
                          "document.getElementById('log-file').value = '';", PATTERN)
    driver.find_element(By.ID, "log-file").send_keys(str(path))
    shown = finished(driver, timeout=300)
    run = subprocess.run(["/usr/bin/python3", "-c", "import sys, ctlword, json; from biglog import checksum;"
                          "w = ctlword.read_words(sys.argv[1], find=sys.argv[2]);"
                          "print(json.dumps([len(w['word']), checksum(w['word'], w['line']),"
                          "[int(w['line'][0]), int(w['word'][0])], [int(w['line'][-1]), int(w['word'][-1])]]))",
                          str(path), PATTERN], capture_output=True, check=True,
                         env={**os.environ, "PYTHONPATH": os.environ["CTLWORD_PYTHONPATH"] + os.pathsep +
                              str(pathlib.Path(__file__).parents[1])})
    count, total, first, last = json.loads(run.stdout)
    path.unlink()
    assert not shown["refused"], shown["text"]
    assert count > 25_000_000
    assert (shown["words"], shown["sum"]) == (count, total)
    assert rows_in_view(driver, 0)[0][:2] == [first[0], f"{first[1]:08x}"]
    assert rows_in_view(driver, 1)[-1][:2] == [last[0], f"{last[1]:08x}"]
