"""The review page of lines built to make a field search slow: a name the
rules rewrite (so it is not found whole) whose first letter repeats for
megabytes in front of a title of the same letter, and a list of a million
names, shown word by word. Each field must be found in time proportional
to the line (a plain search would compare the name at every position of
the title); CTest's TIMEOUT bounds the run. The page must still pass the
checks of page_check.py. Usage:
  hostile_page.py PROGRAM WORK CONTROL
"""

import os
import sys

from check_page import build_page
from page_check import check_page

SIZE = 3_000_000


def main():
    program, work, control = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    source = os.path.join(work, "hostile.txt")
    with open(source, "wb") as out:
        out.write(b"a" * SIZE + b", B. 2001 " + b"a" * (2 * SIZE) + b". *JJournal 1, 2-3\r\n")
        out.write(b"Oak, A., " * (SIZE // 3) + b"(2001) Title. *JJournal 4, 5-6\r\n")
    page, table, copy, _ = build_page(program, os.path.join(work, "run"), source, control)
    entries, _, problems = check_page(page, table, copy)
    print(f"{len(entries)} entries from lines of {os.path.getsize(source):,} bytes")
    for problem in problems:
        print("FAIL:", problem[:300])
    sys.exit(1 if problems or len(entries) != 2 else 0)


if __name__ == "__main__":
    main()
