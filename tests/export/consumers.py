#!/usr/bin/env python3
"""Reads the program's exports with the programs users feed them to.

For each list, the program writes its reference tables (split form 2: the
parsed records, field by field) and an export; a consumer reads the export
back, and every entry it reads must equal the entry the records give, field
by field. A consumer's warning fails the test as well. Exit status 77 (a
skip for CTest) when the consumer is not installed.

    consumers.py --program BIN --consumer NAME --work DIR SOURCE.txt...

Consumers: pandoc-csl-json, pandoc-bibtex (pandoc reads the file, and
renders it with its citeproc), bibutils-bibtex (bib2xml), bibutils-ris
(ris2xml), and pandoc-csl-style: the route the README shows for any style of
the citation-style-language-styles package, the CSL JSON export formatted by
pandoc in APA as an RTF document, one paragraph per record, with no warning.
Each SOURCE.txt has its Quillmark.txt beside it.
"""

import argparse
import json
import os
import re
import shutil
import sys

from consumer_readers import (CSL_KINDS, CSL_STYLE, FIELDS, OTHER_FIELDS, as_bibutils,
                              bibutils_names_equal, csl_date, format_with_style,
                              read_with_bibutils, read_with_pandoc, run)
from record_text import (CSL_MARKUP, lone_braces_dropped, read_abbreviations, read_tables,
                         split_names, trim_edges, unescape, with_scheme)

SKIP = 77

CONSUMERS = {
    "pandoc-csl-json": ("csl-json", ".json", ["pandoc"]),
    "pandoc-bibtex": ("bibtex", ".bib", ["pandoc"]),
    "bibutils-bibtex": ("bibtex", ".bib", ["bib2xml"]),
    "bibutils-ris": ("ris", ".ris", ["ris2xml"]),
    "pandoc-csl-style": ("csl-json", ".json", ["pandoc"]),
}


PROCEEDINGS = re.compile(
    r"proceedings|proc\.|conference|symposium|meeting|workshop|congress|colloquium", re.I)


# What bib2xml makes of three correct TeX spellings: its LaTeX table reads
# \textasciicircum as U+2303, keeps \textbackslash as a word, and takes "--"
# as an en dash even when written "-{}-". pandoc reads all three exactly.
BIB2XML_READINGS = [("\u2303", "^"), ("\\textbackslash", "\\")]

# pandoc and bib2xml turn the typewriter apostrophe into the typographic one
# (CSL asks processors to); plain_apostrophes() counts the two as one.


# The kinds a record's texts may tell beyond its container, from the kind its
# container gives (the program's CSL JSON export says which it took).
REFINED = {"book": {"thesis", "report", "webpage", "dataset", "software"},
           "generic": {"thesis", "report", "webpage", "dataset", "software"},
           "article": {"newspaper", "magazine"}}

# What each reader makes of the kinds it has no type for: BibTeX writes data
# sets and software as @misc, bib2xml reads @online as @misc and a
# newspaper's or magazine's @article as a journal's; ris2xml gives COMP no
# genre and knows no DATA.
READ_KINDS = {
    "pandoc-bibtex": {"dataset": "generic", "software": "generic"},
    "bibutils-bibtex": {"webpage": "generic", "dataset": "generic", "software": "generic",
                        "newspaper": "article", "magazine": "article"},
    "bibutils-ris": {"dataset": "generic", "software": "generic"},
}


BIB2XML_MARKUP = re.compile(r"\\text(superscript|subscript)")


def expected_entry(record, abbreviations, written):
    """The entry a parsed record stands for, in the form the comparison uses;
    `written`, the program's CSL JSON item of it, tells the kind its texts
    gave, a report's number and the full date."""
    entry = {field: "" for field in FIELDS}
    entry["authors"] = []
    entry["editors"] = []
    if "0" in record:
        entry["kind"] = "generic"
        entry["title"] = unescape(record["0"][:-1] if record["0"].endswith("*") else record["0"])
        return entry
    get = lambda letter: unescape(record.get(letter, ""))
    if record.get("J"):
        entry["kind"] = "article"
        entry["container"] = get("J")
        short = abbreviations.get(trim_edges(record["J"]))
        if short is not None and short != record["J"]:
            entry["container_short"] = unescape(short)
    elif record.get("D"):
        entry["kind"] = "paper" if PROCEEDINGS.search(record["D"]) else "chapter"
        entry["container"] = get("D")
    # The cue «In» before a container is no part of it (a journal's capital one only with a colon).
    if record.get("J") or record.get("D"):
        cue = re.match(r"(?:[Ii]n:|in) +(?=[^ ])" if record.get("J") else r"[Ii]n:? +(?=[^ ])",
                       entry["container"])
        if cue:
            entry["container"] = entry["container"][cue.end():]
    elif record.get("B"):
        # A title beside the book makes it a part of that book.
        entry["kind"] = "chapter" if record.get("T") else "book"
    else:
        entry["kind"] = "generic"
    entry["authors"] = split_names(record.get("A", ""))
    entry["editors"] = split_names(record.get("E", ""))
    for field, letter in (("authors", "A"), ("editors", "E")):
        entry[field + "_et_al"] = bool(entry[field]) and "et al." in \
            [part.strip(" ") for part in record.get(letter, "").split(", ")]
    entry["year"] = get("Y")
    entry["title"] = get("T")
    if record.get("B") and not record.get("J") and not record.get("D"):
        if entry["title"]:
            entry["container"] = get("B")
        else:
            entry["title"] = get("B")
    entry["volume"] = get("V")
    entry["issue"] = get("N")
    if record.get("R"):
        entry["pages"] = get("R")
    else:
        entry["pages"] = "-".join(p for p in (get("S"), get("F")) if p)
    entry["publisher"] = get("P")
    entry["place"] = get("C")
    entry["doi"] = get("O")
    entry["url"] = with_scheme(get("U"))
    refined = CSL_KINDS.get(written.get("type", ""), "")
    if refined in REFINED.get(entry["kind"], ()):
        entry["kind"] = refined
        # A bracketed kind at the end of the title went to the genre.
        bracket = " [" + written.get("genre", "") + "]"
        for end in (bracket, bracket + "."):
            if written.get("genre") and entry["title"].endswith(end):
                entry["title"] = entry["title"][:-len(end)].rstrip(" ")
    entry["number"] = written.get("number", "")
    entry["date"] = csl_date(written)
    return entry


def one_blank(value):
    if isinstance(value, str):
        return re.sub(" +", " ", value).strip(" ")
    if isinstance(value, list):
        return [one_blank(item) for item in value]
    if isinstance(value, tuple):
        return tuple(one_blank(item) for item in value)
    return value


QUOTES = re.compile("[\"'\u2018\u2019\u201c\u201d]")


def plain_apostrophes(value):
    """The typewriter and typographic quotes as one: pandoc and bib2xml make
    the typewriter ones typographic, pandoc double ones of single ones."""
    if isinstance(value, str):
        return QUOTES.sub("'", value)
    if isinstance(value, list):
        return [plain_apostrophes(item) for item in value]
    if isinstance(value, tuple):
        return tuple(plain_apostrophes(item) for item in value)
    return value


def without_markup(value, pattern):
    if isinstance(value, str):
        return pattern.sub("", value)
    if isinstance(value, list):
        return [without_markup(item, pattern) for item in value]
    if isinstance(value, tuple):
        return tuple(without_markup(item, pattern) for item in value)
    return value


def as_pandoc_bibtex(entry):
    """pandoc reads a lone brace of a BibTeX field as nothing; URL braces are
    written %7B %7D."""
    entry = dict(entry)
    entry["url"] = entry["url"].replace("{", "%7B").replace("}", "%7D")
    for field in FIELDS:
        if isinstance(entry[field], str) and field not in ("doi", "url"):
            entry[field] = lone_braces_dropped(entry[field])
    for field in ("authors", "editors"):
        # The braces of one name list pair across its names.
        joined = "\0".join(part for name in entry[field] for part in name)
        parts = lone_braces_dropped(joined).split("\0")
        entry[field] = [(parts[2 * k], parts[2 * k + 1]) for k in range(len(entry[field]))]
    return entry


def compare(expected, actual, consumer, label):
    problems = []
    if len(expected) != len(actual):
        return [f"{label}: {len(actual)} entries read back, {len(expected)} records"]
    bibutils = consumer.startswith("bibutils")
    for number, (want, got) in enumerate(zip(expected, actual), 1):
        if consumer.startswith("pandoc"):
            # pandoc reads text that looks like CSL markup (a "<b>" in a
            # title) as markup, and turns quotes into typographic ones.
            got = {field: without_markup(value, CSL_MARKUP) for field, value in got.items()}
            want = {field: without_markup(value, CSL_MARKUP) for field, value in want.items()}
        if consumer in ("pandoc-bibtex", "bibutils-bibtex"):
            # A list that holds «et al.» ends with BibTeX's «others».
            want = dict(want)
            for field in ("authors", "editors"):
                if want.get(field + "_et_al"):
                    want[field] = want[field] + [("others", "")]
        if consumer in READ_KINDS:
            want = dict(want, kind=READ_KINDS[consumer].get(want["kind"], want["kind"]))
        if consumer == "pandoc-bibtex":
            want = as_pandoc_bibtex(want)
        if consumer == "bibutils-bibtex":
            got = {field: without_markup(value, BIB2XML_MARKUP) for field, value in got.items()}
        if bibutils:
            want = as_bibutils(want, consumer)
            if consumer == "bibutils-bibtex":
                for field in ("title", "container", "publisher", "place"):
                    for reading, meant in BIB2XML_READINGS:
                        got[field] = got[field].replace(reading, meant)
        if consumer != "bibutils-ris":
            want = {field: plain_apostrophes(value) for field, value in want.items()}
            got = {field: plain_apostrophes(value) for field, value in got.items()}
        # Readers join runs of blanks into one.
        want = {field: one_blank(value) for field, value in want.items()}
        got = {field: one_blank(value) for field, value in got.items()}
        for field in FIELDS:
            if bibutils and field in ("authors", "editors"):
                same = bibutils_names_equal(want[field], got[field])
            else:
                same = want[field] == got[field]
            if not same:
                problems.append(f"{label} entry {number} {field}: expected {want[field]!r}, "
                                f"read {got[field]!r}")
    return problems


def compare_other(written, actual, consumer, label):
    """The edition, genre, note and label of the program's CSL JSON export
    (`written`) against what a consumer read: pandoc's BibTeX reader and
    bib2xml drop a BibTeX label (RIS has none), ris2xml reads the genre (M3)
    as a note."""
    problems = []
    if len(written) != len(actual):
        return [f"{label}: {len(actual)} entries read back, {len(written)} written"]
    for number, (item, got) in enumerate(zip(written, actual), 1):
        want = {field: str(item.get(name, "")) for field, name in OTHER_FIELDS}
        if consumer != "pandoc-csl-json":
            want["label"] = ""
            got = dict(got, label="")
        if consumer == "bibutils-bibtex" and item.get("type") == "article-journal":
            want["edition"] = ""  # bib2xml reads no edition of an article
        if consumer == "bibutils-bibtex" and item.get("type") in ("dataset", "software"):
            want["genre"] = ""  # nor the type of a @misc
        if consumer.startswith("bibutils"):
            want["accessed"] = ""  # bibutils reads no access date
        if consumer.startswith("bibutils"):
            notes = got.get("notes", [])
            if consumer == "bibutils-ris":
                want["note"] = sorted(part for part in (want["genre"], want["note"]) if part)
                want["genre"] = ""
            else:
                want["note"] = [want["note"]] if want["note"] else []
                want["note"] = [n.replace("--", "\u2013") for n in want["note"]]
            got = dict(got, note=sorted(notes) if consumer == "bibutils-ris" else notes)
        if consumer == "pandoc-bibtex":
            want = {field: lone_braces_dropped(value) for field, value in want.items()}
        for field, _ in OTHER_FIELDS:
            expected = one_blank(plain_apostrophes(without_markup(want[field], CSL_MARKUP)))
            read = one_blank(plain_apostrophes(without_markup(got.get(field, ""), CSL_MARKUP)))
            if expected != read:
                problems.append(f"{label} entry {number} {field}: expected {expected!r}, "
                                f"read {read!r}")
    return problems


UNMAPPABLE = re.compile(rb"quillmark: \d+ characters? of the input had no Windows-1252 form "
                        rb"and became \?\n")


def is_unicode(path):
    """True for a list the program reads as UTF-8 or UTF-16 (a byte-order
    mark, or UTF-8 with a character beyond ASCII)."""
    raw = open(path, "rb").read()
    if raw.startswith((b"\xef\xbb\xbf", b"\xff\xfe", b"\xfe\xff")):
        return True
    try:
        return raw.decode("utf-8") != raw.decode("ascii", errors="ignore")
    except UnicodeDecodeError:
        return False


def cp1252_form(value):
    """A value as the program reads it: a character Windows-1252 lacks as "?"."""
    if isinstance(value, str):
        return "".join(c if c.encode("cp1252", errors="ignore") else "?" for c in value)
    if isinstance(value, (list, tuple)):
        return type(value)(cp1252_form(item) for item in value)
    return value


def typed_problems(actual, typed, label):
    """Every value read back keeps the characters of the list as typed: no
    "?" (the typed lists hold none), and each word with a character that
    Windows-1252 lacks is a word of the typed list."""
    problems = []
    # A marker's letter may begin a word («*JRuch») or be a table line's («A*Name*»).
    typed_words = set(re.findall(r"\w+", typed.replace("*", " "))) | \
        set(re.findall(r"\w+", re.sub(r"\*[A-Za-z]", " ", typed)))

    def values(value):
        if isinstance(value, str):
            yield value
        elif isinstance(value, (list, tuple)):
            for item in value:
                yield from values(item)

    for number, entry in enumerate(actual, 1):
        for field in FIELDS + [f for f, _ in OTHER_FIELDS]:
            for value in values(entry.get(field, "")):
                if "?" in value:
                    problems.append(f"{label} entry {number} {field}: {value!r} holds a ?")
                for word in re.findall(r"\w+", value):
                    if cp1252_form(word) != word and word not in typed_words:
                        problems.append(f"{label} entry {number} {field}: {word!r} is not as typed")
    return problems


def check_list(program, consumer, source, work, refusable=False, typed=False):
    """The problems found with one list; None for a list the program refuses
    as a whole when `refusable`. A `typed` list (UTF-8, unmarked) is marked
    first (--mark) and its marked copy exported: the values read back must
    be those of its reference tables with the characters as typed."""
    fmt, suffix, _ = CONSUMERS[consumer]
    name = os.path.basename(source)
    base = os.path.join(work, name[:-4])
    control = os.path.join(os.path.dirname(source) or ".", "Quillmark.txt")
    if refusable and not (os.path.isfile(source) and os.path.isfile(control)):
        return None
    shutil.copy(source, work)
    shutil.copy(control, work)
    local = os.path.join(work, name)
    problems = []
    if typed:
        marked = run([program, "--mark", local])
        if marked.returncode != 0:
            problems.append(f"{name}: --mark exit {marked.returncode}: {marked.stderr.decode()}")
        base += "_marked"
        local = base + ".txt"

    tables = run([program, "--split", "2", local])
    export = run([program, "--export", fmt, local])
    if refusable and tables.returncode == 1 and export.returncode == 1 and \
            export.stderr.startswith(b"quillmark: The control file"):
        return None
    name = os.path.relpath(source, os.path.dirname(os.path.dirname(source)))
    # The reference tables of a typed list are Windows-1252: the run says so.
    tables_stderr = UNMAPPABLE.sub(b"", tables.stderr) if typed or is_unicode(local) \
        else tables.stderr
    problems += [f"{name}: {step} exit {r.returncode}: {err.decode()}"
                 for step, r, err in (("--split 2", tables, tables_stderr),
                                      ("--export", export, export.stderr))
                 if r.returncode != 0 or err]
    if problems:
        return problems
    exported = base + suffix
    first_bytes = open(exported, "rb").read()
    again = run([program, "--export", fmt, "-o", "-", local])
    if again.stdout != first_bytes:
        problems.append(f"{name}: a second export of the same list differs")

    records = read_tables(base + "_t.txt")
    if consumer == "pandoc-csl-style":
        return problems + [f"{name}: {p}" for p in format_with_style(exported, base, len(records))]
    abbreviations = read_abbreviations(os.path.join(work, "Quillmark.txt"))
    written = json.loads(run([program, "--export", "csl-json", "-o", "-", local]).stdout)
    if len(written) != len(records):
        return problems + [f"{name}: {len(written)} CSL JSON items, {len(records)} records"]
    expected = [expected_entry(record, abbreviations, item)
                for record, item in zip(records, written)]
    if consumer.startswith("pandoc"):
        actual, read_problems = read_with_pandoc(
            exported, "csljson" if fmt == "csl-json" else "biblatex", work)
    else:
        actual, read_problems = read_with_bibutils(
            exported, "bib2xml" if fmt == "bibtex" else "ris2xml")
    problems += compare_other(written, actual, consumer, name)
    if typed or is_unicode(local):
        text = open(local, "rb").read()
        text = text.decode("utf-16") if text.startswith((b"\xff\xfe", b"\xfe\xff")) else \
            text.decode("utf-8-sig")
        problems += typed_problems(actual, text, name)
        actual = [{field: cp1252_form(value) for field, value in entry.items()}
                  for entry in actual]
    return problems + [f"{name}: {p}" for p in read_problems] + compare(
        expected, actual, consumer, name)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--consumer", required=True, choices=sorted(CONSUMERS))
    parser.add_argument("--work", required=True)
    parser.add_argument("sources", nargs="+")
    parser.add_argument("--typed", nargs="*", default=[],
                        help="UTF-8 lists without markers: marked first, then exported; what "
                             "is read back must keep the characters as typed")
    parser.add_argument("--refused-ok", nargs="*", default=[],
                        help="more lists, skipped when the program refuses them (exit 1 with a "
                             "message, as for a faulty control file)")
    args = parser.parse_args()

    if args.consumer == "pandoc-csl-style" and not os.path.exists(CSL_STYLE):
        print(f"SKIPPED: {CSL_STYLE} is missing (apt-get install "
              "citation-style-language-styles); pandoc-csl-style not checked")
        return SKIP
    for tool in CONSUMERS[args.consumer][2]:
        if shutil.which(tool) is None:
            print(f"SKIPPED: {tool} is not installed (apt-get install "
                  f"{'pandoc' if tool == 'pandoc' else 'bibutils'}); {args.consumer} not checked")
            return SKIP

    problems = []
    refused = 0
    lists = [(source, False, False) for source in args.sources]
    lists += [(source, False, True) for source in args.typed]
    lists += [(source, True, False) for source in args.refused_ok]
    for index, (source, refusable, typed) in enumerate(lists):
        work = os.path.join(args.work, str(index))
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        found = check_list(os.path.abspath(args.program), args.consumer, os.path.abspath(source),
                           work, refusable, typed)
        if found is None:
            refused += 1
            continue
        problems += found
    if refused:
        print(f"{refused} lists without a control file the program takes, not exported")
    for problem in problems:
        print(problem)
    if problems:
        return 1
    if args.consumer == "pandoc-csl-style":
        print(f"{args.consumer}: every entry formatted in {os.path.basename(CSL_STYLE)}")
    else:
        print(f"{args.consumer}: every entry read back field by field as parsed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
