"""End-to-end check of the review page through the built program.

Converts SOURCE with the reference table (split form 2) through the
dialogue and writes its review page with --review, then checks the page
against the table (see page_check.py). Usage:
  check_page.py PROGRAM WORK SOURCE CONTROL [--min-coverage PERCENT]
"""

import argparse
import os
import shutil
import subprocess
import sys

from page_check import check_page

EMULATOR = os.environ.get("QUILLMARK_EMULATOR", "")


def run(program, args, cwd, answers=b""):
    command = ([EMULATOR] if EMULATOR else []) + [program] + args
    return subprocess.run(command, cwd=cwd, input=answers, capture_output=True, timeout=300)


def build_page(program, work, source, control, mark=False):
    """Copies SOURCE and CONTROL into WORK, writes the reference table through
    the dialogue and the review page with --review; returns the paths of the
    page, the table, the source copy and the marked copy (None without
    `mark`). With `mark` the table is that of the copy that --mark writes,
    and the page is written by --review --mark."""
    program = os.path.abspath(program)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    name = os.path.basename(source)
    shutil.copy(source, os.path.join(work, name))
    shutil.copy(control, os.path.join(work, "Quillmark.txt"))
    stem = name[:-4]

    marked = None
    table_source = name
    if mark:
        marking = run(program, ["--mark", name], work)
        if marking.returncode != 0:
            sys.exit(f"--mark failed: {marking.stderr!r}")
        table_source = stem + "_marked.txt"
        marked = os.path.join(work, table_source)
    table = run(program, [table_source], work, b"0\n2\n\n")
    if table.returncode != 0:
        sys.exit(f"split form 2 run failed: {table.stderr!r}")
    review = run(program, ["--review"] + (["--mark"] if mark else []) + [name], work)
    if review.returncode != 0 or review.stderr:
        sys.exit(f"--review failed ({review.returncode}): {review.stderr!r}")
    if review.stdout.decode().strip() != stem + "_review.html":
        sys.exit(f"--review printed {review.stdout!r}, not the page's path")
    return (os.path.join(work, stem + "_review.html"),
            os.path.join(work, table_source[:-4] + "_t.txt"), os.path.join(work, name), marked)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("work")
    parser.add_argument("source")
    parser.add_argument("control")
    parser.add_argument("--mark", action="store_true",
                        help="check the page of --review --mark against the marked copy")
    parser.add_argument("--min-coverage", type=float, default=0.0,
                        help="share of fields (percent) that must have a highlight")
    options = parser.parse_args()

    page, table, source, marked = build_page(options.program, options.work, options.source,
                                             options.control, options.mark)
    entries, look, problems = check_page(page, table, source, marked)
    fields = spans = 0
    for entry in entries:
        letters = {c.get("data-field") for c in entry.iter() if c.get("data-field")}
        shown = {s.get("data-span") for s in entry.iter() if s.get("data-span")}
        fields += len(letters)
        spans += len(letters & shown)
    coverage = 100.0 * spans / fields if fields else 100.0
    print(f"{len(entries)} entries, {len(look)} need a look, "
          f"{spans} of {fields} fields highlighted ({coverage:.1f} %)")
    if coverage < options.min_coverage:
        problems.append(f"only {coverage:.1f} % of the fields are highlighted")
    for problem in problems:
        print("FAIL:", problem)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
