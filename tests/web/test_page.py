#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The page in headless Chromium: its report is the tool's, byte for byte.

Each part below is a table of cases, compared with what the built tool
writes, never with a copy: the golden words typed and in the fragment; bits
clicked; each field set through its control; the word read in every radix;
a list of words compared; the fragment read exactly and followed however
fast the typing; text too long for an argument; a module that cannot start.
axe-core (injected from tests/node_modules, nothing fetched) must find no
violation at 1400 px and on a 375 px phone, and the bit row must fit on one
line at 1024 px and wider. The page must make no request to the network. A
browser that cannot start fails the test.

Each check below is one concern and one pytest case (pytest -k NAME runs
it alone); a failure or an exception in one is that case's, and the others
still run. conftest.py gives them the browser and what the build made.
"""
import functools
import json
import os
import random
import subprocess
import sys
import tempfile
import time
import urllib.parse

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

import pytest

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from chromium import browser  # noqa: E402  (in tests/)
from golden import golden_words  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "agree"))
from table import Table  # noqa: E402  (the table's own reading, as the agreement test has it)


def argument_limit(tool):
    """The longest argument this kernel hands the tool, found by starting it."""

    def starts(size):
        try:
            subprocess.run([tool, "0" * size], capture_output=True, check=True)
            return True
        except OSError:  # E2BIG: the argument is longer than the kernel takes
            return False

    low, high = 1, 1
    while starts(high):
        low, high = high, high * 2
    while high - low > 1:
        middle = (low + high) // 2
        low, high = (middle, high) if starts(middle) else (low, middle)
    return low


class Page:
    """The page in one browser, with what the checks ask of it."""

    def __init__(self, driver, url):
        self.driver = driver
        self.url = url

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def open(self, fragment=""):
        # Through a blank page, so that a new fragment is a new load.
        self.driver.get("about:blank")
        self.driver.get(self.url + fragment)
        WebDriverWait(self.driver, 10).until(
            lambda d: d.execute_script("return document.body.dataset.ready === 'yes'"))

    def report(self):
        return self.js("return document.getElementById('report').textContent")

    def box(self):
        return self.js("return document.getElementById('word').value")

    def fragment(self):
        return self.js("return location.hash")

    def settled_fragment(self, want):
        """The fragment once it is want, or as it stands after 5 s: the page
        writes it after a short pause, which a busy machine may stretch."""
        deadline = time.monotonic() + 5
        while self.fragment() != want and time.monotonic() < deadline:
            time.sleep(0.05)
        return self.fragment()

    def set_text(self, element_id, value):
        """Puts text in a box at once, as a paste would."""
        self.js("const e = document.getElementById(arguments[0]); e.value = arguments[1];"
                "e.dispatchEvent(new Event('input'));", element_id, value)

    def type_word(self, text):
        box = self.driver.find_element(By.ID, "word")
        box.clear()
        box.send_keys(text)

    def bit_values(self):
        """Each field's value as the bit row shows it, from the bits' names."""
        values = {}
        for button in self.js("return [...document.querySelectorAll('button[data-bit]')]"
                              ".map(b => [b.getAttribute('aria-label'), b.getAttribute('aria-pressed')])"):
            label, pressed = button
            bit, field = label.removeprefix("bit ").split(", ")
            low = values.setdefault(field, [99, 0])
            low[0] = min(low[0], int(bit))
            low[1] += (pressed == "true") << int(bit)
        return {field: value >> low for field, (low, value) in values.items()}

    def control_value(self, field):
        return self.js("const e = document.querySelector('[data-field=\"' + arguments[0] + '\"]');"
                       "return e.type === 'checkbox' ? (e.checked ? 1 : 0) : Number(e.value);", field)


class Run:
    """What every check uses: the browser, the page, the layout, the tool,
    and the failures found so far."""

    def __init__(self, driver, page_path, golden_dir, tool, axe, layout, screenshots, profile):
        self.driver = driver
        self.page_path = page_path
        self.url = "file://" + urllib.parse.quote(os.path.abspath(page_path))
        self.page = Page(driver, self.url)
        self.golden_dir = golden_dir
        self.tool = tool
        self.axe = axe
        self.layout = layout
        self.fields = layout["fields"]
        self.by_name = {f["name"]: f for f in self.fields}
        self.screenshots = screenshots
        self.profile = profile
        self.words = golden_words(golden_dir)
        self.failures = []

    def check(self, what, got, want):
        if got != want:
            self.failures.append(f"{what}:\n--- page\n{got!r}\n--- expected\n{want!r}")

    def run_tool(self, argument):
        return subprocess.run([self.tool, argument], capture_output=True, check=True).stdout.decode("latin1")

    def tool_value(self, argument):
        """The word the tool reads, from its value line."""
        signed = int(self.run_tool(argument).split("\n")[0].rsplit(" ", 1)[1])
        return signed % 2 ** 32

    @staticmethod
    def value_of(field, w):
        return (w >> field["low"]) & (2 ** field["width"] - 1)

    @staticmethod
    def put(field, v):
        return v << field["low"]

    @functools.cached_property
    def limit(self):
        return argument_limit(self.tool)

    @property
    def reserved_fields(self):
        return [f for f in self.fields if f["reserved"]]

    @property
    def every_reserved_value(self):
        return sum(self.put(f, f["reserved"][0]) for f in self.reserved_fields)

    @property
    def every_reserved_bit(self):
        return sum(1 << b for b in self.layout["reserved_bits"])

    def media(self, features, kind=""):
        self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": kind, "features": features})


# The golden words, typed and in the fragment.
def golden_words_typed(t):
    page, check, words, golden_dir = t.page, t.check, t.words, t.golden_dir
    for word in words:
        with open(os.path.join(golden_dir, word + ".txt"), encoding="ascii") as f:
            want = f.read()
        page.open()
        page.type_word(word)
        check(f"typed {word}", page.report(), want)
        check(f"fragment after typing {word}", page.settled_fragment("#" + word), "#" + word)
        page.open("#" + word)
        check(f"opened at #{word}", page.report(), want)
        check(f"box opened at #{word}", page.box(), word)


# Bits clicked: named by bit and field, their state exposed.
def bits_clicked(t):
    driver, page, check, run_tool = t.driver, t.page, t.check, t.run_tool
    page.open("#0")
    for bit in (4, 5, 6):
        driver.find_element(By.CSS_SELECTOR, f'button[data-bit="{bit}"]').click()
    check("bits 4, 5 and 6 of 0", page.report(), run_tool("70"))
    check("box after clicking", page.box(), "00000070")
    check("fragment after clicking", page.settled_fragment("#00000070"), "#00000070")
    pressed = [driver.find_element(By.CSS_SELECTOR, f'button[data-bit="{b}"]').get_attribute("aria-pressed")
               for b in range(8)]
    check("bits pressed for 70", pressed, ["false"] * 4 + ["true"] * 3 + ["false"])
    for f in t.fields:
        top = f["low"] + f["width"] - 1
        check(f"name of bit {top}", driver.find_element(By.CSS_SELECTOR, f'button[data-bit="{top}"]')
              .get_attribute("aria-label"), f"bit {top}, {f['name']}")
    driver.find_element(By.CSS_SELECTOR, 'button[data-bit="31"]').click()
    check("value line after bit 31", page.report(), run_tool("80000070"))


# From the keyboard alone: Tab to a bit and press Space, a list of
# values moved with the arrow keys.
def keyboard(t):
    driver, page, check, run_tool = t.driver, t.page, t.check, t.run_tool
    page.open("#0")
    page.js("document.querySelector('button[data-bit=\"5\"]').focus()")
    driver.switch_to.active_element.send_keys(Keys.SPACE)
    check("bit 5 by keyboard", page.report(), run_tool("20"))
    driver.switch_to.active_element.send_keys(Keys.TAB)
    check("Tab moves to bit 4", driver.switch_to.active_element.get_attribute("data-bit"), "4")
    driver.switch_to.active_element.send_keys(Keys.ENTER)
    check("bit 4 by keyboard", page.report(), run_tool("30"))
    driver.find_element(By.CSS_SELECTOR, '[data-field="opcode"]').send_keys(Keys.ARROW_DOWN)
    check("opcode by keyboard", page.report(), run_tool("31"))


# Each field set through its control: the box shows the new word in
# 8 digits, the report is the tool's for it and names the value
# chosen, no other field's line changes, and every other control
# and the bits follow.
def field_controls(t):
    driver, page, check, failures, run_tool = t.driver, t.page, t.check, t.failures, t.run_tool
    # Each field to its last value on 0 and to 0 on every bit set; and on a
    # word that warns, each of the warning's fields set to end it.
    field_cases = []
    for f in t.fields:
        one_bit = f["width"] == 1
        field_cases.append(("0", f["name"], True if one_bit else str((1 << f["width"]) - 1)))
        field_cases.append(("ffffffff", f["name"], False if one_bit else "0"))
    for w in t.layout["warnings"]:
        when, other = t.by_name[w["field"]], t.by_name[w["other"]]
        other_value = 0 if w["other_value"] != 0 else 1
        warns = f"{w['value'] << when['low'] | other_value << other['low']:x}"
        field_cases.append((warns, w["other"], str(w["other_value"])))
        field_cases.append((warns, w["field"], str(0 if w["value"] != 0 else 1)))
    for start, field, value in field_cases:
        case = f"{field} set to {value} on {start}"
        page.open("#" + start)
        control = driver.find_element(By.CSS_SELECTOR, f'[data-field="{field}"]')
        if isinstance(value, bool):
            if control.is_selected() != value:
                control.click()
            named = driver.find_element(By.ID, f"field-{field}-text").text
        elif control.tag_name == "select":
            option = control.find_element(By.CSS_SELECTOR, f'option[value="{value}"]')
            option.click()
            named = option.text.split(" ", 1)[1]
        else:
            control.send_keys(Keys.CONTROL, "a")
            control.send_keys(value)
            named = driver.find_element(By.ID, f"field-{field}-text").text
        box = page.box()
        check(f"{case}: box", len(box) == 8 and box != start.zfill(8), True)
        after = run_tool(box)
        check(f"{case}: report", page.report(), after)
        added = [line for line in after.split("\n") if line not in run_tool(start).split("\n")]
        if not any(line.endswith(named) or named + "," in line for line in after.split("\n")):
            failures.append(f"{case}: the report does not name {named!r}")
        warnings = {w["text"] for w in t.layout["warnings"]}
        label = t.layout["value_label"]
        if len([line for line in added if not line.startswith(label) and line not in warnings]) > 1:
            failures.append(f"{case}: more than the field's line changed: {added}")
        bits = page.bit_values()
        for other in bits:
            if other != "reserved":
                check(f"{case}: control of {other}", page.control_value(other), bits[other])
        check(f"{case}: fragment", page.settled_fragment("#" + box), "#" + box)
    # A number its field cannot hold, typed into its box: refused there in
    # words, the box back at the word's own value, the word unchanged.
    numbered = next(f for f in t.fields if f["width"] > 1 and
                    driver.find_element(By.CSS_SELECTOR, f'[data-field="{f["name"]}"]').tag_name == "input")
    name, top = numbered["name"], (1 << numbered["width"]) - 1
    page.open("#0")
    control = driver.find_element(By.CSS_SELECTOR, f'[data-field="{name}"]')
    control.send_keys(Keys.CONTROL, "a")
    control.send_keys(str(top + 1))  # its first digit alone fits
    first = int(str(top + 1)[0])
    refused = driver.find_element(By.ID, f"field-{name}-refused")
    check(f"{name} {top + 1}: refused", refused.text,
          f"{top + 1} is no value of {name}, which holds 0 to {top} ({numbered['width']} bits)")
    check(f"{name} {top + 1}: the box", control.get_attribute("value"), str(first))
    check(f"{name} {top + 1}: the word", page.box(), f"{first << numbered['low']:08x}")
    control.send_keys(Keys.BACKSPACE, "0")
    check(f"{name} 0 after the refusal: refused", refused.text, "")


# The word in every radix, and which part of the text was read.
def radix(t):
    driver, page, check, tool_value = t.driver, t.page, t.check, t.tool_value
    radix_cases = [("40", "40", ""), ("ffffffff", "ffffffff", ""), ("40zz", "40", "zz"),
                   (" -0x1g", " -0x1", "g"), ("zz", None, None), ("", None, None)]
    for argument, read, rest in radix_cases:
        page.open()
        page.set_text("word", argument)
        w = tool_value(argument)
        shown = {key: driver.find_element(By.ID, "as-" + key).text
                 for key in ("hex", "unsigned", "signed", "binary")}
        check(f"{argument!r} in hexadecimal", shown["hex"], f"0x{w:08x}")
        check(f"{argument!r} unsigned", shown["unsigned"], str(w))
        check(f"{argument!r} signed", shown["signed"], str(w - 2 ** 32 if w >= 2 ** 31 else w))
        check(f"{argument!r} in binary", shown["binary"].replace(" ", ""), f"{w:032b}")
        part = driver.find_element(By.ID, "read-part")
        codes = [c.text for c in part.find_elements(By.TAG_NAME, "code")]
        if read is None:
            check(f"{argument!r} read as 0", codes == [] and "0" in part.text, True)
        else:
            check(f"{argument!r}: the part read", codes, [read.strip()] + ([rest] if rest else []))


# A list of words compared: a row a line, a cell a field naming the
# value as the tool does, marked where it differs from the row
# above; a row chosen is shown above; the list is in the address.
def word_list(t):
    driver, page, check, failures = t.driver, t.page, t.check, t.failures
    run_tool, tool_value, fields = t.run_tool, t.tool_value, t.fields
    lines = ["40", "c0040", "zz", "ffffffff", "40zz"]
    page.open()
    page.set_text("words", "\n".join(lines))
    rows = driver.find_elements(By.CSS_SELECTOR, "#words-table tbody tr")
    check("rows of the list", len(rows), len(lines))
    above = None
    check("rows named by their lines", [r.find_element(By.TAG_NAME, "th").text for r in rows],
          [str(k + 1) for k in range(len(lines))])
    for line, row in zip(lines, rows):
        if not any(c in "0123456789abcdefABCDEF" for c in line):
            # No digit, no word: a marked row, as the trace table skips it.
            check(f"list row {line!r}", (row.find_element(By.TAG_NAME, "td").text,
                                         row.find_elements(By.TAG_NAME, "button")),
                  ("no word: no hexadecimal number at its start", []))
            continue
        w = tool_value(line)
        check(f"list row {line!r}: word", row.find_element(By.TAG_NAME, "button").text, f"{w:08x}")
        said = run_tool(line)
        cells = row.find_elements(By.CSS_SELECTOR, "td[data-field]")
        check(f"list row {line!r}: cells", len(cells), len(fields))
        values = {}
        for cell in cells:
            value, named = cell.text.split(" ", 1)
            values[cell.get_attribute("data-field")] = value
            if named not in said:
                failures.append(f"list row {line!r}: {cell.get_attribute('data-field')} "
                                f"names {named!r}, which the tool's report does not")
            changed = "changed" in cell.get_attribute("class").split()
            differs = above is not None and above[cell.get_attribute("data-field")] != value
            check(f"list row {line!r}: {cell.get_attribute('data-field')} marked", changed, differs)
        above = values
    rows[3].find_element(By.TAG_NAME, "button").click()
    check("row chosen: box", page.box(), "ffffffff")
    check("row chosen: report", page.report(), run_tool("ffffffff"))
    want = "#ffffffff&words=" + urllib.parse.quote("\n".join(lines), safe="~()*!.'")
    shared = page.settled_fragment(want)
    check("list in the address", shared, want)
    page.open(shared)
    check("list from the address", page.js("return document.getElementById('words').value"),
          "\n".join(lines))
    check("rows from the address", len(driver.find_elements(By.CSS_SELECTOR, "#words-table tbody tr")),
          len(lines))


# The fragment read exactly as written, decoded.
def fragment(t):
    page, check, run_tool = t.page, t.check, t.run_tool
    fragment_cases = [("#4%0A0", "4\n0"), ("#%E0%A4%A", "%E0%A4%A"), ("#", ""), ("", ""),
                      ("#%20%2B0x40", " +0x40"), ("#40%26words%3D1", "40&words=1")]
    for fragment, argument in fragment_cases:
        page.open(fragment)
        check(f"box at {fragment!r}", page.box(), argument)
        check(f"report at {fragment!r}", page.report(), run_tool(argument))


# The address follows the box however fast the typing.
def fast_typing(t):
    driver, page, check = t.driver, t.page, t.check
    page.open()
    box = driver.find_element(By.ID, "word")
    box.send_keys("f" * 260)
    box.send_keys(Keys.BACKSPACE * 250)
    box.send_keys("0040")
    check("box after fast typing", page.box(), "f" * 10 + "0040")
    check("fragment after fast typing", page.settled_fragment("#" + "f" * 10 + "0040"),
          "#" + "f" * 10 + "0040")


# Text as long as an argument can be has its report; one byte more
# has a message instead.
def long_text(t):
    driver, page, check, run_tool, limit = t.driver, t.page, t.check, t.run_tool, t.limit
    for size, alert in ((limit, False), (limit + 1, True)):
        argument = "0" * (size - 2) + "40"
        page.open()
        page.set_text("word", argument)
        message = driver.find_element(By.ID, "too-long")
        check(f"{size} bytes: message shown", message.is_displayed(), alert)
        check(f"{size} bytes: message role", message.get_attribute("role"), "alert")
        check(f"{size} bytes: report shown", driver.find_element(By.ID, "report").is_displayed(),
              not alert)
        if not alert:
            check(f"{size} bytes: report", page.report(), run_tool(argument))


# What each field selects, beside its control and as its bits'
# description.
def about(t):
    driver, page, check, fields = t.driver, t.page, t.check, t.fields
    page.open("#0")
    for f in fields:
        about = driver.find_element(By.CSS_SELECTOR, f'[data-about="{f["name"]}"]')
        check(f"about {f['name']}", about.text, f["about"])
        group = driver.find_element(By.CSS_SELECTOR, f'#bits [aria-label="{f["name"]}"]')
        check(f"bits of {f['name']} described", group.get_attribute("aria-describedby"),
              about.get_attribute("id"))


# The notes: one for each field whose value is reserved, one for
# each reserved bit set; none (and hidden) for a word without.
def notes(t):
    driver, page, check, run_tool, put, layout = t.driver, t.page, t.check, t.run_tool, t.put, t.layout
    every_reserved_value, every_reserved_bit = t.every_reserved_value, t.every_reserved_bit
    reserved_fields = t.reserved_fields

    def notes():
        items = driver.find_elements(By.CSS_SELECTOR, "#notes li")
        return sorted((i.get_attribute("data-field") or "", i.get_attribute("data-bit") or "")
                      for i in items)
    note_cases = [
        (0, [], []),
        (every_reserved_bit ^ (2 ** 32 - 1), [], []),
        (every_reserved_value, [f["name"] for f in reserved_fields], []),
        (every_reserved_bit, [], layout["reserved_bits"]),
        (put(reserved_fields[0], reserved_fields[0]["reserved"][-1]) | 1 << layout["reserved_bits"][0],
         [reserved_fields[0]["name"]], layout["reserved_bits"][:1]),
    ]
    for w, named, bits_set in note_cases:
        page.open(f"#{w:x}")
        want = sorted([(n, "") for n in named] + [("", str(b)) for b in bits_set])
        check(f"notes on {w:08x}", notes(), want)
        check(f"notes on {w:08x} hidden", driver.find_element(By.ID, "notes").is_displayed(), bool(want))
        check(f"report of {w:08x} beside the notes", page.report(), run_tool(f"{w:x}"))


# The agreement test's words (tests/agree/table.py), a quarter of them, as
# the page shows them, held to the table's own reading: the report, the bit
# row's value of each field, each field's control, and the notes.
def agreement(t):
    driver, page, check, run_tool = t.driver, t.page, t.check, t.run_tool
    table = Table(t.layout)
    for word in table.words()[::4]:
        page.open(f"#{word:x}")
        case = f"word {word:08x}"
        check(f"{case}: report", page.report(), run_tool(f"{word:x}"))
        bits = page.bit_values()
        check(f"{case}: the bit row", {name: bits[name] for name in table.by_name}, table.split(word))
        check(f"{case}: the controls", {name: page.control_value(name) for name in table.by_name},
              table.split(word))
        items = driver.find_elements(By.CSS_SELECTOR, "#notes li")
        shown = sorted((i.get_attribute("data-field") or "", i.get_attribute("data-bit") or "") for i in items)
        check(f"{case}: the notes", shown, sorted([(n, "") for n in table.reserved_values(word)]
                                                  + [("", str(b)) for b in table.reserved_bits(word)]))


# bop's truth table: bit 2 * S + D of its value, for every value.
def bop_truth(t):
    driver, page, check, by_name, put = t.driver, t.page, t.check, t.by_name, t.put
    bop = by_name["bop"]
    for v in range(2 ** bop["width"]):
        page.open(f"#{put(bop, v):x}")
        for d in (0, 1):
            for s_ in (0, 1):
                cell = driver.find_element(By.CSS_SELECTOR, f'#bop-truth td[data-d="{d}"][data-s="{s_}"]')
                check(f"bop {v}: D {d}, S {s_}", cell.text, str((v >> (2 * s_ + d)) & 1))
    headers = [h.text for h in driver.find_elements(By.CSS_SELECTOR, "#bop-truth th")]
    check("truth table's headers", headers, ["D = 0", "D = 1", "S = 0", "S = 1"])


# Dark, as the system asks, and on paper.
def dark_and_paper(t):
    driver, page, check, media = t.driver, t.page, t.check, t.media
    media([{"name": "prefers-color-scheme", "value": "dark"}])
    page.open("#40")
    background = page.js("return getComputedStyle(document.body).backgroundColor")
    channels = [int(c) for c in background[background.index("(") + 1:-1].split(",")[:3]]
    check(f"dark background ({background})", max(channels) < 64, True)
    media([{"name": "prefers-color-scheme", "value": "light"}])
    page.open("#40")
    background = page.js("return getComputedStyle(document.body).backgroundColor")
    channels = [int(c) for c in background[background.index("(") + 1:-1].split(",")[:3]]
    check(f"light background ({background})", min(channels) > 192, True)
    media([], "print")
    shown = {what: driver.find_element(By.CSS_SELECTOR, what).is_displayed()
             for what in ("#report", "#read-as", "#bits", ".copy", "#fields", "#words")}
    check("on paper", shown, {"#report": True, "#read-as": True, "#bits": True,
                              ".copy": False, "#fields": False, "#words": False})
    media([])


# A whole trace: 100,000 words, at most 300 rows in the page at a
# time, each the right line wherever the list is scrolled to, with
# its changed and reserved marks; too long for the address, which
# says so and still holds the word.
def trace(t):
    driver, page, check, by_name, value_of = t.driver, t.page, t.check, t.by_name, t.value_of
    rng = random.Random(20)
    trace = [f"{rng.getrandbits(32) & rng.getrandbits(32):08x}" for _ in range(100_000)]
    trace[0], trace[1], trace[2] = "40", "zz", trace[3]
    trace_words = [int(t, 16) if t != "zz" else None for t in trace]  # zz holds no word
    page.open("#40")
    page.set_text("words", "\n".join(trace))
    wrap = driver.find_element(By.CSS_SELECTOR, ".table-wrap")
    for where in (0, 0.37, 0.5, 0.999, 1, 0.0001):
        page.js("const w = arguments[0]; w.scrollTop = arguments[1] * (w.scrollHeight - w.clientHeight);",
                wrap, where)
        rows = driver.execute_async_script("""const done = arguments[arguments.length - 1];
            const wrap = arguments[0];
            requestAnimationFrame(() => requestAnimationFrame(() => {
              const top = wrap.getBoundingClientRect().top;
              done([...document.querySelectorAll('#words-table tbody tr')].map(r => [r.dataset.line || '',
                r.getBoundingClientRect().top - top, r.getBoundingClientRect().bottom - top,
                r.querySelector('button') ? r.querySelector('button').textContent : '',
                [...r.querySelectorAll('td[data-field]')].map(c => [c.dataset.field,
                  c.firstChild.textContent, c.classList.contains('changed'),
                  c.classList.contains('reserved'), c.querySelector('.mark') !== null])]));
            }));""", wrap)
        lines = [r for r in rows if r[0]]
        check(f"trace at {where}: rows in the page", len(lines) <= 300, True)
        in_view = [r for r in lines if r[2] > 0 and r[1] < wrap.size["height"]]
        check(f"trace at {where}: rows in view", len(in_view) > 5, True)
        for line, _, _, shown_word, cells in in_view:
            n = int(line)
            w = trace_words[n - 1]
            if w is None:
                check(f"trace line {n}: no word", (shown_word, cells), ("", []))
                continue
            check(f"trace line {n}: word", shown_word, f"{w:08x}")
            # Marked against the word before, past the lines that hold none.
            before = next((b for b in reversed(trace_words[:n - 1]) if b is not None), None)
            for name, content, changed, reserved, marked in cells:
                f = by_name[name]
                v = value_of(f, w)
                check(f"trace line {n}: {name}", content, f"{v} {f['texts'][v]}")
                differs = before is not None and value_of(f, before) != v
                check(f"trace line {n}: {name} changed", changed, differs)
                check(f"trace line {n}: {name} reserved", (reserved, marked), (v in f["reserved"],) * 2)
    page.js("const w = arguments[0]; w.scrollTop = w.scrollHeight;", wrap)
    last_line = driver.execute_async_script(
        "const done = arguments[arguments.length - 1]; requestAnimationFrame(() => requestAnimationFrame(() =>"
        "done(Math.max(...[...document.querySelectorAll('#words-table tr[data-line]')]"
        ".map(r => Number(r.dataset.line))))));")
    check("trace: the last line at the end", last_line, len(trace))
    box_lines = page.js("return document.getElementById('words').value.split('\\n').length")
    check(f"trace: the box holds the list's first lines ({box_lines})", 0 < box_lines < len(trace), True)
    check("trace: the page says the box holds the first lines",
          "first" in driver.find_element(By.ID, "list-note").text, True)
    # An edit in the box changes its line and keeps the rest of the list.
    page.js("const e = document.getElementById('words'); e.setRangeText('c0040', 0, 2);"
            "e.dispatchEvent(new Event('input'));")
    page.js("const w = arguments[0]; w.scrollTop = 0;", wrap)
    first_word = driver.execute_async_script(
        "const done = arguments[arguments.length - 1]; requestAnimationFrame(() => requestAnimationFrame(() =>"
        "done(document.querySelector('#words-table tr[data-line=\"1\"] button').textContent)));")
    check("trace: line 1 after an edit", first_word, "000c0040")
    page.js("const w = arguments[0]; w.scrollTop = w.scrollHeight;", wrap)
    tail_word = driver.execute_async_script(
        "const done = arguments[arguments.length - 1]; requestAnimationFrame(() => requestAnimationFrame(() =>"
        f"done(document.querySelector('#words-table tr[data-line=\"{len(trace)}\"] button').textContent)));")
    check("trace: the last line after an edit", tail_word, trace[-1])
    check("trace: the page says the address holds the word alone",
          "address" in driver.find_element(By.ID, "list-note").text, True)
    check("trace: the address holds the word alone", page.settled_fragment("#40"), "#40")
    # The whole box selected and replaced replaces the whole list.
    words_box = driver.find_element(By.ID, "words")
    words_box.send_keys(Keys.CONTROL, "a")
    words_box.send_keys("40")
    check("trace replaced: rows", page.js(
        "return document.querySelectorAll('#words-table tr[data-line]').length"), 1)
    check("trace replaced: note", driver.find_element(By.ID, "list-note").text, "")
    # Lines of a list too long to be an argument, and the list's marks
    # start again after one.
    page.set_text("words", "40\n" + "0" * (t.limit + 1) + "\n40")
    cells = page.js("return [...document.querySelectorAll('#words-table tbody tr[data-line]')]"
                    ".map(r => r.querySelector('td').textContent)")
    check("too long a line in a list", cells, ["00000040", "too long", "00000040"])


# The bit row fits on one line at 1024 px and wider.
def bit_row(t):
    driver, page, check = t.driver, t.page, t.check
    for width in (1024, 1400):
        driver.set_window_size(width, 900)
        page.open("#c0170845")
        tops = page.js("return [...document.querySelectorAll('#bits .field')]"
                       ".map(e => e.getBoundingClientRect().top)")
        check(f"bit row on one line at {width} px", len(set(tops)), 1)


# axe-core, at 1400 px and on a 375 px phone, on two words and a list.
def accessibility(t):
    driver, page, check, media, axe, screenshots = t.driver, t.page, t.check, t.media, t.axe, t.screenshots
    every_reserved_value, every_reserved_bit = t.every_reserved_value, t.every_reserved_bit
    states = ["#40", "#c0170845", "#40&words=40%0Ac0040%0Affffffff",
              f"#{every_reserved_value | every_reserved_bit:x}&words=0%0A{every_reserved_value:x}"]
    for width, scheme in ((1400, "light"), (375, "light"), (1400, "dark"), (375, "dark")):
        media([{"name": "prefers-color-scheme", "value": scheme}])
        if width == 375:
            driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                   {"width": 375, "height": 812, "deviceScaleFactor": 2, "mobile": True})
        else:
            driver.set_window_size(1400, 900)
        for state in states:
            page.open(state)
            page.js(axe)
            result = driver.execute_async_script(
                "const done = arguments[arguments.length - 1];"
                "axe.run(document).then(r => done(r.violations.map("
                "v => v.id + ': ' + v.nodes.map(n => n.target.join(' ')).join(', '))))"
                ".catch(e => done(['axe failed: ' + e]));")
            check(f"axe-core at {width} px, {scheme}, on {state}", result, [])
            clipped = page.js("const r = document.getElementById('report');"
                              "return document.documentElement.scrollWidth > innerWidth ||"
                              " r.scrollWidth > r.clientWidth;")
            check(f"something clipped at {width} px, {scheme}, on {state}", clipped, False)
        if screenshots and (scheme == "light" or width == 1400):
            page.open("#40&words=40%0Ac0040" if width == 375 else "#40&words=40%0Ac0040%0Ac0170845")
            if width == 375:
                height = page.js("return document.documentElement.scrollHeight")
                driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                       {"width": 375, "height": min(height, 2400),
                                        "deviceScaleFactor": 1, "mobile": True})
            else:
                driver.set_window_size(1400, page.js("return document.documentElement.scrollHeight") + 40)
            name = f"ctlword-page-{width}" + ("-dark" if scheme == "dark" else "")
            driver.save_screenshot(os.path.join(screenshots, name + ".png"))
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
    media([])


# A module that cannot be started: the page says so.
def broken_module(t):
    driver, check, failures = t.driver, t.check, t.failures
    page_path, profile = t.page_path, t.profile
    with open(page_path, encoding="ascii") as f:
        html = f.read()
    start = html.index('const moduleBase64 = "') + len('const moduleBase64 = "')
    end = html.index('"', start)
    broken = os.path.join(profile, "broken.html")
    with open(broken, "w", encoding="ascii") as f:
        f.write(html[:start] + "AAAA" + html[end:])
    driver.get("file://" + urllib.parse.quote(broken))
    WebDriverWait(driver, 10).until(
        lambda d: d.execute_script("return document.body.dataset.ready === 'failed'"))
    alert = driver.find_element(By.ID, "report")
    check("broken module: role", alert.get_attribute("role"), "alert")
    if "could not be started" not in alert.text:
        failures.append(f"broken module: the page says {alert.text!r}")


# Every request made for the page (the browser's own start page
# makes others): only the page itself, from disk.
def network(t):
    driver, failures, url = t.driver, t.failures, t.url
    t.page.open()  # at least this load, when the check runs alone
    requests = []
    for entry in driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        if message["method"] == "Network.requestWillBeSent":
            params = message["params"]
            if params.get("documentURL", "").startswith(url):
                requests.append(params["request"]["url"])
    if not requests:
        failures.append("the browser's log shows no request for the page, not even the page")
    for request in requests:
        if not request.startswith(url):
            failures.append(f"the page asked for {request}")


# In this order: the network's check reads the log of every request made
# before it.
CHECKS = [golden_words_typed, bits_clicked, keyboard, field_controls, radix, word_list, fragment,
          fast_typing, long_text, about, notes, agreement, bop_truth, dark_and_paper, trace, bit_row,
          accessibility, broken_module, network]


@pytest.fixture(scope="session")
def session():
    """One browser for every case, on the page the build made, with the
    tool, the layout, the golden words and axe-core: what the environment
    names (CTLWORD_PAGE, CTLWORD_TOOL, CTLWORD_DERIVE, CTLWORD_GOLDEN,
    CTLWORD_AXE, and CTLWORD_SCREENSHOTS, where the screenshots go)."""
    env = os.environ
    layout = json.loads(subprocess.run([env["CTLWORD_DERIVE"], "layout-json"], capture_output=True,
                                       check=True).stdout)
    if not os.path.exists(env["CTLWORD_AXE"]):
        raise SystemExit(f"{env['CTLWORD_AXE']} is missing: run npm ci --prefix tests")
    with open(env["CTLWORD_AXE"], encoding="utf-8") as f:
        axe_js = f.read()
    with tempfile.TemporaryDirectory() as profile:
        driver = browser(profile, performance_log=True)
        try:
            yield Run(driver, env["CTLWORD_PAGE"], env["CTLWORD_GOLDEN"], env["CTLWORD_TOOL"], axe_js, layout,
                      env.get("CTLWORD_SCREENSHOTS"), profile)
        finally:
            driver.quit()


@pytest.fixture
def t(session):
    session.failures = []
    return session


# Each check a case of its own, run alone with pytest -k NAME.
@pytest.mark.parametrize("check", CHECKS, ids=lambda c: c.__name__)
def test_page(t, check):
    check(t)
    assert not t.failures, "\n".join(t.failures)


# One self-contained file, small enough to mail.
def test_page_is_one_small_file(t):
    assert os.path.getsize(t.page_path) < 96 * 1024, f"{t.page_path} is {os.path.getsize(t.page_path)} bytes"
