#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The page in headless Chromium: its report is the tool's, byte for byte.

For each golden report's word, typed into the box and given in the URL's
fragment, the report equals the golden file; clicking bits 4, 5 and 6 of the
word 0 gives the tool's report of 70, and bit 31 the value line of
-2147483648; the page makes no request to the network. A browser that
cannot start fails the test.

usage: web_test.py PAGE GOLDEN_DIR TOOL [SCREENSHOT]
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import urllib.parse

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait



def golden_words(golden_dir):
    """The golden words, from the list the other tests read too."""
    with open(os.path.join(golden_dir, "words"), encoding="ascii") as f:
        return [line.split()[0] for line in f if line.strip() and not line.startswith("#")]


def browser(profile):
    chromium = shutil.which("chromium") or shutil.which("chromium-browser") or shutil.which("google-chrome")
    driver_path = shutil.which("chromedriver")
    if not chromium or not driver_path:
        raise SystemExit("no chromium or chromedriver on PATH: install chromium and chromium-driver")
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--window-size=1560,720", "--user-data-dir=" + profile):
        options.add_argument(flag)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium will not start as root without it
    options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
    return webdriver.Chrome(service=Service(driver_path), options=options)


def main():
    page, golden_dir, tool = sys.argv[1:4]
    screenshot = sys.argv[4] if len(sys.argv) > 4 else None
    url = "file://" + urllib.parse.quote(os.path.abspath(page))
    failures = []

    def check(what, got, want):
        if got != want:
            failures.append(f"{what}:\n--- page\n{got}--- expected\n{want}")

    with tempfile.TemporaryDirectory() as profile:
        driver = browser(profile)
        try:
            def open_page(fragment=""):
                driver.get(url + fragment)
                WebDriverWait(driver, 10).until(
                    lambda d: d.execute_script("return document.body.dataset.ready === 'yes'"))

            def report():
                return driver.execute_script("return document.getElementById('report').textContent")

            def fragment():
                return driver.execute_script("return location.hash")

            def type_word(text):
                box = driver.find_element(By.ID, "word")
                box.clear()
                box.send_keys(text)

            words = golden_words(golden_dir)
            for word in words:
                with open(os.path.join(golden_dir, word + ".txt"), encoding="ascii") as f:
                    want = f.read()
                open_page()
                type_word(word)
                check(f"typed {word}", report(), want)
                check(f"fragment after typing {word}", fragment(), "#" + word)
                open_page("#" + word)
                check(f"opened at #{word}", report(), want)
                value = driver.execute_script("return document.getElementById('word').value")
                check(f"box opened at #{word}", value, word)

            open_page("#0")
            for bit in (4, 5, 6):
                driver.find_element(By.CSS_SELECTOR, f'button[data-bit="{bit}"]').click()
            tool_70 = subprocess.run([tool, "70"], capture_output=True, check=True, text=True).stdout
            check("bits 4, 5 and 6 of 0", report(), tool_70)
            check("box after clicking", driver.find_element(By.ID, "word").get_attribute("value"),
                  "00000070")
            check("fragment after clicking", fragment(), "#00000070")
            shown = [driver.find_element(By.CSS_SELECTOR, f'button[data-bit="{b}"]').text
                     for b in range(8)]
            check("bits shown for 70", "".join(shown), "00001110")

            if screenshot:
                open_page("#40")
                driver.save_screenshot(screenshot)

            open_page("#0")
            driver.find_element(By.CSS_SELECTOR, 'button[data-bit="31"]').click()
            check("value line after bit 31 of 0", report().split("\n")[0],
                  "the val is : -2147483648")

            # A module that cannot be started: the page says so.
            with open(page, encoding="ascii") as f:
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
        finally:
            driver.quit()

    if failures:
        print("\n".join(failures))
        return 1
    print(f"the page matched the tool on {len(words)} words, typed and in the fragment, "
          "and on clicked bits; it said when its module could not start; "
          "it asked the network for nothing")
    return 0


if __name__ == "__main__":
    sys.exit(main())
