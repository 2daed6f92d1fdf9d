# SPDX-License-Identifier: MIT
"""layout-json, which programs other than C and C++ read, read by Python's
JSON reader and held to the tool's own reports: the fields where the tool
shows them, each value's text the one it prints, the reserved bits those
that change no line, and each warning where and when the tool gives it."""
import re

from conftest import changed_lines


def test_fields_stand_where_the_tool_shows_them(layout, shown):
    fields, reserved = shown
    assert [(f["low"], f["width"]) for f in layout["fields"]] == [(low, width) for low, width, _ in fields]
    # One report line to a field, in the layout's order.
    assert [line for *_, line in fields] == list(range(len(layout["fields"])))
    assert layout["reserved_bits"] == reserved


def field_lines(layout, lines):
    """A report's field lines: its lines but the value line and the warnings."""
    warnings = {w["text"] for w in layout["warnings"]}
    return [line for line in lines[1:] if line not in warnings]


def test_each_text_is_the_one_the_tool_prints(layout, report):
    # A value's line is its field's line for 0 with the text of 0 replaced
    # by its own: the label and the suffix stay, the text is all that moves.
    for k, f in enumerate(layout["fields"]):
        assert len(f["texts"]) == 1 << f["width"], f["name"]
        first = field_lines(layout, report(0))[k]
        assert f["texts"][0] in first, f["name"]
        for value, text in enumerate(f["texts"]):
            lines = field_lines(layout, report(value << f["low"]))
            assert len(lines) == len(layout["fields"]), (f["name"], value)
            assert lines[k] == first.replace(f["texts"][0], text, 1), (f["name"], value)


def test_names_are_identifiers_of_unreserved_values(layout):
    for f in layout["fields"]:
        assert len(set(f["names"].values())) == len(f["names"]), f["name"]
        for name, value in f["names"].items():
            assert re.fullmatch(r"[a-z_][a-z0-9_]*", name), (f["name"], name)
            assert 0 <= value < 1 << f["width"] and value not in f["reserved"], (f["name"], name)
        assert set(f["reserved"]) <= set(range(1 << f["width"])), f["name"]


def test_each_warning_stands_where_and_when_the_tool_gives_it(layout, report):
    by_name = {f["name"]: (k, f) for k, f in enumerate(layout["fields"])}
    assert layout["warnings"], "the table has a warning"
    for w in layout["warnings"]:
        k, field = by_name[w["field"]]
        j, other = by_name[w["other"]]
        before = by_name[w["before"]][0]
        for value in range(1 << field["width"]):
            for other_value in range(1 << other["width"]):
                word = value << field["low"] | other_value << other["low"]
                lines = report(word)[1:]
                fires = value == w["value"] and other_value != w["other_value"]
                _, added = changed_lines(field_lines(layout, report(word)), lines)
                assert added == ([w["text"]] if fires else []), hex(word)
                if fires:
                    assert lines.index(w["text"]) == before, hex(word)


def test_the_diagram_draws_each_field_at_its_bits(layout, derive):
    lines = derive("diagram", check=True).stdout.decode("ascii").split("\n")
    want, cells = [], []
    fields = {f["low"] + f["width"] - 1: f for f in layout["fields"]}
    bit = 31
    while bit >= 0:
        if bit in fields:
            f = fields[bit]
            want += [str(bit), str(f["low"])] if f["width"] > 1 else [str(bit)]
            cells.append(f["name"] if f["width"] > 1 else "")
            bit = f["low"] - 1
        else:
            assert bit in layout["reserved_bits"]
            want.append(str(bit))
            cells.append("//")
            bit -= 1
    # Bit 31 leftmost and bit 0 rightmost, every edge numbered.
    assert lines[0].split() == want
    assert [c.strip() for c in lines[2].split("|")[1:-1]] == cells
    assert lines[1] == lines[3] and set(lines[1]) == {"+", "-"}
    drops = "\n".join(lines[4:])
    for f in layout["fields"]:
        if f["width"] == 1:
            assert f["name"] in drops.split(), f["name"]


# Prose is wrapped at 80 columns exactly: no line longer, and none that
# could have taken the next line's first word. (A line that quotes the
# tool's text is not prose: it stays whole.)
def test_prose_wraps_at_80_columns(derive):
    for command in ("values-markdown", "lines-mdoc", "warning-markdown"):
        lines = derive(command, check=True).stdout.decode("ascii").split("\n")
        for line, after in zip(lines, lines[1:]):
            assert line.startswith(".Dq ") or len(line) <= 80, (command, line)
            if after and not after.startswith((".", "- ")) and not line.startswith("."):
                assert len(line) + 1 + len(after.strip().split()[0]) > 80, (command, line, after)


# The manual page's items: a field's line with a label quotes it, the rest
# start with a capital, as a sentence does.
def test_each_report_line_item_starts_as_a_sentence(derive):
    lines = derive("lines-mdoc", check=True).stdout.decode("ascii").split("\n")
    for k, line in enumerate(lines[:-1]):
        if line == ".It":
            first = lines[k + 1]
            assert first.startswith(".Dq ") or first[0].isupper(), first
