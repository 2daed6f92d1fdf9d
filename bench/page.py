#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The page with a whole trace, in headless Chromium: each time from the
change to the next frame drawn, the median of ROUNDS (5) tries.

- 100,000 words pasted into the list: the table shown within 250 ms;
- an edit of that list: within 100 ms;
- a keystroke in the word box, with the list there: within 30 ms;
- a gibibyte log opened (tests/biglog.py's, with its pattern): read to its
  end in the page's worker, the time said beside the trace table's
  ctlword.read_words of the same file where PYTHONPATH finds the module;
  a keystroke in the word box while it streams, within the same 30 ms;
  and the browser's memory (the resident pages of all its processes)
  grown by at most 8 bytes a word (the word and its line) and 128 MiB.

Usage: bench/page.py [build-web/ctlword.html]   (Debian's python3, with
chromium, chromium-driver and python3-selenium; cmake --preset web &&
cmake --build --preset web builds the page)
"""

import os
import pathlib
import random
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse

from selenium.webdriver.support.ui import WebDriverWait

ROUNDS = int(os.environ.get("ROUNDS", "5"))
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
from chromium import browser  # noqa: E402  (the page's test sets Chromium up the same way)
from biglog import PATTERN, write_log  # noqa: E402  (the page's test reads the same log)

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


def resident(profile):
    """The resident bytes of every process of the browser on profile."""
    total = 0
    for proc in pathlib.Path("/proc").iterdir():
        try:
            if profile in (proc / "cmdline").read_bytes().decode(errors="replace"):
                for line in (proc / "status").read_text().splitlines():
                    if line.startswith("VmRSS:"):
                        total += int(line.split()[1]) * 1024
        except OSError:
            continue
    return total


LOG_DONE = ("const n = document.getElementById('log-note');"
            "return n.dataset.checksum !== undefined || n.dataset.refused === 'yes';")


def log_opened(driver, profile, folder):
    """A gibibyte log read in the page: the seconds, the words, the
    keystrokes' times while it streamed, and the memory grown."""
    path = os.path.join(folder, "big.log")
    write_log(path, 1 << 30)
    driver.execute_script("document.getElementById('pattern').value = arguments[0];", PATTERN)
    before = resident(profile)
    start = time.monotonic()
    driver.find_element("id", "log-file").send_keys(path)
    keys = []
    while not driver.execute_script(LOG_DONE):
        keys.append(driver.execute_async_script(TIMED % KEY))
        time.sleep(0.2)
    seconds = time.monotonic() - start
    grown = resident(profile) - before
    words = int(driver.execute_script("return document.getElementById('log-note').dataset.words || 0"))
    table = None
    try:
        run = subprocess.run([sys.executable, "-c", "import sys, time, ctlword; t = time.monotonic();"
                              "ctlword.read_words(sys.argv[1], find=sys.argv[2]); print(time.monotonic() - t)",
                              path, PATTERN], capture_output=True, text=True, check=True)
        table = float(run.stdout)
    except (subprocess.CalledProcessError, ValueError):
        pass
    return seconds, words, keys, grown, table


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
            with tempfile.TemporaryDirectory() as folder:
                seconds, words, keys, grown, table = log_opened(driver, profile, folder)
        finally:
            driver.quit()
    ok = True
    print(f"100,000 words, {rows} rows in the page; medians of {ROUNDS}:")
    for what, limit in (("paste", 250), ("edit", 100), ("keystroke", 30)):
        median = statistics.median(times[what])
        met = median <= limit
        ok = ok and met
        print(f"{what}: {median:.1f} ms (target {limit} ms or less){'' if met else ' MISSED'}")
    yardstick = f"; the trace table's read_words {table:.1f} s" if table is not None else ""
    print(f"a gibibyte log: {words:,} words read in {seconds:.1f} s ({(1 << 30) / seconds / 1e6:.0f} MB/s)"
          f"{yardstick}")
    typed = statistics.median(keys) if keys else 0
    ok = ok and typed <= 30 and words > 0
    print(f"keystroke while the log streams: {typed:.1f} ms, median of {len(keys)} (target 30 ms or less)"
          f"{'' if typed <= 30 else ' MISSED'}")
    bound = 8 * words + (128 << 20)
    ok = ok and grown <= bound
    print(f"memory grown: {grown / 2**20:.0f} MiB for {words:,} words (bound {bound / 2**20:.0f} MiB: "
          f"8 bytes a word and 128 MiB){'' if grown <= bound else ' MISSED'}")
    return 0 if ok and rows <= 300 else 1


if __name__ == "__main__":
    sys.exit(main())
