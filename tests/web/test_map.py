# SPDX-License-Identifier: MIT
"""The register map (ctlword-map.html) in headless Chromium: axe-core finds
no violation at 1280 and at 390 pixels; every link of the diagram and the
index lands on its field's section; the diagram's boxes stand where the
layout puts each field's bits, measured against the diagram's own bit
numbers; each field's table holds its values; the search box narrows the
index; screenshots at both widths go beside the page's. The environment
names the map (CTLWORD_MAP), ctlword-derive (CTLWORD_DERIVE, for the
layout), axe-core (CTLWORD_AXE) and where the screenshots go
(CTLWORD_SCREENSHOTS)."""
import json
import os
import pathlib
import subprocess
import sys
import tempfile

import pytest

sys.path.insert(0, str(pathlib.Path(__file__).parents[1]))
from chromium import browser  # noqa: E402  (the tests' headless Chromium)


@pytest.fixture(scope="module")
def driver():
    with tempfile.TemporaryDirectory() as profile:
        d = browser(profile)
        try:
            yield d
        finally:
            d.quit()


@pytest.fixture(scope="module")
def layout():
    return json.loads(subprocess.run([os.environ["CTLWORD_DERIVE"], "layout-json"], capture_output=True,
                                     check=True).stdout)


def open_map(driver, width):
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": width, "height": 900, "deviceScaleFactor": 1, "mobile": width < 500})
    driver.get(pathlib.Path(os.environ["CTLWORD_MAP"]).as_uri())


@pytest.mark.parametrize("width", [1280, 390])
def test_axe_finds_nothing_and_nothing_is_clipped(driver, width):
    open_map(driver, width)
    driver.execute_script(pathlib.Path(os.environ["CTLWORD_AXE"]).read_text(encoding="utf-8"))
    violations = driver.execute_async_script(
        "const done = arguments[arguments.length - 1];"
        "axe.run(document).then(r => done(r.violations.map("
        "v => v.id + ': ' + v.nodes.map(n => n.target.join(' ')).join(', '))))"
        ".catch(e => done(['axe failed: ' + e]));")
    assert violations == []
    # Nothing but the diagram, which scrolls in its own box, passes the
    # window's right edge.
    past = driver.execute_script(
        "return [...document.querySelectorAll('main *')].filter(e => !e.closest('.diagram'))"
        ".filter(e => e.getBoundingClientRect().right > document.documentElement.clientWidth + 1)"
        ".map(e => e.tagName + ' ' + e.textContent.slice(0, 30))")
    assert past == []
    shots = os.environ.get("CTLWORD_SCREENSHOTS")
    if shots:
        height = driver.execute_script("return document.documentElement.scrollHeight")
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": width, "height": min(height, 1600), "deviceScaleFactor": 1,
                                "mobile": width < 500})
        driver.save_screenshot(os.path.join(shots, f"ctlword-map-{width}.png"))


def test_every_link_lands_on_its_field(driver, layout):
    open_map(driver, 1280)
    links = driver.execute_script("return [...document.querySelectorAll('a[href^=\"#\"]')]"
                                  ".map(a => a.getAttribute('href'))")
    fields = {f"#field-{f['name']}" for f in layout["fields"]}
    assert fields <= set(links) and set(links) <= fields
    # Each link clicked as a user clicks it, the diagram's and the index's.
    for k, href in enumerate(links):
        driver.execute_script("window.scrollTo(0, 0); history.replaceState(null, '', ' ');"
                              "document.querySelectorAll('a[href^=\"#\"]')[arguments[0]]"
                              ".scrollIntoView({block: 'center'})", k)
        driver.find_elements("css selector", 'a[href^="#"]')[k].click()
        landed = driver.execute_script(
            "const s = document.getElementById(location.hash.slice(1));"
            "return [location.hash, s ? Math.round(s.getBoundingClientRect().top) : null,"
            " Math.round(document.documentElement.scrollHeight - innerHeight - scrollY)]")
        # At its section's top, or as near as the page's end lets it come.
        assert landed[0] == href and landed[1] is not None and (abs(landed[1]) <= 2 or landed[2] <= 2), (k, href)


def test_the_boxes_stand_on_their_bits(driver, layout):
    open_map(driver, 1280)
    centers = driver.execute_script(
        "const c = {}; for (const t of document.querySelectorAll('svg text.bit'))"
        " c[t.textContent] = parseFloat(t.getAttribute('x')); return c;")
    assert sorted(map(int, centers)) == list(range(32))
    step = centers["0"] - centers["1"]  # bit 31 is on the left
    boxes = driver.execute_script(
        "return [...document.querySelectorAll('svg rect')].map(r => [r.getAttribute('class'),"
        " r.dataset.name, parseFloat(r.getAttribute('x')), parseFloat(r.getAttribute('width'))])")
    by_name = {name: (x, w) for kind, name, x, w in boxes if kind == "field"}
    assert sorted(by_name) == sorted(f["name"] for f in layout["fields"])
    for f in layout["fields"]:
        high, low = f["low"] + f["width"] - 1, f["low"]
        x, w = by_name[f["name"]]
        assert (x, x + w) == (centers[str(high)] - step / 2, centers[str(low)] + step / 2), f["name"]
    bit_at = {round(c): int(b) for b, c in centers.items()}
    grey = [b for kind, _, x, w in boxes if kind == "reserved"
            for b in range(bit_at[round(x + w - step / 2)], bit_at[round(x + step / 2)] + 1)]
    assert sorted(grey) == sorted(layout["reserved_bits"])


def test_each_field_s_table_holds_its_values(driver, layout):
    open_map(driver, 1280)
    for f in layout["fields"]:
        rows = driver.execute_script(
            "return [...document.querySelectorAll('#field-' + arguments[0] + ' tbody tr')]"
            ".map(r => [...r.cells].map(c => c.textContent))", f["name"])
        names = {v: n for n, v in f["names"].items()}
        assert rows == [[str(v), names.get(v, ""), text, "reserved" if v in f["reserved"] else ""]
                        for v, text in enumerate(f["texts"])], f["name"]


def test_the_search_box_narrows_the_index(driver, layout):
    open_map(driver, 1280)
    box = driver.find_element("id", "search")
    box.send_keys("bop")
    shown = driver.execute_script("return [...document.querySelectorAll('#index li')]"
                                  ".filter(li => !li.hidden).map(li => li.textContent)")
    assert shown and all("bop" in s.lower() for s in shown)
    bop = next(f for f in layout["fields"] if f["name"] == "bop")
    assert len(shown) >= 1 + len(bop["names"])
