# SPDX-License-Identifier: MIT
"""The language server in Neovim's own LSP client (Debian's neovim, run
headless): on a copy of driver.c, with its .ctlword beside it, Neovim starts
the server by the setup docs/lsp.md gives (its lua block is Neovim's
init.lua here, python3 on the PATH the interpreter the module is built
for), gets its diagnostics, hovers on a word
written after non-ASCII text (Neovim counts the position in UTF-16 code
units), and applies "write as named fields" to a literal and "write as a
number" to an expression. The file it writes compiles against the C header
without a warning and its program writes the same words as the original's.

The environment names nvim (CTLWORD_NVIM), a C compiler (CTLWORD_CC), the C
header's folder (CTLWORD_INCLUDE), the table's layout.json, whose warning
the server must give (CTLWORD_LAYOUT), and the module's folder
(CTLWORD_PYTHON_DIR).
"""
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys

HERE = pathlib.Path(__file__).parent
sys.path.insert(0, os.environ["CTLWORD_PYTHON_DIR"])
import ctlword  # noqa: E402


def words_written(source, work):
    program = work / (source.stem + ".out")
    subprocess.run([os.environ["CTLWORD_CC"], "-std=c11", "-Wall", "-Wextra", "-Werror", "-I",
                    os.environ["CTLWORD_INCLUDE"], "-o", str(program), str(source)], check=True)
    return subprocess.run([str(program)], check=True, capture_output=True, text=True).stdout


def docs_setup():
    page = (HERE.parent.parent / "docs" / "lsp.md").read_text()
    return page.split("```lua\n", 1)[1].split("```\n", 1)[0]


def test_neovim_hovers_warns_and_rewrites_a_driver(tmp_path):
    (tmp_path / "init.lua").write_text(docs_setup())
    bin_dir = tmp_path / "bin"
    bin_dir.mkdir()
    (bin_dir / "python3").write_text(f'#!/bin/sh\nexec "{sys.executable}" "$@"\n')
    (bin_dir / "python3").chmod(0o755)
    # The driver's word that warns is one the table's first warning is
    # given for, made from its rule: the fixture holds today's.
    with open(os.environ["CTLWORD_LAYOUT"], encoding="utf-8") as f:
        layout = json.load(f)
    rule = layout["warnings"][0]
    when, other = (next(f for f in layout["fields"] if f["name"] == rule[k]) for k in ("field", "other"))
    warns = rule["value"] << when["low"] | ((rule["other_value"] + 1) % (1 << other["width"])) << other["low"]

    def header_name(field, word):
        value = word >> field["low"] & ((1 << field["width"]) - 1)
        return f"CTLWORD_{field['name'].upper()}_{next(n for n, v in field['names'].items() if v == value).upper()}"

    # The driver's expression names the rule's two values by the header's
    # names, as the table names them today.
    quiet = rule["value"] << when["low"] | rule["other_value"] << other["low"]
    put = f"CTLWORD_{other['name'].upper()}_PUT("
    expression_text = f"{put}{header_name(other, quiet)}) | CTLWORD_{when['name'].upper()}_PUT({header_name(when, quiet)})"
    fixture = re.sub(r"CTLWORD_\w+_PUT\(\w+\) \| CTLWORD_\w+_PUT\(\w+\)", expression_text,
                     (HERE / "driver.c").read_text().replace("0x00040040", f"0x{warns:08x}"), count=1)
    driver = tmp_path / "driver.c"
    driver.write_text(fixture)
    shutil.copy(HERE / ".ctlword", tmp_path / ".ctlword")
    before = words_written(driver, tmp_path)
    seen = tmp_path / "seen.json"
    env = {**os.environ, "PYTHONPATH": os.environ["CTLWORD_PYTHON_DIR"], "PATH": f"{bin_dir}:{os.environ['PATH']}",
           "CTLWORD_DRIVER": str(driver), "CTLWORD_NVIM_OUT": str(seen), "CTLWORD_HOVER_AT": "0x000c0848",
           "CTLWORD_ACTIONS_AT": f"0x000c0848\n{put}{header_name(other, quiet)}) |",
           "XDG_STATE_HOME": str(tmp_path), "XDG_CACHE_HOME": str(tmp_path), "XDG_DATA_HOME": str(tmp_path),
           "XDG_CONFIG_HOME": str(tmp_path)}
    subprocess.run([os.environ["CTLWORD_NVIM"], "--headless", "-u", str(tmp_path / "init.lua"), "-i", "NONE",
                    "--noplugin", "-c", f"luafile {HERE / 'neovim.lua'}"],
                   cwd=tmp_path, env=env, check=True, timeout=120, capture_output=True)
    got = json.loads(seen.read_text())
    assert "error" not in got, got["error"]

    warning = rule["text"]
    lines = fixture.splitlines()
    blit, warned, expression, reserved = (next(k for k, line in enumerate(lines) if text in line) for text in (
        "0x000c0848", f"0x{warns:08x}", expression_text, "0x80000000"))
    # Each of the driver's words, where it stands (Neovim gives a column in
    # bytes), with the warnings and the reserved marks the module gives it.
    from ctlword.lsp import reserved_notes

    def at(k, text):
        return len(lines[k][:lines[k].index(text)].encode("utf-8"))

    places = [(blit, at(blit, "0x000c0848"), 0xC0848), (warned, at(warned, f"0x{warns:08x}"), warns),
              (expression, at(expression, put), quiet),
              (reserved, at(reserved, "0x80000000"), 0x80000000)]
    want = []
    for line, col, word in places:
        want += [{"line": line, "col": col, "severity": 2, "message": m} for m in ctlword.decode(word).warnings]
        notes = reserved_notes(word)
        if notes:
            want.append({"line": line, "col": col, "severity": 3, "message": f"0x{word:08x}: " + "; ".join(notes)})
    assert warning in [d["message"] for d in want]
    assert got["diagnostics"] == want
    assert got["hover_position"] == {"line": blit, "character": lines[blit].index("0x000c0848")}
    assert got["hover"].startswith("**ctlword** `0x000c0848` is the word 0x000c0848\n\n```\n"
                                   + ctlword.report(0xC0848) + "```\n\n| field |")
    first = layout["fields"][0]
    value = 0xC0848 >> first["low"] & ((1 << first["width"]) - 1)
    assert (f"| {first['name']} | {first['low'] + first['width'] - 1}:{first['low']} | {value} | "
            f"{next(n for n, v in first['names'].items() if v == value)} | {first['texts'][value]} |") in got["hover"]
    assert got["actions"] == ["ctlword: write as named fields", "ctlword: write as a number"]

    edited = driver.read_text().splitlines()
    # Each field of the word that is not 0, by its header name, in bit order.
    named = " | ".join(f"CTLWORD_{f['name'].upper()}_PUT({header_name(f, 0xC0848)})" for f in layout["fields"]
                       if 0xC0848 >> f["low"] & ((1 << f["width"]) - 1))
    assert edited[blit] == lines[blit].replace("0x000c0848", named)
    assert edited[expression] == f"    writel(0x{quiet:08x}, base + DWG + 2);"  # a line the pattern still reads
    assert [line for k, line in enumerate(edited) if k not in (blit, expression)] == \
        [line for k, line in enumerate(lines) if k not in (blit, expression)]
    assert words_written(driver, tmp_path) == before == f"000c0848\n{warns:08x}\n{quiet:08x}\n80000000\n"
