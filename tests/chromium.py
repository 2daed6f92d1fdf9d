# SPDX-License-Identifier: MIT
"""Headless Chromium for the page's test and its benchmark: found on PATH,
with a profile of its own and nothing that reaches the network."""
import os
import shutil

from selenium import webdriver
from selenium.webdriver.chrome.service import Service


def browser(profile, performance_log=False):
    chromium = shutil.which("chromium") or shutil.which("chromium-browser") or shutil.which("google-chrome")
    driver_path = shutil.which("chromedriver")
    if not chromium or not driver_path:
        raise SystemExit("no chromium or chromedriver on PATH: install chromium and chromium-driver")
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--window-size=1400,900", "--user-data-dir=" + profile):
        options.add_argument(flag)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium will not start as root without it
    if performance_log:
        # Every request the page makes, for the test's check of the network.
        options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
    return webdriver.Chrome(service=Service(driver_path), options=options)
