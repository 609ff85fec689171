#!/usr/bin/env python3
"""Measures the review page: how long --review takes and how large the page
grows with the list, and how a browser copes with the page of 10,000
references.

  bench/review.py --program PATH/TO/quillmark [--work DIR] [--runs N] [--loads N]

For lists of 1,250 to 10,000 references (generate.py, seed 1): the median
time and peak memory of --review and of --review --mark, the page's size and
bytes per reference, and each size over the one before (2.00 = linear).
Then headless Chromium (chromium and chromium-driver) loads the 10,000
reference pages: the median over --loads loads of the time to the load
event and to the first contentful paint, and of following the last link of
the "needs a look" list. Skips the browser part when Chromium is missing.
"""

import argparse
import json
import os
import pathlib
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "review"))

from browser import Browser, BrowserMissing  # noqa: E402

SIZES = [1250, 2500, 5000, 10000]

FOLLOW_LAST_LINK = """
const start = performance.now();
const link = document.querySelector('#needs-look li:last-child a');
link.click();
const target = document.getElementById(link.getAttribute('href').slice(1));
const top = target.getBoundingClientRect().top;
return [performance.now() - start, top >= -5 && top < innerHeight];
"""

TIMINGS = """
const navigation = performance.getEntriesByType('navigation')[0];
const paint = performance.getEntriesByName('first-contentful-paint')[0];
return [navigation.loadEventEnd, paint ? paint.startTime : -1];
"""


def corpus(work, n):
    folder = os.path.join(work, f"review-{n}")
    if not os.path.exists(os.path.join(folder, "refs.txt")):
        subprocess.run([sys.executable, os.path.join(HERE, "generate.py"), "--refs", str(n),
                        "--seed", "1", "--out", folder], check=True, stdout=subprocess.DEVNULL)
    return folder


def measure(program, folder, args, runs):
    page = os.path.join(folder, "refs_review.html")
    result = subprocess.run(
        [sys.executable, os.path.join(HERE, "measure.py"), "--runs", str(runs), "--cwd", folder,
         "--remove", page, "--", program] + args + ["refs.txt"],
        check=True, capture_output=True)
    timing = json.loads(result.stdout)
    return timing, os.path.getsize(page), page


def browse(pages, loads):
    try:
        browser = Browser(width=1200, height=1000)
    except BrowserMissing as missing:
        print(f"browser part skipped: {missing}")
        return
    print()
    print("%-26s %12s %12s %12s %10s" % ("Chromium, 10,000 refs", "load event", "first paint",
                                         "last link", "in view"))
    with browser:
        for label, page in pages:
            loaded, painted, jumped, in_view = [], [], [], True
            for _ in range(loads):
                browser.open(pathlib.Path(page).resolve().as_uri())
                load_ms, paint_ms = browser.run(TIMINGS)
                jump_ms, seen = browser.run(FOLLOW_LAST_LINK)
                loaded.append(load_ms)
                painted.append(paint_ms)
                jumped.append(jump_ms)
                in_view = in_view and seen
                errors = [m for level, m in browser.console() if level == "SEVERE"]
                if errors:
                    print("console errors:", errors)
            print("%-26s %10.0f ms %10.0f ms %10.0f ms %10s" % (
                label, statistics.median(loaded), statistics.median(painted),
                statistics.median(jumped), "yes" if in_view else "NO"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--work", default=os.environ.get("WORK", "/tmp/quillmark-bench"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--loads", type=int, default=3)
    options = parser.parse_args()
    program = os.path.abspath(options.program)

    print("%-14s %8s %10s %9s %12s %9s %8s" % ("mode", "refs", "median", "RSS MiB", "page bytes",
                                               "per ref", "x prev"))
    largest = []
    for label, args in (("--review", ["--review"]), ("--review --mark", ["--review", "--mark"])):
        previous = None
        for n in SIZES:
            folder = corpus(options.work, n)
            timing, size, page = measure(program, folder, args, options.runs)
            growth = "%8.2f" % (size / previous) if previous else "%8s" % "-"
            print("%-14s %8s %8.3f s %9.1f %12s %9.0f %s" % (
                label, format(n, ","), timing["median_s"], timing["maxrss_kib"] / 1024,
                format(size, ","), size / n, growth))
            previous = size
            if n == SIZES[-1]:
                keep = page[:-5] + ("-marked" if "--mark" in args else "-plain") + ".html"
                os.replace(page, keep)
                largest.append((label, keep))
    browse(largest, options.loads)


if __name__ == "__main__":
    main()
