# SPDX-License-Identifier: MIT
"""Every surface tells the same story: one set of words, and a log of them
with stamps, through every surface by the client its users run, each
answer held to the table's own layout (layout.json, read here on its own:
each field's bits, texts and reserved values, the warnings' rules).

The words: every value of every field, each reserved bit alone, the
warning's word and its near misses, 0, ffffffff and some hundreds drawn at
random. The surfaces: the tool's report; the module's decode, report,
to_dict, fields_of and where (and its mask); the trace table's JSON rows
and table; the dump read back by GTKWave's vcd2fst and fst2vcd; the
capture read by tshark with the dissector; the language server's
diagnostics and hovers; ctlword EXPR in GDB and LLDB. (The page, which
its own build makes, is held to the same reading on the same words by its
test in Chromium, tests/web.) A disagreement names the surface, the word
and both answers. A client that is missing is said and skipped, except
under CI, where that fails.

The environment names the layout (CTLWORD_LAYOUT), the tool (CTLWORD_TOOL),
the module's folder (CTLWORD_PYTHON_DIR), tshark and the dissector
(CTLWORD_TSHARK, CTLWORD_DISSECTOR), vcd2fst and fst2vcd (CTLWORD_VCD2FST,
CTLWORD_FST2VCD), and the debuggers and a program for LLDB's target
(CTLWORD_GDB, CTLWORD_LLDB, CTLWORD_DEBUGGEE).
"""
import glob
import json
import os
import subprocess
import sys

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.environ["CTLWORD_PYTHON_DIR"])
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "lsp"))
sys.path.insert(0, HERE)
import ctlword  # noqa: E402  (the build's module)
from client import Client  # noqa: E402  (the language server's test client)
from table import Table  # noqa: E402  (the table's own reading)

with open(os.environ["CTLWORD_LAYOUT"], encoding="utf-8") as f:
    TABLE = Table(json.load(f))
LAYOUT, FIELDS, BY_NAME, RESERVED_MASK = TABLE.layout, TABLE.fields, TABLE.by_name, TABLE.reserved_mask
split, texts, warnings = TABLE.split, TABLE.texts, TABLE.warnings
reserved_values, reserved_bits, reserved_note = TABLE.reserved_values, TABLE.reserved_bits, TABLE.reserved_note
WORDS = TABLE.words()
# The log: one word a line, each stamped a microsecond after the one before.
LOG = "".join(f"t={k + 1}.000001 ctl=0x{w:08x}\n" for k, w in enumerate(WORDS))
FIND = r"t=(?P<time>\S+) ctl=0x(?P<word>[0-9a-f]+)"


class Disagreements:
    def __init__(self):
        self.found = []

    def check(self, surface, word, got, want):
        if got != want:
            self.found.append(f"{surface}, word {word:08x}: {got!r}, where the table says {want!r}")

    def none(self):
        assert not self.found, f"{len(self.found)} disagreements:\n" + "\n".join(self.found[:40])


@pytest.fixture
def disagree():
    d = Disagreements()
    yield d
    d.none()


def client(name):
    """A client's path, from the environment; missing, the test is skipped
    (under CI it fails)."""
    path = os.environ.get(name)
    if not path:
        if os.environ.get("CI") == "true":
            pytest.fail(f"{name} is not set: under CI every client must be there")
        pytest.skip(f"{name} is not set")
    return path


def run(*argv, **kw):
    return subprocess.run(list(argv), capture_output=True, check=True, timeout=300, **kw)


def module(*args, stdin=b""):
    env = {**os.environ, "PYTHONPATH": os.environ["CTLWORD_PYTHON_DIR"]}
    return run(sys.executable, "-m", "ctlword", *args, input=stdin, env=env).stdout


# --- the surfaces ----------------------------------------------------------------
def test_the_tool_and_the_module_decode(disagree):
    tool = client("CTLWORD_TOOL")
    for word in WORDS:
        report = run(tool, f"{word:x}").stdout.decode()
        disagree.check("the tool against the module's report", word, report, ctlword.report(word))
        lines = report.splitlines()
        disagree.check("the tool's first line", word, lines[0],
                       f"{TABLE.layout['value_label']}{word - (word >> 31 << 32)}")
        for name, text in texts(word).items():
            if not any(text in line for line in lines):
                disagree.check(f"the tool's line for {name}", word, None, text)
        for text in warnings(word):
            disagree.check("the tool's warning", word, text in lines, True)
        w = ctlword.decode(word)
        disagree.check("decode", word, {name: getattr(w, name) for name in BY_NAME}, split(word))
        disagree.check("Word.text", word, {name: w.text(name) for name in BY_NAME}, texts(word))
        disagree.check("Word.warnings", word, list(w.warnings), warnings(word))
        disagree.check("Word.reserved", word, list(w.reserved), reserved_values(word))
        disagree.check("Word.reserved_bits", word, list(w.reserved_bits), reserved_bits(word))


def row_of(word):
    """A word's own members of a JSON row, as the table gives them."""
    row = {"word": word}
    for name, v in split(word).items():
        row[name] = {"value": v, "text": BY_NAME[name]["texts"][v], **({"reserved": True}
                                                                       if v in BY_NAME[name]["reserved"] else {})}
    if reserved_bits(word):
        row["reserved_bits"] = reserved_bits(word)
    return row


def test_json_rows_to_dict_and_the_table(disagree):
    rows = [json.loads(line) for line in module("--json", "--find", FIND, stdin=LOG.encode()).splitlines()]
    assert len(rows) == len(WORDS)
    table = module("--find", FIND, stdin=LOG.encode()).decode().splitlines()[1:]
    for k, (word, row) in enumerate(zip(WORDS, rows)):
        own = {key: row[key] for key in row_of(word)}
        disagree.check("--json", word, own, row_of(word))
        disagree.check("--json warning", word, row["warning"], bool(warnings(word)))
        disagree.check("to_dict", word, ctlword.decode(word).to_dict(), row_of(word))
        disagree.check("the table's word", word, table[k].split()[1], f"{word:08x}")
        for name, text in texts(word).items():
            if f" {text}" not in table[k]:
                disagree.check(f"the table's cell of {name}", word, None, text)


CONDITIONS = [
    ("reserved", lambda v, w: bool(reserved_values(w) or reserved_bits(w))),
    ("warns", lambda v, w: bool(warnings(w))),
    (" or ".join(f"{f['name']} == {f['reserved'][0]}" for f in FIELDS if f["reserved"]),
     lambda v, w: any(v[f["name"]] == f["reserved"][0] for f in FIELDS if f["reserved"])),
    (f"not {FIELDS[0]['name']} and {FIELDS[-1]['name']} in (0, 1)",
     lambda v, w: v[FIELDS[0]["name"]] == 0 and v[FIELDS[-1]["name"]] in (0, 1)),
]


def test_fields_of_where_and_its_mask(disagree):
    import array

    words = array.array("I", WORDS)
    columns = ctlword.fields_of(words)
    for k, word in enumerate(WORDS):
        disagree.check("fields_of", word, {name: columns[name][k] for name in BY_NAME}, split(word))
    for text, holds in CONDITIONS:
        where = ctlword.where(text)
        want = [holds(split(w), w) for w in WORDS]
        mask = where.mask(words)
        table = {int(r["word"]) for r in map(json.loads, module("--json", "--where", text, "--find", FIND,
                                                                  stdin=LOG.encode()).splitlines())}
        for word, wanted, masked in zip(WORDS, want, mask):
            disagree.check(f"where({text!r})", word, where(word), wanted)
            disagree.check(f"where({text!r}).mask", word, masked, wanted)
            disagree.check(f"--where {text!r}", word, word in table, wanted)


def test_the_dump_read_back_by_gtkwave_s_tools(disagree, tmp_path):
    vcd2fst, fst2vcd = client("CTLWORD_VCD2FST"), client("CTLWORD_FST2VCD")
    dump, fst = tmp_path / "words.vcd", tmp_path / "words.fst"
    dump.write_bytes(module("--find", FIND, "--vcd", "-", stdin=LOG.encode()))
    run(vcd2fst, str(dump), str(fst))
    back = run(fst2vcd, str(fst)).stdout.decode()
    names, values, time, at = {}, {}, None, {}
    for line in back.splitlines():
        parts = line.split()
        if parts[:1] == ["$var"]:
            names[parts[3]] = parts[4]
        elif line.startswith("#"):
            if time is not None:
                at[time] = dict(values)
            time = int(line[1:])
        elif line[:1] in ("0", "1") and time is not None:
            values[names[line[1:]]] = int(line[0])
        elif line.startswith("b") and time is not None:
            value, code = line[1:].split()
            values[names[code]] = int(value, 2)
    at[time] = dict(values)
    for k, word in enumerate(WORDS):
        shown = at.get((k + 1) * 10**9 + 1000, {})
        want = {"word": word, **split(word), "warning": int(bool(warnings(word)))}
        disagree.check("the dump, through vcd2fst and fst2vcd", word, {key: shown.get(key) for key in want}, want)


def test_the_capture_read_by_tshark(disagree, tmp_path):
    tshark, dissector = client("CTLWORD_TSHARK"), client("CTLWORD_DISSECTOR")
    capture = tmp_path / "words.pcap"
    capture.write_bytes(module("--find", FIND, "--pcap", "-", stdin=LOG.encode()))
    args = [a for name in ["word", *BY_NAME, "reserved_bits"] for a in ("-e", "ctlword." + name)]
    got = run(tshark, "-X", "lua_script:" + dissector, "-r", str(capture), "-T", "fields", "-E", "separator=/t",
              "-E", "aggregator=~", "-e", "frame.time_epoch", *args, "-e", "_ws.expert.message").stdout.decode()
    rows = got.splitlines()
    assert len(rows) == len(WORDS)
    for k, (word, row) in enumerate(zip(WORDS, rows)):
        cells = row.split("\t")
        disagree.check("tshark's time", word, cells[0], f"{k + 1}.000001000")
        disagree.check("tshark's word", word, int(cells[1], 16), word)
        disagree.check("tshark's fields", word, dict(zip(BY_NAME, map(int, cells[2:2 + len(FIELDS)]))), split(word))
        disagree.check("tshark's reserved bits", word, int(cells[2 + len(FIELDS)], 16), word & RESERVED_MASK)
        expert = cells[3 + len(FIELDS)]
        want = [*warnings(word), *([reserved_note(word)] if reserved_note(word) else [])]
        disagree.check("tshark's expert items", word, expert.split("~") if expert else [], want)


def test_the_language_server(disagree, tmp_path):
    c = Client(env={**os.environ, "PYTHONPATH": os.environ["CTLWORD_PYTHON_DIR"]})
    c.initialize()
    doc = "file://" + str(tmp_path / "words.c")
    got = c.open(doc, "".join(f"w = 0x{w:08x}; /* control_word */\n" for w in WORDS))["diagnostics"]
    by_line = {}
    for d in got:
        by_line.setdefault(d["range"]["start"]["line"], []).append(d["message"])
    for k, word in enumerate(WORDS):
        want = [*warnings(word), *([f"0x{word:08x}: {reserved_note(word)}"] if reserved_note(word) else [])]
        disagree.check("the language server's diagnostics", word, by_line.get(k, []), want)
        if k % 7 == 0:  # a hover a few lines apart
            hover = c.hover(doc, k, 4)["contents"]["value"]
            disagree.check("the language server's hover", word, ctlword.report(word) in hover, True)
            for name, text in texts(word).items():
                cell = text.replace("|", "\\|")
                if f"| {name} |" not in hover or f"| {cell} |" not in hover:
                    disagree.check(f"the hover's row of {name}", word, None, text)
    assert c.close() == 0


@pytest.mark.parametrize("kind", ["gdb", "lldb"])
def test_the_debuggers(disagree, kind, tmp_path):
    debugger = client(f"CTLWORD_{kind.upper()}")
    tool = client("CTLWORD_TOOL")
    mark = "=== "
    env = dict(os.environ)
    paths = [os.environ["CTLWORD_PYTHON_DIR"]]
    if kind == "lldb":
        # Debian's lldb-14 finds its own module in llvm's dist-packages, in
        # the folder of this Python's version; LLDB evaluates an
        # expression only with a target, any program.
        paths += sorted(glob.glob(f"/usr/lib/llvm-*/lib/python{sys.version_info.major}.{sys.version_info.minor}"
                                  "/dist-packages"))
        commands = ["command script import ctlword.lldb"]
        commands += [c for w in WORDS for c in (f"script print('{mark}{w:x}')", f"ctlword 0x{w:08x}")]
        script = tmp_path / "words.lldb"
        script.write_text("\n".join(commands) + "\n")
        argv = [debugger, "--no-lldbinit", "-b", "-o", f"command source -e false {script}",
                client("CTLWORD_DEBUGGEE")]
    else:
        commands = ["python import ctlword.gdb"]
        commands += [c for w in WORDS for c in (f"python print('{mark}{w:x}')", f"ctlword 0x{w:08x}")]
        argv = [debugger, "-nx", "-batch", *[a for c in commands for a in ("-ex", c)]]
    env["PYTHONPATH"] = os.pathsep.join(paths)
    out = subprocess.run(argv, capture_output=True, text=True, env=env, timeout=300).stdout
    said, word = {}, None
    for line in out.splitlines():
        if line.startswith(mark):
            word = int(line[len(mark):], 16)
            said[word] = []
        elif word is not None and not line.startswith("(lldb)"):
            said[word].append(line)
    for word in WORDS:
        want = run(tool, f"{word:x}").stdout.decode().splitlines()
        disagree.check(f"ctlword EXPR in {kind}", word, said.get(word, [])[-len(want):], want)
