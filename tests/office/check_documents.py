#!/usr/bin/env python3
"""Opens the program's documents in LibreOffice and checks what a reader sees.

Runs the built quillmark on the shipped examples/ once per style of the
shipped control file, and once for the Excel-row split form. LibreOffice,
run headless, turns every RTF document into plain text and into HTML, and
reads the .xls file (a tab-separated text) as a spreadsheet and saves it as
CSV. The checks then look at that rendered text:

  * every reference is there, in source order, one paragraph each, with each
    field that its style's template names: names with their accents and
    umlauts, the title, the journal abbreviated by the control file's table
    (and its full name gone), volume, pages joined as the template joins them
    (an en dash for "#-"), article number, DOI, URL;
  * no hash escape, RTF control word or brace shows as text;
  * in the HTML, each field carries the italics or bold that its template
    code ("i", "b") asks for and no other, the subscript of H#<2#=O is a
    subscript, and every paragraph ends in plain type (the emphasis closes);
  * the spreadsheet has the header row and seven cells in every row, with
    the unabbreviated split fields of each journal article;
  * a list whose references hold stray braces, backslashes and RTF commands
    (the e2e case style_text_is_data) shows every reference, each as typed.

Exit status: 0 when all checks pass, 1 when one fails, 77 when LibreOffice
is not installed (the test is then reported as skipped).
"""

import argparse
import csv
import dataclasses
import os
import pathlib
import re
import shutil
import signal
import subprocess
import sys
import time

from office_reading import Find, ReadHtml, ReadText
from office_references import (CONTAINERS, REFERENCES, TEXT_IS_DATA_CASE, TEXT_IS_DATA_SHOWN,
                               Shown)

SKIPPED = 77
SOURCE = "ZRW1994-2013test"
CONTROL_FILE = "Quillmark.txt"
SOFFICE_TIMEOUT = 180  # seconds for one LibreOffice run over all files


# ---------------------------------------------------------------------------
# The control file: abbreviation table and styles.


@dataclasses.dataclass
class Segment:
    prefix: str
    letter: str
    emphasis: str  # "i", "b" or ""
    suffix: str


@dataclasses.dataclass
class Style:
    number: int
    name: str
    templates: dict  # container letter -> list of Segment


def ParseTemplate(line):
    """Splits a template line into its segments; position 1 is not read."""
    segments = []
    for text in line[1:].split("!")[:-1]:
        star = text.find("*")
        prefix, rest = ("", text) if star < 0 else (text[:star], text[star + 1:])
        letter, rest = rest[:1], rest[1:]
        emphasis = ""
        if rest[:1] in ("b", "i"):
            emphasis, rest = rest[0], rest[1:]
        segments.append(Segment(prefix, letter, emphasis, rest))
    return segments


def ReadControlFile(path):
    lines = path.read_bytes().decode("cp1252").split("\n")
    lines = [line.rstrip("\r") for line in lines]
    first = next(i for i, line in enumerate(lines) if line.startswith("***"))
    abbreviations = {}
    for line in lines[:first]:
        if "=" in line:
            full, short = line.split("=", 1)
            abbreviations[full] = short  # the last of several lines wins
    # Six lines a style, one line between two styles, "***" after the last.
    styles = []
    i = first + 1
    while i + 6 <= len(lines) and not lines[i].startswith("***"):
        block = lines[i:i + 6]
        styles.append(Style(len(styles) + 1, block[0],
                            {"J": ParseTemplate(block[3]),
                             "D": ParseTemplate(block[4]),
                             "B": ParseTemplate(block[5])}))
        i += 6
        if i < len(lines) and lines[i].startswith("***"):
            break
        i += 1
    return abbreviations, styles


# ---------------------------------------------------------------------------
# Running the program and LibreOffice.


def RunProgram(program, examples, folder, answers):
    """Runs the program without argument in a fresh copy of examples/."""
    shutil.copytree(examples, folder)
    result = subprocess.run([program], cwd=folder, input=answers.encode(),
                            capture_output=True, timeout=60, check=False)
    return result.stdout.decode("cp1252", "replace")


def RunCase(program, case, folder):
    """Runs the program on an e2e case's refs.txt with the case's answers."""
    shutil.copytree(case, folder, ignore=shutil.ignore_patterns("expected*"))
    answers = (case / "answers.txt").read_bytes()
    subprocess.run([program, "refs.txt"], cwd=folder, input=answers,
                   capture_output=True, timeout=60, check=False)
    return folder / "refs.rtf"


def RunSoffice(soffice, profile, outdir, arguments, files):
    """Converts files in one LibreOffice run; a hung run is ended whole."""
    command = [soffice, f"-env:UserInstallation={profile.as_uri()}",
               "--headless", "--norestore", *arguments, "--outdir",
               str(outdir), *map(str, files)]
    process = subprocess.Popen(command, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT,
                               start_new_session=True)
    try:
        output, _ = process.communicate(timeout=SOFFICE_TIMEOUT)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.communicate()
        raise SystemExit(f"FAIL: LibreOffice did not finish within "
                         f"{SOFFICE_TIMEOUT} s: {' '.join(command)}")
    return output.decode("utf-8", "replace")


# ---------------------------------------------------------------------------
# The checks.


class Checker:
    def __init__(self):
        self.failures = []
        self.checks = 0

    def Expect(self, condition, where, message):
        self.checks += 1
        if not condition:
            self.failures.append(f"{where}: {message}")


def Container(reference):
    return next((c for c in CONTAINERS if c in reference.fields), "")


def Expectations(reference, segments):
    """(letter, shown text, emphasis) for each field a reader should see."""
    present = {s.letter: s for s in segments}
    fields = reference.fields
    shown = []
    for letter, value in fields.items():
        if letter not in present or letter == "F":
            continue
        emphasis = present[letter].emphasis
        if letter in "AE":
            shown += [(letter, name, emphasis) for name in value]
        elif letter == "J":
            shown.append((letter, reference.abbreviation, emphasis))
        elif letter == "S" and "F" in fields and "F" in present:
            # The template writes the two page numbers with its own text
            # between them: S's suffix and F's prefix.
            between = Shown(present["S"].suffix + present["F"].prefix)
            shown.append(("S", fields["S"] + between + fields["F"], emphasis))
        else:
            shown.append((letter, Shown(value), emphasis))
    return shown


def CheckStyleText(checker, style, lines):
    where = f"style {style.number} ({style.name}), text"
    checker.Expect(len(lines) == len(REFERENCES), where,
                   f"{len(lines)} paragraphs, expected {len(REFERENCES)}")
    for k, (reference, line) in enumerate(zip(REFERENCES, lines), 1):
        at = f"{where}, reference {k}"
        if reference.unsplit:
            checker.Expect(line == reference.unsplit, at,
                           f"unsplit line shows as {line!r}")
            continue
        for bad in ("#", "\\", "{", "}"):
            checker.Expect(bad not in line, at, f"{bad!r} shows in {line!r}")
        checker.Expect(line.endswith("."), at, f"no final period: {line!r}")
        segments = style.templates[Container(reference)]
        for letter, value, _ in Expectations(reference, segments):
            checker.Expect(Find(line, value) >= 0, at,
                           f"field {letter} {value!r} missing in {line!r}")
        journal = reference.fields.get("J", "")
        if journal and journal != reference.abbreviation:
            checker.Expect(journal not in line, at,
                           f"full journal name {journal!r} in {line!r}")


def CheckStyleHtml(checker, style, paragraphs):
    where = f"style {style.number} ({style.name}), HTML"
    checker.Expect(len(paragraphs) == len(REFERENCES), where,
                   f"{len(paragraphs)} paragraphs, expected {len(REFERENCES)}")
    for k, (reference, p) in enumerate(zip(REFERENCES, paragraphs), 1):
        at = f"{where}, reference {k}"
        last = len(p.text) - 1
        checker.Expect(not p.italic[0] and not p.bold[0], at,
                       f"begins emphasized: {p.text!r}")
        checker.Expect(not p.italic[last] and not p.bold[last], at,
                       f"ends emphasized (an emphasis not closed): {p.text!r}")
        if reference.unsplit:
            continue
        segments = style.templates[Container(reference)]
        expected_sub = ""
        if "T" in {s.letter for s in segments}:
            expected_sub = "".join(
                re.findall(r"#<(.*?)#=", reference.fields.get("T", "")))
        shown_sub = "".join(c for c, s in zip(p.text, p.sub) if s)
        checker.Expect(shown_sub == expected_sub, at,
                       f"subscript {shown_sub!r}, expected {expected_sub!r}")
        after_container = 0
        for letter, value, emphasis in Expectations(reference, segments):
            # A volume follows the journal; search from there so that the
            # same digits elsewhere are not taken for it.
            start = Find(p.text, value, after_container if letter == "V" else 0)
            if start < 0:
                checker.Expect(False, at, f"field {letter} {value!r} missing")
                continue
            span = range(start, start + len(value))
            if letter in CONTAINERS:
                after_container = span.stop
            italic = all(p.italic[i] for i in span)
            upright = not any(p.italic[i] for i in span)
            bold = all(p.bold[i] for i in span)
            plain = not any(p.bold[i] for i in span)
            checker.Expect(italic if emphasis == "i" else upright, at,
                           f"field {letter} {value!r} should be "
                           f"{'italic' if emphasis == 'i' else 'upright'}")
            checker.Expect(bold if emphasis == "b" else plain, at,
                           f"field {letter} {value!r} should be "
                           f"{'bold' if emphasis == 'b' else 'not bold'}")


def CheckSpreadsheet(checker, rows):
    where = "Excel row form (Calc)"
    header = ["*A*", "*Y*", "*T*", "*J*", "*V*", "*S*", "*F*"]
    checker.Expect(rows[:1] == [header], where, f"header row {rows[:1]}")
    for number, row in enumerate(rows, 1):
        checker.Expect(len(row) == 7, where,
                       f"row {number} has {len(row)} cells: {row}")
    expected = [r for r in REFERENCES if r.unsplit or "J" in r.fields]
    body = rows[1:]
    checker.Expect(len(body) == len(expected), where,
                   f"{len(body)} rows below the header, expected {len(expected)}")
    for number, (reference, row) in enumerate(zip(expected, body), 2):
        at = f"{where}, row {number}"
        row = (row + [""] * 7)[:7]
        if reference.unsplit:
            checker.Expect(row == [reference.unsplit] + [""] * 6, at, f"{row}")
            continue
        f = reference.fields
        for name in f["A"]:
            checker.Expect(name in row[0], at, f"{name!r} not in {row[0]!r}")
        pages = [f["R"], ""] if "R" in f else [f.get("S", ""), f.get("F", "")]
        checker.Expect(row[1:] == [f["Y"], f["T"], f["J"], f["V"]] + pages, at,
                       f"{row[1:]}")


def CheckTabs(checker, sheet):
    """Calc pads short rows to the widest one; the file itself must not."""
    lines = sheet.read_bytes().decode("cp1252").split("\r\n")
    checker.Expect(lines[-1] == "", "Excel row file", "no CR LF after the last row")
    unsplit = {r.unsplit for r in REFERENCES if r.unsplit}
    for number, line in enumerate(lines[:-1], 1):
        cells = 1 if line in unsplit else 7
        checker.Expect(line.count("\t") == cells - 1, "Excel row file",
                       f"line {number} has {line.count(chr(9)) + 1} cells, "
                       f"expected {cells}: {line!r}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, type=pathlib.Path)
    parser.add_argument("--examples", required=True, type=pathlib.Path)
    parser.add_argument("--work", required=True, type=pathlib.Path)
    parser.add_argument("--cases", required=True, type=pathlib.Path,
                        help="the e2e case folders")
    args = parser.parse_args()

    soffice = shutil.which("soffice") or shutil.which("libreoffice")
    if not soffice:
        print("SKIPPED: LibreOffice (soffice) is not installed; "
              "bash .ci/office.sh installs it and runs this test")
        return SKIPPED
    began = time.monotonic()
    work = args.work.resolve()
    shutil.rmtree(work, ignore_errors=True)
    rtf_dir, text_dir, html_dir, sheet_dir = (
        work / name for name in ("rtf", "txt", "html", "sheet"))
    for folder in (rtf_dir, text_dir, html_dir, sheet_dir):
        folder.mkdir(parents=True)
    program = args.program.resolve()
    abbreviations, styles = ReadControlFile(args.examples / CONTROL_FILE)
    checker = Checker()

    # The table above must agree with the shipped abbreviation table.
    for reference in REFERENCES:
        if "J" in reference.fields:
            journal = reference.fields["J"]
            checker.Expect(abbreviations.get(journal, journal) ==
                           reference.abbreviation, "control file",
                           f"{journal!r} abbreviates to "
                           f"{abbreviations.get(journal)!r}")

    # The style menu lists the styles of the control file.
    console = RunProgram(program, args.examples, work / "menu", "X\n")
    menu = re.findall(r"^ +(\d+) = (.*?)\r?$", console, re.MULTILINE)
    menu = [(int(n), name) for n, name in menu if int(n) >= 1]
    checker.Expect(menu == [(s.number, s.name) for s in styles], "style menu",
                   f"menu {menu} does not match the control file's styles")
    if not styles:
        print("FAIL: no style found in the control file")
        return 1

    rtf_files = []
    for style in styles:
        folder = work / f"run_{style.number:02d}"
        RunProgram(program, args.examples, folder, f"{style.number}\n\n")
        made = folder / f"{SOURCE}.rtf"
        if not made.is_file():
            print(f"FAIL: style {style.number} wrote no {made.name}")
            return 1
        rtf_files.append(rtf_dir / f"style_{style.number:02d}.rtf")
        shutil.copy(made, rtf_files[-1])
    RunProgram(program, args.examples, work / "run_excel", "0\n3\n\n")
    sheet = work / "run_excel" / f"{SOURCE}.xls"
    if not sheet.is_file():
        print(f"FAIL: split form 3 wrote no {sheet.name}")
        return 1
    made = RunCase(program, args.cases / TEXT_IS_DATA_CASE,
                   work / "run_text_is_data")
    if not made.is_file():
        print(f"FAIL: the case {TEXT_IS_DATA_CASE} wrote no {made.name}")
        return 1
    text_is_data = rtf_dir / "text_is_data.rtf"
    shutil.copy(made, text_is_data)

    profile = work / "office-profile"
    logs = [
        RunSoffice(soffice, profile, text_dir,
                   ["--convert-to", "txt:Text (encoded):UTF8"],
                   rtf_files + [text_is_data]),
        RunSoffice(soffice, profile, html_dir, ["--convert-to", "html"],
                   rtf_files),
        # Tab-separated, quote ", Windows-1252, from line 1; out as UTF-8.
        RunSoffice(soffice, profile, sheet_dir,
                   ["--infilter=Text - txt - csv (StarCalc):9,34,1,1",
                    "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76"],
                   [sheet]),
    ]

    for style, rtf in zip(styles, rtf_files):
        text = text_dir / (rtf.stem + ".txt")
        page = html_dir / (rtf.stem + ".html")
        if not text.is_file() or not page.is_file():
            print(f"FAIL: LibreOffice did not convert {rtf.name}\n"
                  + "\n".join(logs))
            return 1
        CheckStyleText(checker, style, ReadText(text))
        CheckStyleHtml(checker, style, ReadHtml(page))
    shown = text_dir / "text_is_data.txt"
    if not shown.is_file():
        print(f"FAIL: LibreOffice did not convert {text_is_data.name}\n" + logs[0])
        return 1
    lines = ReadText(shown)
    checker.Expect(lines == TEXT_IS_DATA_SHOWN, TEXT_IS_DATA_CASE,
                   f"shows {lines}, expected {TEXT_IS_DATA_SHOWN}")
    table = sheet_dir / f"{SOURCE}.csv"
    if not table.is_file():
        print(f"FAIL: LibreOffice did not convert {sheet.name}\n" + logs[2])
        return 1
    with table.open(encoding="utf-8", newline="") as file:
        CheckSpreadsheet(checker, list(csv.reader(file)))
    CheckTabs(checker, sheet)

    seconds = time.monotonic() - began
    if checker.failures:
        for failure in checker.failures[:80]:
            print("FAIL:", failure)
        print(f"{len(checker.failures)} of {checker.checks} checks failed "
              f"({seconds:.1f} s); documents in {work}")
        return 1
    print(f"office documents: {len(styles)} styles x {len(REFERENCES)} "
          f"references as text and HTML, the Excel row form in Calc: "
          f"{checker.checks} checks passed ({seconds:.1f} s)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
