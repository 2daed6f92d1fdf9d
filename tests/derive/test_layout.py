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
