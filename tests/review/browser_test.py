"""Real-browser test of the review page: headless Chromium loads the page of
each given list, and the test reads what it renders.

For every list: the page loads with no console error; the rendered entries
hold the fields of the reference table of the same run (cells, highlights
with their letters and hover names, abbreviations beside journal names); the
"needs a look" list names the references that lack a container, a year or
names, and its links and the "only those" filter work. Exits 77 (skipped)
when Chromium or chromedriver is missing. Usage:
  browser_test.py PROGRAM WORK CONTROL SOURCE... [--marked SOURCE]... [--screenshot PNG]
The screenshot shows the first list's page.
"""

import argparse
import os
import pathlib
import sys

from browser import Browser, BrowserMissing, find_programs
from check_page import build_page
from page_check import reference_table

# Entries out of view are not rendered yet (content-visibility), so texts
# are read from the document and the styles from the computed style.
READ_ENTRIES = """
const lineText = line => {
  const copy = line.cloneNode(true);
  copy.querySelectorAll('.label').forEach(label => label.remove());
  return copy.textContent;
};
return [...document.querySelectorAll('[data-ref]')].map(e => ({
  ref: e.dataset.ref,
  look: e.classList.contains('look'),
  line: lineText(e.querySelector('[data-line]')),
  cells: [...e.querySelectorAll('[data-field]')].map(c => [c.dataset.field, c.textContent,
      c.dataset.abbr || '', getComputedStyle(c, '::after').content]),
  spans: [...e.querySelectorAll('[data-span]')].map(s => [s.dataset.span, s.textContent,
      s.title, getComputedStyle(s, '::before').content, getComputedStyle(s).backgroundColor]),
}));
"""

READ_LOOK_LIST = """
return [...document.querySelectorAll('#needs-look li')].map(li => ({
  ref: li.dataset.look, text: li.innerText, href: li.querySelector('a').getAttribute('href'),
}));
"""

FOLLOW_FIRST_LINK = """
const link = document.querySelector('#needs-look li a');
link.click();
const target = document.getElementById(link.getAttribute('href').slice(1));
const top = target.getBoundingClientRect().top;
return [location.hash, top >= -5 && top < innerHeight];
"""

FILTER = """
document.getElementById('only-look').click();
const shown = [...document.querySelectorAll('[data-ref]')].filter(e => e.checkVisibility());
return shown.map(e => e.dataset.ref);
"""


def check_list(browser, page, table, problems):
    name = os.path.basename(page)
    browser.open(pathlib.Path(page).resolve().as_uri())
    for level, message in browser.console():
        if level == "SEVERE":
            problems.append(f"{name}: console error {message}")
    entries = browser.run(READ_ENTRIES)
    records = reference_table(table)
    if len(entries) != len(records):
        problems.append(f"{name}: {len(entries)} entries rendered, {len(records)} in the table")
    for entry, record in zip(entries, records):
        where = f"{name} entry {entry['ref']}"
        fields = record[1] if record[0] == "fields" else []
        cells = [(letter, text) for letter, text, _, _ in entry["cells"]]
        if cells != fields:
            problems.append(f"{where}: renders {cells}, the table has {fields}")
        for letter, text, abbreviation, after in entry["cells"]:
            if abbreviation and abbreviation not in after:
                problems.append(f"{where}: abbreviation {abbreviation!r} not drawn ({after})")
        for letter, text, title, before, background in entry["spans"]:
            if text not in entry["line"]:
                problems.append(f"{where}: highlight {text!r} not in the rendered line")
            if before != f'"{letter}"' or not title.startswith(f"{letter}: "):
                problems.append(f"{where}: highlight {letter} shows {before} / {title!r}")
            if background in ("", "rgba(0, 0, 0, 0)", "transparent"):
                problems.append(f"{where}: highlight {letter} has no colour")
    look = browser.run(READ_LOOK_LIST)
    look_refs = [int(item["ref"]) for item in look]
    for item in look:
        if item["href"] != f"#ref-{item['ref']}" or not item["text"].startswith(
                f"Reference {item['ref']}: "):
            problems.append(f"{name}: look item {item}")
    for number, record in enumerate(records, start=1):
        fields = dict(record[1]) if record[0] == "fields" else None
        if (fields is None or "Y" not in fields or "A" not in fields) and number not in look_refs:
            problems.append(f"{name}: reference {number} is missing from the look list")
    flagged = [int(e["ref"]) for e in entries if e["look"]]
    if flagged != look_refs:
        problems.append(f"{name}: look list {look_refs}, flagged entries {flagged}")
    return entries, look, look_refs


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("work")
    parser.add_argument("control")
    parser.add_argument("sources", nargs="+")
    parser.add_argument("--marked", action="append", default=[],
                        help="a list whose page of --review --mark is checked as well")
    parser.add_argument("--screenshot")
    options = parser.parse_args()
    try:
        find_programs()
    except BrowserMissing as missing:
        print(f"SKIPPED: {missing}")
        sys.exit(77)

    problems = []
    with Browser() as browser:
        lists = [(source, False) for source in options.sources]
        lists += [(source, True) for source in options.marked]
        for index, (source, mark) in enumerate(lists):
            work = os.path.join(options.work, str(index))
            page, table, _, _ = build_page(options.program, work, source, options.control, mark)
            entries, look, look_refs = check_list(browser, page, table, problems)
            print(f"{os.path.basename(source)}: {len(entries)} entries rendered, "
                  f"{len(look)} need a look")
            if index == 0 and options.screenshot:
                browser.screenshot(options.screenshot)
            if look:
                hash_, in_view = browser.run(FOLLOW_FIRST_LINK)
                if hash_ != f"#ref-{look_refs[0]}" or not in_view:
                    problems.append(f"{source}: the first look link went to {hash_} "
                                    f"(entry in view: {in_view})")
                shown = [int(ref) for ref in browser.run(FILTER)]
                if shown != look_refs:
                    problems.append(f"{source}: the filter shows {shown}, not {look_refs}")
            for level, message in browser.console():
                if level == "SEVERE":
                    problems.append(f"{source}: console error {message}")
    for problem in problems:
        print("FAIL:", problem)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
