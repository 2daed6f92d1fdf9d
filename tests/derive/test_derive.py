# SPDX-License-Identifier: MIT
"""ctlword-derive as the build calls it: its usage and exit statuses, fill's
placeholders, blocks' derived blocks, report, -o and -m, and one line with
a status for each failure."""
import re

import pytest


@pytest.mark.parametrize("args", [(), ("nonesuch",), ("facts", "facts"), ("-o",), ("fill",), ("report",)])
def test_wrong_usage_gives_the_usage_and_status_2(derive, args):
    run = derive(*args)
    assert (run.returncode, run.stdout) == (2, b"")
    assert run.stderr.startswith(b"usage: ctlword-derive [-o FILE] [-m MANIFEST] COMMAND\n")


def listed_commands(derive):
    return re.findall(r"^  ([a-z0-9-]+) ", derive().stderr.decode("ascii"), re.M)


def test_every_command_listed_prints_and_ends_well(derive, tmp_path):
    manifest = tmp_path / "outputs.txt"
    manifest.write_text("# a list\nbuilt/f | facts | f | - | python | the facts\n")
    commands = listed_commands(derive)
    assert len(commands) > 10 and "outputs-markdown" in commands
    for command in commands:
        run = derive("-m", str(manifest), command)
        assert (run.returncode, run.stderr) == (0, b""), command
        assert run.stdout.endswith(b"\n") and len(run.stdout) > 1, command


def text_of(derive, *args):
    return derive(*args, check=True).stdout.decode("ascii")


def test_fill_puts_each_command_in_its_placeholder(derive, tmp_path):
    (tmp_path / "template").write_text("a @ b\n@derive:facts@\n[@derive:ranges@]\n")
    run = derive("-o", str(tmp_path / "filled"), "fill", str(tmp_path / "template"))
    assert (run.returncode, run.stdout, run.stderr) == (0, b"", b"")
    facts, ranges = text_of(derive, "facts"), text_of(derive, "ranges")
    assert (tmp_path / "filled").read_text() == f"a @ b\n{facts[:-1]}\n[{ranges[:-1]}]\n"


def test_blocks_makes_each_block_anew_in_either_form(derive, tmp_path):
    facts = text_of(derive, "facts")
    markdown = tmp_path / "doc.md"
    markdown.write_text("top\n<!-- derived: facts -->\nold\nlines\n<!-- end derived -->\nend\n")
    assert text_of(derive, "blocks", str(markdown)) == f"top\n<!-- derived: facts -->\n{facts}<!-- end derived -->\nend\n"
    roff = tmp_path / "page.1"
    roff.write_text('.Sh X\n.\\" derived: facts\n.\\" end derived\n.Sh Y\n')
    assert text_of(derive, "blocks", str(roff)) == f'.Sh X\n.\\" derived: facts\n{facts}.\\" end derived\n.Sh Y\n'


def test_report_is_the_tool_s(derive, report):
    for word in (0x40, 0xC0040, 0xFFFFFFFF, 0):
        assert text_of(derive, "report", f"{word:x}").split("\n")[:-1] == report(word)


def test_outputs_markdown_lists_the_manifest(derive, tmp_path):
    manifest = tmp_path / "outputs.txt"
    manifest.write_text("# comment\n\nexports/x.svd | fill t/x.in | - | DATADIR/ctlword | exports-valid | the word\n")
    assert text_of(derive, "-m", str(manifest), "outputs-markdown") == (
        "| In the build folder | Made by | Committed copy | Installed in | Read back by | What it is |\n"
        "|---|---|---|---|---|---|\n"
        "| `exports/x.svd` | `fill t/x.in` |  | `DATADIR/ctlword` | `exports-valid` | the word |\n")


def failure(derive, *args):
    run = derive(*args)
    return run.returncode, run.stdout, run.stderr.decode("ascii")


def test_each_failure_is_one_line_and_status_1(derive, tmp_path):
    (tmp_path / "unknown").write_text("x @derive:nonesuch@\n")
    (tmp_path / "open.md").write_text("<!-- derived: facts -->\nno end\n")
    (tmp_path / "odd.md").write_text("a\n\n<!-- derived: nonesuch -->\n<!-- end derived -->\n")
    (tmp_path / "short.txt").write_text("a | b\n")
    cases = [
        (("fill", f"{tmp_path}/unknown"), f"{tmp_path}/unknown: no command for the placeholder at byte 2"),
        (("fill", f"{tmp_path}/missing"), f"{tmp_path}/missing: No such file or directory"),
        (("blocks", f"{tmp_path}/missing.md"), f"{tmp_path}/missing.md: No such file or directory"),
        (("blocks", f"{tmp_path}/open.md"), f"{tmp_path}/open.md:1: the block \"facts\" has no end mark"),
        (("blocks", f"{tmp_path}/odd.md"), f"{tmp_path}/odd.md:3: no command for the block \"nonesuch\""),
        (("-o", f"{tmp_path}/missing/out", "facts"), f"{tmp_path}/missing/out: No such file or directory"),
        (("outputs-markdown",), "outputs-markdown needs -m MANIFEST"),
        (("-m", f"{tmp_path}/short.txt", "outputs-markdown"), f"{tmp_path}/short.txt:1: not six columns"),
    ]
    for args, message in cases:
        assert failure(derive, *args) == (1, b"", f"ctlword-derive: {message}\n"), args


# Every command the build calls, from the manifest's rows, the templates'
# placeholders and the docs' derived blocks, is one the usage lists: a
# command the list leaves out is one no reader of the usage can find.
def test_every_command_the_build_uses_is_listed(derive):
    import pathlib

    root = pathlib.Path(__file__).resolve().parents[2]
    with_argument = {"fill", "blocks", "report", "trace-table", "trace-json", "gtkwave-filter", "gtkwave-save"}
    rows = [line.split("|")[1].split() for line in (root / "derive" / "outputs.txt").read_text().splitlines()
            if line.strip() and not line.startswith("#")]
    used = {row[0] for row in rows} - with_argument
    for command, *args in rows:
        if command in ("fill", "blocks"):
            text = (root / args[0]).read_text()
            used |= set(re.findall(r"@derive:([a-z0-9-]+)@", text)) | set(re.findall(r"derived: ([a-z0-9-]+)", text))
    usage = derive().stderr.decode("ascii")
    assert len(used) > 10
    assert sorted(used - set(listed_commands(derive))) == []
    assert [c for c in {row[0] for row in rows} & with_argument if f"] {c} " not in usage] == []
