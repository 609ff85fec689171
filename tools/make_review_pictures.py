#!/usr/bin/env python3
"""Draws the review page pictures of the docs with headless Chromium:

  docs/review.png         the page of the shipped example list (--review)
  docs/review-marked.png  the page of the unmarked example list with the
                          proposed markers (--review --mark)

Usage: tools/make_review_pictures.py PATH/TO/quillmark
Needs chromium and chromium-driver (Debian packages).
"""

import os
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "review"))

from browser import Browser  # noqa: E402
from check_page import build_page  # noqa: E402

PICTURES = [
    ("ZRW1994-2013test.txt", False, "review.png"),
    ("unmarked.txt", True, "review-marked.png"),
]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    program = os.path.abspath(sys.argv[1])
    control = os.path.join(ROOT, "examples", "Quillmark.txt")
    with tempfile.TemporaryDirectory() as work, Browser(width=1100, height=1250) as browser:
        for index, (name, mark, picture) in enumerate(PICTURES):
            page = build_page(program, os.path.join(work, str(index)),
                              os.path.join(ROOT, "examples", name), control, mark)[0]
            browser.open("file://" + page)
            path = os.path.join(ROOT, "docs", picture)
            browser.screenshot(path)
            print(path)


if __name__ == "__main__":
    main()
