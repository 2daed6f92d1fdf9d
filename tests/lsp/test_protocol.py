# SPDX-License-Identifier: MIT
"""The language server at the protocol's level, for what a client does not
easily reach: the session's start and end, malformed messages, UTF-16
positions, the settings, many documents, and every hover, diagnostic and
rewrite against the module's own reading of the word. The rewrites are
compiled against the C header, each held to its word by a static assert.

The environment names the module's folder (CTLWORD_PYTHON_DIR), a C
compiler (CTLWORD_CC), the C header's folder (CTLWORD_INCLUDE) and the
table's layout.json (CTLWORD_LAYOUT).
"""
import json
import os
import subprocess
import sys

import pytest
from hypothesis import HealthCheck, example, given, settings, strategies as st

from client import Client

sys.path.insert(0, os.environ["CTLWORD_PYTHON_DIR"])
import ctlword  # noqa: E402
import ctlword.lsp  # noqa: E402,F401  (its finder, for a skipif)

ENV = {**os.environ, "PYTHONPATH": os.environ["CTLWORD_PYTHON_DIR"]}
with open(os.environ["CTLWORD_LAYOUT"], encoding="utf-8") as f:
    LAYOUT = json.load(f)
WARNING = LAYOUT["warnings"][0]["text"]  # the table's own
# A reserved bit, and a field's reserved value, as the table has them
# today: any edit may free one, and these follow it.
TOP_BIT = max(LAYOUT["reserved_bits"])
RESERVED_FIELD = next(f for f in LAYOUT["fields"] if f["reserved"])
RESERVED_VALUE = RESERVED_FIELD["reserved"][0]
# A word the table's first warning is given for, and one just like it that
# it is not, made from the rule (W and Q, as literals).
_RULE = LAYOUT["warnings"][0]
_WHEN, _OTHER = (next(f for f in LAYOUT["fields"] if f["name"] == _RULE[k]) for k in ("field", "other"))
WARNS = _RULE["value"] << _WHEN["low"] | ((_RULE["other_value"] + 1) % (1 << _OTHER["width"])) << _OTHER["low"]
QUIET = _RULE["value"] << _WHEN["low"] | _RULE["other_value"] << _OTHER["low"]
W, Q = f"0x{WARNS:08x}", f"0x{QUIET:08x}"
# The warning's field put alone, the other field 0: a word it is given for.
assert _RULE["other_value"] != 0
PUT_WARNS = f"CTLWORD_{_RULE['field'].upper()}_PUT({_RULE['value']})"


@pytest.fixture
def server(tmp_path):
    c = Client(env=ENV, cwd=tmp_path)
    c.initialize()
    yield c
    if c.p.poll() is None:
        c.p.kill()
        c.p.wait()


def uri(path):
    return "file://" + str(path)


def actions(c, doc, line, character):
    here = {"line": line, "character": character}
    return c.request("textDocument/codeAction", {"textDocument": {"uri": doc}, "range": {"start": here, "end": here},
                                                 "context": {"diagnostics": []}})["result"]


def test_a_session_ends_as_the_protocol_says():
    c = Client(env=ENV)
    assert c.request("textDocument/hover", {})["error"]["code"] == -32002  # before initialize
    assert c.initialize()["result"]["capabilities"]["hoverProvider"] is True
    assert c.close() == 0 and c.stderr == b""
    c = Client(env=ENV)
    c.initialize()
    c.notify("exit")  # no shutdown first: status 1
    assert c.p.wait(10) == 1


def test_a_request_after_shutdown_is_refused(server):
    assert server.request("shutdown")["result"] is None
    assert server.request("textDocument/hover", {})["error"]["code"] == -32600


def framed(body):
    return b"Content-Length: %d\r\n\r\n" % len(body) + body


@pytest.mark.parametrize("data, code", [
    (framed(b"{not json"), -32700),
    (framed(b"\xff\xfe"), -32700),
    (b"Content-Type: text\r\n\r\n", -32700),  # no length: the body cannot be told
    (framed(b"[]"), -32600),
    (framed(b'{"jsonrpc": "2.0", "id": 7, "method": "no/such"}'), -32601),
    (framed(b'{"jsonrpc": "2.0", "id": 8, "method": "textDocument/hover"}'), -32602),
])
def test_a_malformed_message_is_answered_and_the_server_goes_on(server, tmp_path, data, code):
    server.raw(data)
    assert server.read()["error"]["code"] == code
    doc = uri(tmp_path / "a.c")
    server.open(doc, "x = CTLWORD_BOP_PUT(12);\n")
    assert "makes the word 0x000c0000" in server.hover(doc, 0, 6)["contents"]["value"]


def test_standard_output_is_protocol_messages_alone(tmp_path):
    c = Client(env=ENV)
    c.initialize({"find": ["bad(", "(a)(b)"]})
    c.open(uri(tmp_path / "a.c"), "w = 0x40; /* control_word */\n")
    c.raw(b"Content-Length: 3\r\n\r\n{{{")
    c.request("shutdown")
    c.notify("exit")
    c.p.stdin.close()
    rest, err = c.p.stdout.read(), c.p.stderr.read()
    assert c.p.wait(10) == 0 and rest == b"" and err == b""  # every byte was read as a message


def test_positions_are_counted_in_utf_16_code_units(server, tmp_path):
    doc = uri(tmp_path / "a.c")
    line = f"/* 🙂 blit */ writel({W}, base); /* control_word */"
    diagnostics = server.open(doc, "\n" + line + "\n")["diagnostics"]
    at = len(line[:line.index("0x")].encode("utf-16-le")) // 2  # one more than the code points
    assert diagnostics == [{"range": {"start": {"line": 1, "character": at}, "end": {"line": 1, "character": at + 10}},
                            "severity": 2, "source": "ctlword", "message": WARNING}]
    assert server.hover(doc, 1, at)["range"]["start"] == {"line": 1, "character": at}
    assert server.hover(doc, 1, at + 10)["range"]["end"] == {"line": 1, "character": at + 10}
    assert server.hover(doc, 1, at - 2) is None  # the code points' count of the literal's start is not on it


# The words the expressions below make, and bop's limit, by the module.
BOP = next(f for f in ctlword.FIELDS if f.name == "bop")
BLK_SOURCE = QUIET
# The header's name of the warning's value (a block write, as the table has
# it today), and the field that is not its own.
BLK, SOURCE = (f"CTLWORD_{f['name'].upper()}_{next(n for n, v in f['names'].items() if v == value).upper()}"
               for f, value in ((_WHEN, _RULE["value"]), (_OTHER, _RULE["other_value"])))
HOVERS = [
    # (text, what the hover starts with, or None for no hover)
    (f"w = 0x{BLK_SOURCE:08x}; /* control_word */", f"**ctlword** `0x{BLK_SOURCE:08x}` is the word "
     f"0x{BLK_SOURCE:08x}\n\n```\n" + ctlword.report(BLK_SOURCE)),
    (f"w = {BLK_SOURCE}u; // a {BLK} word", f"**ctlword** `{BLK_SOURCE}u` is the word 0x{BLK_SOURCE:08x}"),
    (f"x = CTLWORD_{_RULE['field'].upper()}_PUT({BLK}) |\n    CTLWORD_{_RULE['other'].upper()}_PUT({_RULE['other_value']}u);",
     f"**ctlword** `CTLWORD_{_RULE['field'].upper()}_PUT({BLK}) | CTLWORD_{_RULE['other'].upper()}_PUT("
     f"{_RULE['other_value']}u)` makes the word 0x{BLK_SOURCE:08x}"),
    ("x = 0x80000000u | CTLWORD_BOP_PUT(12);", "**ctlword** `0x80000000u | CTLWORD_BOP_PUT(12)` makes the word "
     f"0x{0x80000000 | ctlword.encode(bop=12):08x}"),
    (f"x = CTLWORD_BOP_PUT({BOP.max + 1});", f"**ctlword** `CTLWORD_BOP_PUT({BOP.max + 1})`\n\n{BOP.max + 1} is too "
     f"wide for bop ({BOP.width} bits, at most {BOP.max})\n\nso the word cannot be told."),
    ("x = CTLWORD_BOP_PUT(CTLWORD_BOP_NOSUCH);", "**ctlword** `CTLWORD_BOP_PUT(CTLWORD_BOP_NOSUCH)`\n\n"
     "`CTLWORD_BOP_NOSUCH` is no name of the header's"),
    (f"x = CTLWORD_{_RULE['other'].upper()}_PUT({BLK});", f"**ctlword** `CTLWORD_{_RULE['other'].upper()}_PUT({BLK})`"
     f"\n\n`{BLK}` is a value of {_RULE['field']}, not of {_RULE['other']}"),
    ("x = CTLWORD_NOSUCH_PUT(1);", "**ctlword** `CTLWORD_NOSUCH_PUT(1)`\n\n`CTLWORD_NOSUCH_PUT` is no macro of the header"),
    ("x = CTLWORD_BOP_PUT(12) | flags;", f"**ctlword** `CTLWORD_BOP_PUT(12)` makes the word "
     f"0x{ctlword.encode(bop=12):08x}\n\nthe expression goes on with terms that are not the header's"),
    ("w = 0x1000c0040; /* control_word */", "**ctlword** `0x1000c0040`\n\n`0x1000c0040` is wider than the 32-bit word"),
    ("w = 0x40;", None),  # nothing says it is a word
    ("#define CTLWORD_OPCODE_SHIFT 0u", None),
    ("if (CTLWORD_BOP_GET(w) == 12) {", None),
]


@pytest.mark.parametrize("text, said", HOVERS)
def test_hover(server, tmp_path, text, said):
    doc = uri(tmp_path / "a.c")
    server.open(doc, text + "\n")
    target = next((k for k in (text.find("0x"), text.find(str(BLK_SOURCE)), text.find("CTLWORD_")) if k >= 0))
    hover = server.hover(doc, 0, target)
    if said is None:
        assert hover is None
    else:
        assert hover["contents"]["kind"] == "markdown" and hover["contents"]["value"].startswith(said)


def test_the_hover_names_each_field_s_value(server, tmp_path):
    doc = uri(tmp_path / "a.c")
    server.open(doc, "w = 0xffffffff; /* control_word */\n")
    value = server.hover(doc, 0, 5)["contents"]["value"]
    w = ctlword.decode(0xFFFFFFFF)
    for f in ctlword.FIELDS:
        name = {v: n for n, v in f.names.items()}.get(getattr(w, f.name), "")
        bits = str(f.low) if f.width == 1 else f"{f.low + f.width - 1}:{f.low}"
        assert f"| {f.name} | {bits} | {getattr(w, f.name)} | {name} | {f.texts[getattr(w, f.name)]} |" in value


def test_diagnostics_follow_each_change_and_clear(server, tmp_path):
    doc = uri(tmp_path / "a.c")
    marked = 1 << TOP_BIT | RESERVED_VALUE << RESERVED_FIELD["low"]
    got = server.open(doc, f"a = {W}; /* control_word */\nb = 0x{marked:08x}; /* control_word */\n")[
        "diagnostics"]
    assert [(d["range"]["start"]["line"], d["severity"], d["message"]) for d in got] == [
        (0, 2, WARNING), (1, 3, f"0x{marked:08x}: {RESERVED_FIELD['name']} is {RESERVED_VALUE}, a reserved value; "
                                f"reserved bit {TOP_BIT} set")]
    server.notify("textDocument/didChange", {"textDocument": {"uri": doc, "version": 2},
                                             "contentChanges": [{"text": f"a = {Q}; /* control_word */\n"}]})
    assert server.notification("textDocument/publishDiagnostics") == {"uri": doc, "diagnostics": []}
    server.notify("textDocument/didChange", {"textDocument": {"uri": doc, "version": 3},
                                             "contentChanges": [{"text": f"x = {PUT_WARNS};\n"}]})
    assert [d["message"] for d in server.notification("textDocument/publishDiagnostics")["diagnostics"]] == [WARNING]
    server.notify("textDocument/didClose", {"textDocument": {"uri": doc}})
    assert server.notification("textDocument/publishDiagnostics") == {"uri": doc, "diagnostics": []}


def test_a_ctlword_file_above_the_document_gives_its_patterns(tmp_path):
    (tmp_path / ".ctlword").write_text(json.dumps({"find": [r"CTLWORD_REG, (0x[0-9a-f]+)"]}))
    (tmp_path / "src" / "gpu").mkdir(parents=True)
    c = Client(env=ENV)
    c.initialize({"find": ["never"]})  # the file is nearer, and wins
    doc = uri(tmp_path / "src" / "gpu" / "blit.c")
    line = f"out(CTLWORD_REG, {W});"
    got = c.open(doc, line + f"\nw = {W}; /* control_word */\n")["diagnostics"]
    assert [(d["range"]["start"], d["message"]) for d in got] == [({"line": 0, "character": line.index("0x")}, WARNING)]
    assert c.close() == 0


def test_the_client_s_patterns_and_their_refusals(tmp_path):
    c = Client(env=ENV)
    c.initialize({"find": [r"ctl=(\S+)", r"(a)(b)", r"bad("]})
    shown = [c.notification("window/showMessage")["message"] for _ in range(2)]
    assert "has 2 groups and none named word" in shown[0] and "bad pattern" in shown[1]
    got = c.open(uri(tmp_path / "a.txt"), f"ctl={W} ctl=zz\n", "plaintext")["diagnostics"]
    assert [d["message"] for d in got] == [WARNING, "the pattern's word is `zz`, which is no integer literal"]
    assert c.close() == 0


WORDS = [0xC0040, 0xC0848, 0x40, 0x1, 0xFFFFFFFF, 0x81000040, 0x60, 0x2000_0000]


def test_each_rewrite_round_trips_and_compiles(server, tmp_path):
    doc = uri(tmp_path / "a.c")
    text = "".join(f"w = 0x{w:08x}; /* control_word */\n" for w in WORDS)
    server.open(doc, text)
    named = []
    for k, word in enumerate(WORDS):
        [action] = actions(server, doc, k, 5)
        assert action["title"] == "ctlword: write as named fields"
        [edit] = action["edit"]["changes"][doc]
        assert edit["range"] == {"start": {"line": k, "character": 4}, "end": {"line": k, "character": 14}}
        named.append(edit["newText"])
    back = []
    server.notify("textDocument/didChange", {"textDocument": {"uri": doc, "version": 2}, "contentChanges": [
        {"text": "".join(f"x = {e};\n" for e in named)}]})
    server.notification("textDocument/publishDiagnostics")
    for k, word in enumerate(WORDS):
        [action] = actions(server, doc, k, 6)
        assert action["title"] == "ctlword: write as a number"
        back.append(action["edit"]["changes"][doc][0]["newText"])
    # A line that names no word gets the number marked as one, so that it is
    # still read as the word it was.
    assert back == [f"0x{w:08x} /* control_word */" for w in WORDS]
    program = tmp_path / "rewritten.c"
    program.write_text("#include <ctlword/ctlword.h>\n" + "".join(
        f"_Static_assert(({e}) == 0x{w:08x}u, \"{w:#x}\");\n" for e, w in zip(named, WORDS)))
    subprocess.run([os.environ["CTLWORD_CC"], "-std=c11", "-Wall", "-Wextra", "-Werror", "-I",
                    os.environ["CTLWORD_INCLUDE"], "-c", "-o", os.devnull, str(program)], check=True)


@pytest.mark.parametrize("text, new", [
    (f"x = {Q} << 1; /* control_word */", f"(CTLWORD_ATYPE_PUT({BLK}) | CTLWORD_BOP_PUT({SOURCE}))"),
    (f"f({Q}); /* control_word */", f"CTLWORD_ATYPE_PUT({BLK}) | CTLWORD_BOP_PUT({SOURCE})"),
])
def test_a_rewrite_keeps_its_meaning_where_it_stands(server, tmp_path, text, new):
    doc = uri(tmp_path / "a.c")
    server.open(doc, text + "\n")
    [action] = actions(server, doc, 0, text.index("0x"))
    assert action["edit"]["changes"][doc][0]["newText"] == new


def test_no_rewrite_is_offered_for_a_word_with_no_field_set(server, tmp_path):
    doc = uri(tmp_path / "a.c")
    server.open(doc, f"a = 0; /* control_word */\nb = 0x{1 << TOP_BIT:08x}; /* control_word */\n")
    assert actions(server, doc, 0, 4) == [] and actions(server, doc, 1, 5) == []


def test_rewrites_are_offered_on_any_literal_only_when_asked(tmp_path):
    for options, offered in ((None, []), ({"anyLiteral": True}, ["ctlword: write as named fields"])):
        c = Client(env=ENV)
        c.initialize(options)
        doc = uri(tmp_path / "a.c")
        c.open(doc, "int x = 0xc0040;\n")
        assert [a["title"] for a in actions(c, doc, 0, 9)] == offered
        assert c.hover(doc, 0, 9) is None  # no word for hover or diagnostics, either way
        assert c.close() == 0
    c = Client(env=ENV)
    c.initialize({"anyLiteral": True})
    c.open(uri(tmp_path / "a.txt"), "0xc0040 /* control_word */\n", "plaintext")
    assert actions(c, uri(tmp_path / "a.txt"), 0, 1) == []  # the rewrite is C's
    assert c.close() == 0


def test_many_documents_are_each_their_own(server, tmp_path):
    docs = [uri(tmp_path / f"d{k}.c") for k in range(60)]
    for k, doc in enumerate(docs):
        got = server.open(doc, f"w = {W if k % 2 else Q}; /* control_word */\n")
        assert got["uri"] == doc and len(got["diagnostics"]) == k % 2
    for k, doc in enumerate(docs):
        assert (W if k % 2 else Q) in server.hover(doc, 0, 5)["contents"]["value"]
    assert server.hover(uri(tmp_path / "never-opened.c"), 0, 0) is None


def test_a_ctlword_file_edited_is_read_again(tmp_path):
    settings = tmp_path / ".ctlword"
    settings.write_text(json.dumps({"find": [r"A=(\w+)"]}))
    c = Client(env=ENV)
    c.initialize()
    doc = uri(tmp_path / "a.txt")
    text = f"A={W} B={W}\n"
    assert [d["range"]["start"]["character"] for d in c.open(doc, text, "plaintext")["diagnostics"]] == [2]
    settings.write_text(json.dumps({"find": [r"B=(\w+)"]}))
    os.utime(settings, ns=(0, 10**9))  # a new time, however fast the test runs
    c.notify("textDocument/didChange", {"textDocument": {"uri": doc, "version": 2}, "contentChanges": [{"text": text}]})
    got = c.notification("textDocument/publishDiagnostics")["diagnostics"]
    assert [d["range"]["start"]["character"] for d in got] == [15]
    assert c.close() == 0


# A position past the last line or past a line's end is taken as the end
# of the text or of the line, as clients send them after an edit; a code
# action on the last line, without its line feed, is offered as on any.
@pytest.mark.parametrize("line, character", [(0, 999), (1, 999), (7, 0), (7, 999), (-1, -1)])
def test_a_position_beyond_the_text_is_clamped(tmp_path, line, character):
    c = Client(env=ENV)
    c.initialize({"anyLiteral": True})
    doc = uri(tmp_path / "a.c")
    text = f"w = 0x40; /* control_word */\nx = {W}"
    c.open(doc, text)
    last = {"line": 1, "character": len(text.splitlines()[1])}
    asked = c.request("textDocument/codeAction", {"textDocument": {"uri": doc},
                                                  "range": {"start": {"line": line, "character": character},
                                                            "end": {"line": line, "character": character}},
                                                  "context": {"diagnostics": []}})
    assert "result" in asked, asked
    hovered = c.request("textDocument/hover", {"textDocument": {"uri": doc},
                                               "position": {"line": line, "character": character}})
    assert "result" in hovered, hovered
    if line >= 1 and character > 0:  # the end of the last line, where its literal ends
        assert [a["title"] for a in asked["result"]] == ["ctlword: write as named fields"]
        assert hovered["result"] is None  # the literal on the last line names no word
    assert [a["title"] for a in actions(c, doc, last["line"], last["character"] - 1)] == [
        "ctlword: write as named fields"]
    assert c.hover(doc, 0, 5) is not None and c.close() == 0


# Every rewrite offered gives a text the server still reads as the same
# word, with the same hover and diagnostics, and a way back: on a line that
# names no word, on one that does, and where a pattern finds the words.
@pytest.mark.parametrize("options, line", [
    (None, f"writel(CTLWORD_ATYPE_PUT({BLK}) | CTLWORD_BOP_PUT(0u), base);"),
    (None, f"ctl = CTLWORD_ATYPE_PUT({BLK}); /* control_word */"),
    (None, f"w = {W}; /* control_word */"),
    ({"find": [r"writel\((?P<word>\w+), base"]}, f"writel(CTLWORD_ATYPE_PUT({BLK}), base);"),
    ({"find": [r"writel\((?P<word>\w+), base"]}, f"writel({W}, base);"),
])
def test_a_rewrite_is_read_back_as_the_same_word(tmp_path, options, line):
    c = Client(env=ENV)
    c.initialize(options)
    doc = uri(tmp_path / "a.c")
    text = line + "\n"
    seen = []
    for version in range(3):  # the rewrite, and the rewrite of the rewrite
        if version == 0:
            diagnostics = c.open(doc, text)["diagnostics"]
        else:
            c.notify("textDocument/didChange", {"textDocument": {"uri": doc, "version": version},
                                                "contentChanges": [{"text": text}]})
            diagnostics = c.notification("textDocument/publishDiagnostics")["diagnostics"]
        at = text.index("CTLWORD_") if "CTLWORD_" in text else text.index("0x")
        hover = c.hover(doc, 0, at)["contents"]["value"]
        seen.append((hover.split("\n\n", 1)[1].replace(" makes the word", "").replace(" is the word", ""),
                     [d["message"] for d in diagnostics]))
        [action] = actions(c, doc, 0, at)
        [edit] = action["edit"]["changes"][doc]
        start, end = edit["range"]["start"]["character"], edit["range"]["end"]["character"]
        text = text[:start] + edit["newText"] + text[end:]
    assert seen[1] == seen[0] and seen[2] == seen[0], seen
    assert c.close() == 0


def test_no_rewrite_is_offered_that_would_not_be_read_back(tmp_path):
    # The pattern reads a word on one line; the expression goes on to the
    # next, so a number in its place would be no word the pattern finds.
    c = Client(env=ENV)
    c.initialize({"find": [r"writel\((?P<word>\w+), base"]})
    doc = uri(tmp_path / "a.c")
    c.open(doc, f"writel(CTLWORD_ATYPE_PUT({BLK}),\n       base);\n")
    assert c.hover(doc, 0, 8) is not None and actions(c, doc, 0, 8) == []
    assert c.close() == 0


# The protocol's members a client reads: the server's capabilities and
# version, an error's message, what settings that are no object say.
def test_the_server_says_what_it_is_and_what_it_takes():
    c = Client(env=ENV)
    result = c.initialize([1])["result"]
    assert result["capabilities"]["textDocumentSync"] == {"openClose": True, "change": 2}  # ranges edited
    assert result["serverInfo"] == {"name": "ctlword", "version": ctlword.__version__}
    assert c.notification("window/showMessage") == {"type": 1,
                                                    "message": "ctlword: initializationOptions: not an object "
                                                               "of settings"}
    assert c.request("no/such", {})["error"] == {"code": -32601, "message": "no method no/such"}
    assert c.close() == 0


# A word at the text's very start, literals in binary and one that is no C
# literal, and a text with | in the hover's table.
BOP_OR = next(v for v, t in enumerate(BOP.texts) if "|" in t)


@pytest.mark.parametrize("text, at, said", [
    ("CTLWORD_BOP_PUT(12)", 0, f"**ctlword** `CTLWORD_BOP_PUT(12)` makes the word 0x{ctlword.encode(bop=12):08x}"),
    ("0x40 | CTLWORD_BOP_PUT(12)", 0, f"**ctlword** `0x40 | CTLWORD_BOP_PUT(12)` makes the word "
                                      f"0x{0x40 | ctlword.encode(bop=12):08x}"),
    # A literal term after a call is the expression's, not a word of its own.
    ("CTLWORD_BOP_PUT(12) | 0x40000000", 24, f"**ctlword** `CTLWORD_BOP_PUT(12) | 0x40000000` makes the word "
                                             f"0x{0x40000000 | ctlword.encode(bop=12):08x}"),
    ("w = 0b1000000; /* control_word */", 4, "**ctlword** `0b1000000` is the word 0x00000040"),
    ("w = 08; /* control_word */", 4, "**ctlword** `08`\n\nthe pattern's word is `08`, which is no integer literal"),
    (f"w = {ctlword.encode(bop=BOP_OR):#x}; /* control_word */", 4,
     f"| bop | {BOP.low + BOP.width - 1}:{BOP.low} | {BOP_OR} | {ctlword.Bop(BOP_OR).name.lower()} | "
     + BOP.texts[BOP_OR].replace("|", "\\|") + " |"),
])
def test_hover_at_the_edges_of_a_literal(server, tmp_path, text, at, said):
    doc = uri(tmp_path / "a.c")
    server.open(doc, text + "\n")
    assert said in server.hover(doc, 0, at)["contents"]["value"]


# Changes sent as ranges edited, as clients send them: the diagnostics are
# those of the whole text read afresh, after each change in turn.
def test_ranges_edited_give_what_the_whole_text_gives(tmp_path):
    c = Client(env=ENV)
    c.initialize()
    doc, fresh = uri(tmp_path / "a.c"), uri(tmp_path / "b.c")
    text = f"a = {W}; /* control_word */\nx = CTLWORD_ATYPE_PUT({BLK});\nb = 1;\n"
    c.open(doc, text)
    edits = [((0, 4), (0, 14), Q),  # the warning mended
             ((1, 40), (1, 40), " | CTLWORD_BOP_PUT(3)"),  # the expression goes on, and warns
             ((2, 0), (2, 6), "c = 0x80000000; /* control_word */"),  # a line that names a word now
             ((0, 0), (1, 0), "")]  # the first line gone
    lines = text.split("\n")
    for version, ((l0, c0), (l1, c1), new) in enumerate(edits, start=2):
        c.notify("textDocument/didChange", {"textDocument": {"uri": doc, "version": version}, "contentChanges": [
            {"range": {"start": {"line": l0, "character": c0}, "end": {"line": l1, "character": c1}}, "text": new}]})
        got = c.notification("textDocument/publishDiagnostics")["diagnostics"]
        whole = "\n".join(lines)
        at = lambda line, ch: sum(len(x) + 1 for x in lines[:line]) + ch  # noqa: E731
        whole = whole[:at(l0, c0)] + new + whole[at(l1, c1):]
        lines = whole.split("\n")
        assert got == c.open(fresh, whole)["diagnostics"], (version, whole)
        c.notify("textDocument/didClose", {"textDocument": {"uri": fresh}})
        c.notification("textDocument/publishDiagnostics")
    assert c.close() == 0


# A range edited is read again around it alone: the words found are those
# of the whole text read afresh, for any text and any edit.
PIECES = ["CTLWORD_BOP_PUT(12)", f"CTLWORD_ATYPE_PUT({BLK})", " | ", "|", "||", "0x40", "0x000c0040",
          "12u", "0b11", "08", "\n", " ", "/* control_word */", "w = ", ";", "x", "CTLWORD_BOP_GET(w) == ",
          "#define CTLWORD_X 1", "(", ")", "writel(", ", base)", "0x1000c0040", "CTLWORD_NOSUCH_PUT(1)", " " * 60,
          "é", "\U0001F600"]


@settings(max_examples=400, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(st.lists(st.sampled_from(PIECES), max_size=120), st.lists(st.sampled_from(PIECES), max_size=6),
       st.integers(0, 10**6), st.integers(0, 10**6), st.booleans(), st.booleans())
def test_an_edit_reads_again_what_a_whole_reading_reads(pieces, inserted, a, b, pattern, by_re):
    from unittest import mock

    from ctlword import lsp

    # Read by PCRE2, or by re as where the module has no PCRE2.
    with mock.patch.object(lsp, "SOURCE", None if by_re else lsp.SOURCE):
        edit_and_read_afresh(pieces, inserted, a, b, pattern)


def edit_and_read_afresh(pieces, inserted, a, b, pattern):
    from ctlword import lsp

    def words(d):
        return [(f.start, f.end, f.text, f.word, f.problems, f.expression) for f in d.found]

    text = "".join(pieces)
    config = lsp.Config({"find": [r"writel\((?P<word>\w+), base"]} if pattern else None, "test")
    doc = lsp.Document("file:///a.c", "c", text, config)
    start, end = sorted((a % (len(text) + 1), b % (len(text) + 1)))
    doc.diagnostics_json()  # the ranges told, to be moved along by the edit
    doc.edit(start, end, "".join(inserted))
    assert doc.text == text[:start] + "".join(inserted) + text[end:]
    fresh = lsp.Document("file:///a.c", "c", doc.text, config)
    assert words(doc) == words(fresh)
    # The lines and the diagnostics, ranges and all, kept along the edit.
    assert doc.line_starts == fresh.line_starts
    assert json.loads(doc.diagnostics_json()) == json.loads(fresh.diagnostics_json())


# Edits in turn of a long document, whose words far from each edit are kept
# and moved along with their lines rather than read again: after each, the
# lines, the words and the diagnostics (ranges and all, in UTF-16) are
# those of the whole text read afresh.
def test_words_far_from_an_edit_keep_their_places():
    from ctlword import lsp

    lines = []
    for k in range(400):
        if k % 4 == 0:
            lines.append(f"w{k} = 0x{(k * 2654435761) & 0xFFFFFFFF:08x}; /* control_word é\U0001F600 */")
        elif k % 4 == 2:
            lines.append(f"writel(CTLWORD_ATYPE_PUT({BLK}) | CTLWORD_BOP_PUT({k % 16}u), base);")
        else:
            lines.append(f"x{k} = {k};")
    doc = lsp.Document("file:///a.c", "c", "\n".join(lines) + "\n", lsp.Config(None, "test"))
    middle = doc.line_starts[200]
    edits = [(middle, middle, "\n\n"),  # lines added
             (middle, middle + 2, ""),  # and taken away
             (middle + 3, middle + 4, "y"),  # a keystroke
             (doc.line_starts[100], doc.line_starts[103], "z = 1;\n"),  # lines joined
             (doc.line_starts[50] + 2, doc.line_starts[50] + 2, "\U0001F600é\n\n\n")]  # text wider than UTF-16's units
    for start, end, new in edits:
        assert json.loads(doc.diagnostics_json())  # the ranges told, before the edit
        doc.edit(start, end, new)
        fresh = lsp.Document("file:///a.c", "c", doc.text, lsp.Config(None, "test"))
        assert doc.line_starts == fresh.line_starts
        assert [(f.start, f.end, f.word) for f in doc.found] == [(f.start, f.end, f.word) for f in fresh.found]
        assert json.loads(doc.diagnostics_json()) == json.loads(fresh.diagnostics_json())


# A literal's value as C reads it: int reads most of them first, but not
# C's octal, a suffix, digit separators, Python's own 0o or a digit past
# ASCII, which are read as C reads them or are no literal.
@pytest.mark.parametrize("text, value", [
    ("0x1F", 31), ("0X1f", 31), ("0b101", 5), ("0B1", 1), ("12", 12), ("0", 0), ("00", 0), ("017", 15),
    ("08", None), ("0o17", None), ("1e5", None), ("0x", None), ("12u", 12), ("0x10UL", 16), ("1'000", 1000),
    ("0x1'0", 16), ("\uff11\uff12", None), ("\u0663", None), (" 12 ", 12), ("-1", None), ("+1", None), ("1_0", None),
])
def test_a_literal_s_value(text, value):
    from ctlword import lsp

    assert lsp.literal_value(text) == value


# The words of a document are found by PCRE2 where the module has it, and
# by re where it has not: over any text, the two find the same
# expressions, literals and places taken, characters past ASCII and those
# re takes for spaces (\x1c, a no-break space) and word characters (µ, an
# Arabic-Indic digit) among them, from any line to any line.
CLASSED = PIECES + ["\xa0", "\x1c", "\x1f", "\x85", "µ", "\u0663", "\u00b7", "_", ".", "'", "a", "0x4'0", "12ul",
                    "0X1F", "control_word", "CTLWORD_BOP_GET(w)", " == ", "\u3000|", "|\xa0", "\x1c|", "|\x1f"]


@pytest.mark.skipif(ctlword.lsp.SOURCE is None and os.environ.get("CI") != "true",
                    reason="the module is built without PCRE2")
@settings(max_examples=500, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(st.lists(st.sampled_from(CLASSED), max_size=120), st.integers(0, 10**6), st.integers(0, 10**6))
@example(["CTLWORD_BOP_PUT(12)", "\x1c|", "0x40", "\n"], 0, 99)
@example(["CTLWORD_BOP_PUT(12)", "|\xa0", "µ", "0x40", "/* control_word */"], 0, 99)
@example(["µ", "CTLWORD_BOP_PUT(12)", "\u0663", "0x40", "/* control_word */"], 0, 99)
def test_pcre2_finds_the_words_re_finds(pieces, a, b):
    from ctlword import lsp

    doc = lsp.Document("file:///a.c", "c", "".join(pieces), lsp.Config(None, "test"))
    lo, hi = sorted((a % (len(doc.text) + 1), b % (len(doc.text) + 1)))
    lo, hi = doc._line_at(lo), doc._line_end(hi)
    by_pcre2 = lsp.SOURCE.find(doc.classed, lo, hi, True)
    assert list(by_pcre2) == list(doc._find_by_re(lo, hi, True))
