#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The page with a whole trace, in headless Chromium: each time from the
change to the next frame drawn, the median of ROUNDS (5) tries.

- 100,000 words pasted into the list: the table shown within 250 ms;
- an edit of that list: within 100 ms;
- a keystroke in the word box, with the list there: within 30 ms.

Usage: bench/page.py [build-web/ctlword.html]   (Debian's python3, with
chromium, chromium-driver and python3-selenium; cmake --preset web &&
cmake --build --preset web builds the page)
"""

import os
import random
import statistics
import sys
import tempfile
import urllib.parse

from selenium.webdriver.support.ui import WebDriverWait

ROUNDS = int(os.environ.get("ROUNDS", "5"))
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
from chromium import browser  # noqa: E402  (the page's test sets Chromium up the same way)

# The change, then the time until the frame after it has been drawn: a
# message posted from the next animation frame arrives once it is painted.
TIMED = """
const done = arguments[arguments.length - 1];
const start = performance.now();
(%s)();
requestAnimationFrame(() => {
  const channel = new MessageChannel();
  channel.port1.onmessage = () => done(performance.now() - start);
  channel.port2.postMessage(0);
});
"""

PASTE = """() => { const e = document.getElementById('words'); e.value = window.trace;
                  e.dispatchEvent(new Event('input')); }"""
EDIT = """() => { const e = document.getElementById('words'); const at = e.value.length >> 1;
                 e.setRangeText('f', at, at + 1); e.dispatchEvent(new Event('input')); }"""
KEY = """() => { const e = document.getElementById('word'); e.value = e.value === '40' ? '41' : '40';
                e.dispatchEvent(new Event('input')); }"""


def main():
    page = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build-web", "ctlword.html")
    if not os.path.exists(page):
        raise SystemExit(f"{page} is missing: cmake --preset web && cmake --build --preset web")
    rng = random.Random(2026)
    trace = "\n".join(f"{rng.getrandbits(32):08x}" for _ in range(100_000))
    with tempfile.TemporaryDirectory() as profile:
        driver = browser(profile)
        try:
            driver.get("file://" + urllib.parse.quote(os.path.abspath(page)) + "#40")
            WebDriverWait(driver, 10).until(lambda d: d.execute_script("return document.body.dataset.ready"))
            driver.execute_script("window.trace = arguments[0];", trace)
            times = {"paste": [], "edit": [], "keystroke": []}
            for _ in range(ROUNDS):
                driver.execute_script("const e = document.getElementById('words'); e.value = '';"
                                      "e.dispatchEvent(new Event('input'));")
                times["paste"].append(driver.execute_async_script(TIMED % PASTE))
                times["edit"].append(driver.execute_async_script(TIMED % EDIT))
                times["keystroke"].append(driver.execute_async_script(TIMED % KEY))
            rows = driver.execute_script("return document.querySelectorAll('#words-table tbody tr[data-line]').length")
        finally:
            driver.quit()
    ok = True
    print(f"100,000 words, {rows} rows in the page; medians of {ROUNDS}:")
    for what, limit in (("paste", 250), ("edit", 100), ("keystroke", 30)):
        median = statistics.median(times[what])
        met = median <= limit
        ok = ok and met
        print(f"{what}: {median:.1f} ms (target {limit} ms or less){'' if met else ' MISSED'}")
    return 0 if ok and rows <= 300 else 1


if __name__ == "__main__":
    sys.exit(main())
