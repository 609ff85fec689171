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
import html.parser
import os
import pathlib
import re
import shutil
import signal
import subprocess
import sys
import time

SKIPPED = 77
SOURCE = "ZRW1994-2013test"
CONTROL_FILE = "Quillmark.txt"
SOFFICE_TIMEOUT = 180  # seconds for one LibreOffice run over all files

# ---------------------------------------------------------------------------
# What the shipped source holds, field by field, as the program should split
# it. Texts are in source form: hash escapes stand as typed ("#-" for an en
# dash), so that the same table serves the styled documents and the
# spreadsheet, which shows the split fields unchanged. A and E list surnames.


@dataclasses.dataclass
class Reference:
    fields: dict
    abbreviation: str = ""  # what the table turns field J into
    unsplit: str = ""  # a line the program could not split


def Journal(names, year, title, journal, abbreviation, volume, pages=None,
            article="", issue="", doi="", url=""):
    fields = {"A": names, "Y": year, "T": title, "J": journal, "V": volume,
              "R": article, "N": issue, "O": doi, "U": url}
    if pages:
        fields["S"], fields["F"] = pages.split("-")
    return Reference({k: v for k, v in fields.items() if v}, abbreviation)


def Chapter(names, year, title, book, pages, editors=(), city="",
            publisher=""):
    start, final = pages.split("-")
    fields = {"A": names, "Y": year, "T": title, "D": book, "S": start,
              "F": final, "E": list(editors), "C": city, "P": publisher}
    return Reference({k: v for k, v in fields.items() if v})


def Book(names, year, book, city="", publisher="", doi="", url=""):
    fields = {"A": names, "Y": year, "B": book, "C": city, "P": publisher,
              "O": doi, "U": url}
    return Reference({k: v for k, v in fields.items() if v})


REFERENCES = [
    Journal(["Alder", "Birch", "Cedar"], "2001",
            "Growth of thin oxide films on silicon",
            "Journal of Applied Physics", "J. Appl. Phys.", "89", "3412-3419",
            doi="10.1063/1.1349861"),
    Journal(["Kowalski", "Nakamura"], "1998",
            "Spin-polarized transport in magnetic multilayers",
            "Physical Review B", "Phys. Rev. B", "58", article="11854",
            doi="10.1103/PhysRevB.58.R11854"),
    Journal(["Østergaard", "Sørensen", "Holm"], "2004",
            "Quantum interference in coupled double dots",
            "Physical Review Letters", "Phys. Rev. Lett.", "93",
            article="166802"),
    Journal(["Müller", "Weizsäcker"], "1997",
            "Low-temperature specific heat of heavy-fermion compounds",
            "Applied Physics Letters", "Appl. Phys. Lett.", "71", "2451-2453"),
    Journal(["Gómez", "Nuñez"], "2009",
            "Self-assembled monolayers of thiols on gold: a kinetic study",
            "Journal of the American Chemical Society", "J. Am. Chem. Soc.",
            "131", "5060-5068", issue="14", doi="10.1021/ja900321b"),
    Journal(["Lefèvre", "Dubois", "Château"], "2011",
            "Catalytic oxidation of alcohols with copper#-TEMPO complexes",
            "Angewandte Chemie International Edition",
            "Angew. Chem. Int. Ed.", "50", "8912-8916"),
    Journal(["Pinto"], "2006", "Dynamics of H#<2#=O clusters at interfaces",
            "The Journal of Chemical Physics", "J. Chem. Phys.", "124",
            article="174705", doi="10.1063/1.2193514"),
    Journal(["Hargreaves", "Okafor", "Lindqvist"], "2012",
            "Temperature-dependent emission from CdSe nanocrystals",
            "Nano Letters", "Nano Lett.", "12", "1211-1218"),
    Journal(["Watanabe", "de Souza"], "2008",
            "Electrochemical sensing of dopamine with modified carbon electrodes",
            "Analytical Chemistry", "Anal. Chem.", "80", "7512-7519"),
    Journal(["van der Berg", "Miller", "Janssen"], "2003",
            "A randomized trial of early mobilization after hip fracture",
            "New England Journal of Medicine", "N. Engl. J. Med.", "349",
            "1112-1121"),
    Journal(["Thompson", "Iqbal", "Clarke", "O'Neill"], "2010",
            "Blood pressure and cognitive decline in older adults: a cohort study",
            "Lancet", "Lancet", "376", "1101-1108",
            doi="10.1016/S0140-6736(10)61002-1"),
    Journal(["Fischer", "Björk"], "1999", "Smoking cessation in general practice",
            "British Medical Journal", "Br. Med. J.", "318", "1391-1394"),
    Journal(["Adeyemi", "Chen", "Rossi"], "2013",
            "Outcomes of adjuvant chemotherapy in stage II colon cancer",
            "Journal of Clinical Oncology", "J. Clin. Oncol.", "31",
            "2450-2458"),
    Journal(["Halvorsen", "Kim"], "2005",
            "Cardiac output during prolonged exercise", "Circulation",
            "Circulation", "112", "3301-3309"),
    Journal(["Novak", "Marsh", "Ferreira"], "2007",
            "Chromatin remodelling at stalled replication forks", "Cell", "Cell",
            "131", "1221-1234", doi="10.1016/j.cell.2007.10.041"),
    Journal(["Ibáñez", "Whitfield"], "2002",
            "A conserved motif in bacterial RNA polymerase",
            "Nucleic Acids Research", "Nucleic Acids Res.", "30", "4420-4428"),
    Journal(["Dufour", "Rahman", "Castellanos"], "2000",
            "Calcium signalling in cortical interneurons",
            "Journal of Neuroscience", "J. Neurosci.", "20", "8811-8822"),
    Journal(["Lindström", "Ahmed"], "2011",
            "Marine heat waves and coral mortality",
            "Proceedings of the National Academy of Sciences of the United "
            "States of America", "Proc. Natl. Acad. Sci. U. S. A.", "108",
            "13210-13215", doi="10.1073/pnas.1104513108"),
    Journal(["Moreau"], "1996", "Thermal convection in rotating spherical shells",
            "Journal of Fluid Mechanics", "J. Fluid Mech.", "318", "121-149"),
    Journal(["Sato", "Pellegrini"], "2012",
            "Rapid intensification of tropical cyclones in a warming climate",
            "Geophysical Research Letters", "Geophys. Res. Lett.", "39",
            article="L14805"),
    Journal(["O'Brien"], "2009", "Radar observations of lake-effect snow bands",
            "Bulletin of the American Meteorological Society",
            "Bull. Am. Meteorol. Soc.", "90", "1659-1672",
            url="//journals.example.org/bams/90/1659"),
    Journal(["Ivanova", "MacLeod"], "2010",
            "Stellar populations in nearby dwarf galaxies",
            "Monthly Notices of the Royal Astronomical Society", "MNRAS", "405",
            "2231-2245"),
    Journal(["Park", "Oduya", "Weiss"], "2013",
            "A deep survey of high-redshift quasars", "The Astrophysical Journal",
            "ApJ", "768", "12-25"),
    Journal(["Baumgartner", "Yilmaz"], "2004",
            "Sparse reconstruction of multipath channels",
            "IEEE Transactions on Signal Processing",
            "IEEE Trans. Signal Process.", "52", "2512-2524"),
    Journal(["Hoffmann", "Lau"], "2001",
            "Load flow analysis with distributed generation",
            "IEEE Transactions on Power Systems", "IEEE Trans. Power Syst.",
            "16", "451-458"),
    Journal(["Carvalho", "Greene", "Zhou"], "2008",
            "Heat transfer in microchannels with nanofluids",
            "International Journal of Heat and Mass Transfer",
            "Int. J. Heat Mass Transfer", "51", "4422-4434"),
    Journal(["Reyes", "Schulz"], "1995",
            "Working memory and the comprehension of ambiguous sentences",
            "Psychological Review", "Psychol. Rev.", "102", "321-340"),
    Journal(["Nguyen", "Abernathy"], "2007",
            "Self-control and the regulation of social emotion",
            "Journal of Personality and Social Psychology",
            "J. Pers. Soc. Psychol.", "93", "1056-1072"),
    Journal(["Hollis", "Gruber"], "2003",
            "Early attachment and later peer competence: a longitudinal study",
            "Child Development", "Child Dev.", "74", "1309-1324", issue="5"),
    Journal(["Jiménez", "Carter"], "2006",
            "Neighbourhood effects on educational attainment",
            "American Sociological Review", "Am. Sociol. Rev.", "71", "431-456"),
    Journal(["Kaplan"], "1998", "Religion, networks and civic participation",
            "American Journal of Sociology", "Am. J. Sociol.", "104", "102-140"),
    Journal(["Whitaker"], "2004",
            "Cholera and the urban poor in Victorian Manchester",
            "Medical History", "Med. Hist.", "48", "271-294"),
    Journal(["Aulenbacher"], "2011",
            "Nation, empire and the politics of memory in central Europe",
            "Comparative Studies in Society and History",
            "Comp. Stud. Soc. Hist.", "53", "612-641"),
    Journal(["Lindqvist", "Hargreaves", "de la Cruz"], "2009",
            "Trace elements in Bronze Age copper artefacts",
            "Journal of Archaeological Science", "J. Archaeol. Sci.", "12",
            "88-97"),
    Chapter(["Kessler", "Ribeiro"], "2005",
            "Perception of speech in noise by older listeners",
            "In: Ash C., Elm D. (eds.) Hearing Research Today. Oxford: "
            "Clarendon Press", "45-67"),
    Chapter(["Duval"], "2012", "Bayesian inference for the life sciences",
            "Handbook of Statistical Methods", "201-233",
            editors=["Fernández", "Gupta"], city="Oxford",
            publisher="Academic Press"),
    Book(["Grünwald"], "1994", "Principles of Soil Chemistry", city="Berlin",
         publisher="Springer"),
    Book(["Okonkwo", "Lambert"], "2008", "Teaching Writing in the Disciplines",
         city="New York", publisher="Routledge", doi="10.4324/9780203927120"),
    Book(["Hallström"], "2013",
         "The Archive and the City: Stockholm 1850#-1900. Uppsala University "
         "Press"),
    Book(["Bell"], "2010", "Guidelines for the Reporting of Observational Studies",
         publisher="National Health Council",
         url="www.example.org/reports/observational-2010.pdf"),
    # A marked paragraph and a reference-table block, as the split forms
    # write them.
    Journal(["Ferreira", "Novak"], "2011",
            "Replication stress and genome instability", "Nature", "Nature",
            "475", "321-330", doi="10.1038/nature10200"),
    Journal(["Dalton", "Mbeki"], "2002",
            "Ocean heat uptake in coupled climate models",
            "Journal of Geophysical Research", "J. Geophys. Res.", "107",
            "4021-4034"),
    Reference({}, unsplit="Note to self: ask the library about the missing "
               "conference volume from 1999*"),
]

CONTAINERS = "JDB"  # the first of these that a record holds picks the template

# How a hash escape shows in extracted text; sub- and superscript marks vanish.
SHOWN_ESCAPES = [("#x", "*"), ("#N", "#"), ("#-", "\u2013"), ("#A", "Ä"),
                 ("#O", "Ö"), ("#U", "Ü"), ("#a", "ä"), ("#o", "ö"),
                 ("#u", "ü"), ("#<", ""), ("#>", ""), ("#=", "")]


def Shown(text):
    for escape, shown in SHOWN_ESCAPES:
        text = text.replace(escape, shown)
    return text


# ---------------------------------------------------------------------------
# A list whose references hold braces, backslashes and RTF commands, and what
# a reader sees of each, in style 1. A stray "}" or "{" and every backslash
# that is no formatting command show as typed; formatting commands typed on
# purpose (\i, {\i ...}, \b, \'e9, \~ a no-break space) format, and balanced
# braces are groups.

TEXT_IS_DATA_CASE = "style_text_is_data"
TEXT_IS_DATA_SHOWN = [
    "Oak, A. (2001). A set } closed early. J. Cells 12, 34\u201356.",
    "Elm, B. (2002). An { open group. J. Cells 13, 1\u20139.",
    "Ash, C. (2003). Files in C:\\temp\\new data. J. Cells 14, 2\u20138.",
    "Fir, D. (2004). Growth of E. coli in vitro cultures. J. Cells 15, 3\u20137.",
    'Yew, E. (2005). Click \\field\\fldinst HYPERLINK "https://example.org/"'
    "\\fldrslt here now. J. Cells 16, 4\u20136.",
    "Bay, F. (2006). Break\\par here and \\page there\\object. J. Cells 17, "
    "5\u20139.",
    "Pine, G. (2007). Caf\u00e9 and M\u00fcller\u00a0tests bold. J. Cells 18, 1\u20132.",
    "Lime, H. (2008). Closed } and {opened again. J. Cells 19, 3\u20134.",
    "Note to self: check the {unclosed reference*",
    "Reed, I. (2009). Last words of the list. J. Cells 20, 5\u20136.",
]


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
# Reading the rendered documents.


@dataclasses.dataclass
class Paragraph:
    """Text of one paragraph with the look of each character."""
    text: str
    italic: list
    bold: list
    sub: list


class HtmlParagraphs(html.parser.HTMLParser):
    """Collects the <p> paragraphs of the HTML export with their emphasis."""

    VOID = {"br", "meta", "img", "link", "hr", "col", "input"}

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.paragraphs = []
        self._stack = []  # (tag, italic, bold, sub)
        self._current = None

    def _state(self):
        if self._stack:
            return self._stack[-1][1:]
        return (False, False, False)

    def handle_starttag(self, tag, attrs):
        if tag in self.VOID:
            return
        italic, bold, sub = self._state()
        if tag in ("i", "em"):
            italic = True
        elif tag in ("b", "strong"):
            bold = True
        elif tag == "sub":
            sub = True
        style = (dict(attrs).get("style") or "").replace(" ", "").lower()
        if "font-style:italic" in style:
            italic = True
        elif "font-style:normal" in style:
            italic = False
        if re.search(r"font-weight:(bold|[6-9]00)", style):
            bold = True
        elif re.search(r"font-weight:(normal|[1-4]00)", style):
            bold = False
        if tag == "p":
            self._current = Paragraph("", [], [], [])
        self._stack.append((tag, italic, bold, sub))

    def handle_endtag(self, tag):
        for depth in range(len(self._stack) - 1, -1, -1):
            if self._stack[depth][0] == tag:
                del self._stack[depth:]
                break
        if tag == "p" and self._current is not None:
            self._finish()

    def handle_data(self, data):
        if self._current is None:
            return
        italic, bold, sub = self._state()
        p = self._current
        for char in data:
            if char.isspace():
                if not p.text or p.text[-1] == " ":
                    continue
                char = " "
            p.text += char
            p.italic.append(italic)
            p.bold.append(bold)
            p.sub.append(sub)

    def _finish(self):
        p = self._current
        self._current = None
        while p.text.endswith(" "):
            p.text = p.text[:-1]
            del p.italic[-1], p.bold[-1], p.sub[-1]
        if p.text:
            self.paragraphs.append(p)


def ReadHtml(path):
    parser = HtmlParagraphs()
    parser.feed(path.read_text(encoding="utf-8"))
    parser.close()
    return parser.paragraphs


def ReadText(path):
    text = path.read_text(encoding="utf-8-sig")
    return [line.strip() for line in text.splitlines() if line.strip()]


def Find(text, value, start=0):
    """Position of value as a whole word in text at or after start, or -1.

    A value that opens with the cue «In»/«in» is found with its first letter
    in either case: the templates write it as the sentence around it asks."""
    pattern = re.escape(value)
    if value[:3] in ("In ", "In:", "in ", "in:"):
        pattern = "[Ii]" + re.escape(value[1:])
    match = re.compile(r"(?<!\w)" + pattern + r"(?!\w)").search(text, start)
    return match.start() if match else -1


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
