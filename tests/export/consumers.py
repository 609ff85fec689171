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
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

SKIP = 77

CONSUMERS = {
    "pandoc-csl-json": ("csl-json", ".json", ["pandoc"]),
    "pandoc-bibtex": ("bibtex", ".bib", ["pandoc"]),
    "bibutils-bibtex": ("bibtex", ".bib", ["bib2xml"]),
    "bibutils-ris": ("ris", ".ris", ["ris2xml"]),
    "pandoc-csl-style": ("csl-json", ".json", ["pandoc"]),
}

CSL_STYLE = "/usr/share/citation-style-language/styles/apa.csl"

PROCEEDINGS = re.compile(
    r"proceedings|proc\.|conference|symposium|meeting|workshop|congress|colloquium", re.I)

HASH_ESCAPES = [("#x", "*"), ("#N", "#"), ("#-", "\u2013"), ("#A", "\u00c4"), ("#O", "\u00d6"),
                ("#U", "\u00dc"), ("#a", "\u00e4"), ("#o", "\u00f6"), ("#u", "\u00fc"),
                ("#<", ""), ("#>", ""), ("#=", "")]

# What bib2xml makes of three correct TeX spellings: its LaTeX table reads
# \textasciicircum as U+2303, keeps \textbackslash as a word, and takes "--"
# as an en dash even when written "-{}-". pandoc reads all three exactly.
BIB2XML_READINGS = [("\u2303", "^"), ("\\textbackslash", "\\")]

# pandoc and bib2xml turn the typewriter apostrophe into the typographic one
# (CSL asks processors to); plain_apostrophes() counts the two as one.

FIELDS = ["kind", "authors", "editors", "year", "date", "title", "container", "container_short",
          "volume", "issue", "number", "pages", "publisher", "place", "doi", "url"]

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

# ris2xml's warnings of a correct RIS file: it has no type for data sets,
# and no use for an access date (Y2, which it calls DATE:MONTH).
RIS_NO_DATA = re.compile(r"ris2xml: Did not recognize type 'DATA' of refnum \d+ \(.*\)\.|"
                         r"\tDefaulting to STD\.")
RIS_NO_ACCESSED = re.compile(r"ris2xml:\s+'DATE:MONTH', '\d{4}/\d\d/(\d\d)?/', 0")


def without_unused_access_dates(lines):
    """ris2xml's messages without those of entries whose one unused tag is
    an access date."""
    kept = []
    i = 0
    while i < len(lines):
        if not re.fullmatch(r"ris2xml: Reference \d+ has unused tags\.", lines[i]):
            kept.append(lines[i])
            i += 1
            continue
        end = i + 1
        while end < len(lines) and lines[end].startswith("ris2xml:    "):
            end += 1
        block = lines[i:end]
        heads = [k for k, line in enumerate(block) if "Unused entries:" in line]
        entries = block[heads[0] + 1:] if heads else []
        if not entries or not all(RIS_NO_ACCESSED.fullmatch(line) for line in entries):
            kept += block
        i = end
    return kept

# The homes of the texts no other field holds (X, Z, L, K), compared with the
# program's own CSL JSON export of the list: CSL names, then what each reader
# gives back of them.
OTHER_FIELDS = [("edition", "edition"), ("genre", "genre"), ("note", "note"),
                ("label", "citation-label"), ("isbn", "ISBN"), ("accessed", "accessed")]


def decode(raw):
    """Windows-1252 bytes as text; the five undefined bytes as their own code points."""
    return "".join(bytes([b]).decode("cp1252", errors="ignore") or chr(b) for b in raw)


KEPT_WORDS = {"i", "i0", "b", "b0", "ul", "ul0", "ulnone", "sub", "super", "nosupersub", "scaps",
              "scaps0", "endash", "emdash", "lquote", "rquote", "ldblquote", "rdblquote"}
WORD_TEXT = {"endash": "\u2013", "emdash": "\u2014", "lquote": "\u2018", "rquote": "\u2019",
             "ldblquote": "\u201c", "rdblquote": "\u201d"}
SYMBOL_TEXT = {"~": " ", "-": "", "_": "-", "{": "{", "}": "}", "\\": "\\"}


def no_character(c):
    """Control characters and the five bytes Windows-1252 leaves unassigned."""
    return ord(c) < 0x20 or 0x7F <= ord(c) < 0xA0


def plain_text(text):
    """A field as the exports hold it without markup: the formatting commands
    a reference may carry read as the document reads them (one blank after a
    command word ends it), control characters as blanks."""
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            nxt = text[i + 1]
            if nxt in SYMBOL_TEXT:
                out.append(SYMBOL_TEXT[nxt])
                i += 2
                continue
            if nxt == "'" and re.fullmatch(r"[0-9a-fA-F]{2}", text[i + 2:i + 4]):
                out.append(bytes([int(text[i + 2:i + 4], 16)]).decode("cp1252", errors="replace"))
                i += 4
                continue
            word = re.match(r"[A-Za-z0-9]*", text[i + 1:]).group(0)
            if word in KEPT_WORDS:
                out.append(WORD_TEXT.get(word, ""))
                i += 1 + len(word)
                if text[i:i + 1] == " ":
                    i += 1
                continue
        out.append(c)
        i += 1
    return "".join(" " if no_character(c) or c == "\ufffd" else c for c in "".join(out))


def unescape(text):
    """The hash escapes, each searched again from the start after a
    replacement, then the formatting commands as plain text."""
    for escape, replacement in HASH_ESCAPES:
        while escape in text:
            text = text.replace(escape, replacement, 1)
    return plain_text(text)


# Markup that the readers give back, taken off before comparing: CSL rich
# text from pandoc, and the commands bib2xml does not know.
CSL_MARKUP = re.compile(r'</?(i|b|sup|sub)>|<span style="font-variant:small-caps;">|</span>')
BIB2XML_MARKUP = re.compile(r"\\text(superscript|subscript)")


def lone_braces_dropped(text):
    """`text` without the braces that are not one of a pair: pandoc reads the
    \\textbraceleft{} and \\textbraceright{} they become in BibTeX as nothing."""
    lone = set()
    opened = []
    for i, c in enumerate(text):
        if c == "{":
            opened.append(i)
        elif c == "}":
            if opened:
                opened.pop()
            else:
                lone.add(i)
    lone.update(opened)
    return "".join(c for i, c in enumerate(text) if i not in lone)


# Words that make a name-list entry a body, one whole name (as the exports read them).
BODY_WORDS = {w.lower() for w in (
    "Academy Administration Agency Association Authority Bank Board Bureau Center Centre "
    "Collaboration Commission Committee Company Consortium Corporation Council Department "
    "Federation Foundation Group Inc Institute Ltd Ministry Nations Network Office Organisation "
    "Organization Service Services Society University").split()}


def names_a_body(entry):
    for word in entry.split(" "):
        word = word.rstrip(".,")
        if word and word[0].isascii() and word[0].isalpha() and word[0].isupper() and word.lower() in BODY_WORDS:
            return True
    return False


def split_names(normalized):
    """The names of a list; «et al.» is no name (BibTeX gets «and others»)."""
    names = []
    for entry in normalized.split(", "):
        entry = entry.strip(" ")
        if not entry or entry == "et al.":
            continue
        if names_a_body(entry):
            names.append((unescape(entry[:-1] if entry.endswith(".") and len(entry) > 1 else entry), ""))
            continue
        family, _, initials = entry.rpartition(" ")
        if family and "." in initials:
            given = re.sub(r"\.(?=[^-. ])", ". ", unescape(initials))
            names.append((unescape(family), given))
        else:
            names.append((unescape(entry), ""))
    return names


def read_tables(path):
    """The records of a reference-table file: dicts from field letter to text."""
    records = []
    lines = decode(open(path, "rb").read()).split("\r\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        i += 1
        if line == "***":
            record = {}
            while i < len(lines) and len(lines[i]) >= 3:
                record[lines[i][0]] = lines[i][2:-1]
                i += 1
            i += 1
            records.append(record)
        elif line:
            records.append({"0": line})
    return records


def read_abbreviations(control):
    """Name to abbreviation, as the program reads the control file: lines end
    at a line feed, carriage returns dropped, up to the first "***" line."""
    table = {}
    for line in decode(open(control, "rb").read().split(b"\x1a", 1)[0]).split("\n"):
        line = line.replace("\r", "")
        if line.startswith("***"):
            break
        name, equals, abbreviation = line.partition("=")
        if equals and name:
            table[name] = abbreviation
    return table


EDGE_CHARS = " &'*,-.:;\u2013\u2014\u00ad"


def trim_edges(text):
    """The journal name as it is looked up: edge characters off both ends, a
    period right after the rest kept."""
    text = text.lstrip(EDGE_CHARS)
    end = len(text.rstrip(EDGE_CHARS))
    if end < len(text) and text[end] == ".":
        end += 1
    return text[:end]


def with_scheme(url):
    if not url or "://" in url:
        return url
    return ("http:" if url.startswith("//") else "http://") + url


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


def csl_date(item):
    """The month and day of an item's date, "M-D", or the empty text."""
    parts = item.get("issued", {}).get("date-parts", [[]])[0]
    return "-".join(str(p) for p in parts[1:])


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, **kwargs)


# ---- pandoc ----

CSL_KINDS = {"article-journal": "article", "paper-conference": "paper", "chapter": "chapter",
             "book": "book", "document": "generic", "": "generic", "thesis": "thesis",
             "report": "report", "webpage": "webpage", "dataset": "dataset",
             "software": "software", "article-newspaper": "newspaper",
             "article-magazine": "magazine"}


def csl_names(names):
    result = []
    for name in names or []:
        if "literal" in name:
            result.append((name["literal"], ""))
            continue
        family = " ".join(part for part in (name.get("dropping-particle", ""),
                                            name.get("non-dropping-particle", ""),
                                            name.get("family", "")) if part)
        result.append((family, name.get("given", "")))
    return result


def csl_entry(item):
    entry = {field: "" for field in FIELDS}
    entry["kind"] = CSL_KINDS.get(item.get("type", ""), "?" + item.get("type", ""))
    entry["authors"] = csl_names(item.get("author"))
    entry["editors"] = csl_names(item.get("editor"))
    issued = item.get("issued", {})
    if "date-parts" in issued:
        entry["year"] = str(issued["date-parts"][0][0])
    else:
        entry["year"] = issued.get("literal", "")
    for field, name in [("title", "title"), ("container", "container-title"),
                        ("container_short", "container-title-short"), ("volume", "volume"),
                        ("issue", "issue"), ("number", "number"), ("publisher", "publisher"),
                        ("place", "publisher-place"), ("doi", "DOI"), ("url", "URL")]:
        entry[field] = str(item.get(name, ""))
    entry["pages"] = re.sub("[\u2013-]+", "-", str(item.get("page", "")))
    entry["date"] = csl_date(item)
    for field, name in OTHER_FIELDS:
        entry[field] = str(item.get(name, ""))
    return entry


def read_with_pandoc(path, reader, work):
    result = run(["pandoc", "-f", reader, "-t", "csljson", path])
    problems = [f"pandoc -f {reader}: {line}" for line in result.stderr.decode().splitlines()]
    if result.returncode != 0:
        problems.append(f"pandoc -f {reader} exited with {result.returncode}")
        return [], problems
    # Rendering every entry with citeproc must not warn either.
    document = os.path.join(work, "nocite.md")
    with open(document, "w") as out:
        out.write('---\nnocite: "@*"\n---\n')
    rendered = run(["pandoc", "--citeproc", "--bibliography", path, "-t", "plain", document])
    problems += [f"pandoc --citeproc: {line}" for line in rendered.stderr.decode().splitlines()]
    if rendered.returncode != 0:
        problems.append(f"pandoc --citeproc exited with {rendered.returncode}")
    return [csl_entry(item) for item in json.loads(result.stdout)], problems


def format_with_style(path, base, count):
    """The README's command: the CSL JSON export in a CSL style, as RTF."""
    document = base + ".rtf"
    result = run(["pandoc", "-f", "csljson", path, "--citeproc", "--csl", CSL_STYLE, "-s",
                  "-o", document])
    problems = [f"pandoc --csl: {line}" for line in result.stderr.decode().splitlines()]
    if result.returncode != 0:
        return problems + [f"pandoc --csl exited with {result.returncode}"]
    rtf = open(document, "rb").read().decode("ascii")
    if not rtf.startswith("{\\rtf1"):
        problems.append("pandoc --csl wrote no RTF document")
    paragraphs = rtf.count("{\\pard ")
    if paragraphs != count:
        problems.append(f"pandoc --csl formatted {paragraphs} entries of {count}")
    return problems


# ---- bibutils ----

MODS = "{http://www.loc.gov/mods/v3}"


def texts(element, path):
    return [node.text or "" for node in element.findall(path.replace("m:", MODS))]


def first(element, *paths):
    for path in paths:
        found = texts(element, path)
        if found:
            return found[0]
    return ""


def mods_title(element):
    for info in element.findall(MODS + "titleInfo"):
        if info.get("type") is None:
            title = first(info, "m:title")
            subtitle = first(info, "m:subTitle")
            return title + (": " + subtitle if subtitle else "")
    return ""


def mods_names(element, role):
    names = []
    for host in [element] + element.findall(MODS + "relatedItem"):
        for name in host.findall(MODS + "name"):
            if first(name, "m:role/m:roleTerm") != role:
                continue
            parts = name.findall(MODS + "namePart")
            given = [p.text or "" for p in parts if p.get("type") == "given"]
            family = [p.text or "" for p in parts if p.get("type") in ("family", None)]
            names.append((" ".join(family), given))
    return names


def mods_entry(mods):
    entry = {field: "" for field in FIELDS}
    host = mods.find(MODS + "relatedItem[@type='host']")
    if host is None:
        host = ElementTree.Element("none")
    genres = texts(mods, ".//m:genre")
    if "thesis" in genres:
        entry["kind"] = "thesis"
    elif "technical report" in genres:
        entry["kind"] = "report"
    elif "electronic" in genres:
        entry["kind"] = "webpage"
    elif "software, multimedia" in genres or "computer program" in genres:
        entry["kind"] = "software"
    elif "newspaper" in genres:
        entry["kind"] = "newspaper"
    elif "magazine" in genres:
        entry["kind"] = "magazine"
    elif "journal article" in genres:
        entry["kind"] = "article"
    elif "conference publication" in genres:
        entry["kind"] = "paper"
    elif "book chapter" in genres or "collection" in genres:
        entry["kind"] = "chapter"
    elif "book" in genres:
        entry["kind"] = "book"
    else:
        entry["kind"] = "generic"
    entry["authors"] = mods_names(mods, "author")
    entry["editors"] = mods_names(mods, "editor")
    date = first(mods, "m:originInfo/m:dateIssued", "m:relatedItem/m:originInfo/m:dateIssued",
                 "m:part/m:date")
    full = re.fullmatch(r"(\d{4})-(\d+)(?:-(\d+))?", date)
    entry["year"] = full.group(1) if full else date
    entry["date"] = "-".join(str(int(p)) for p in full.groups()[1:] if p) if full else ""
    entry["title"] = mods_title(mods)
    entry["container"] = mods_title(host)
    entry["container_short"] = first(host, "m:titleInfo[@type='abbreviated']/m:title",
                                     "m:relatedItem/m:titleInfo/m:title")
    entry["volume"] = first(mods, ".//m:detail[@type='volume']/m:number")
    entry["issue"] = first(mods, ".//m:detail[@type='issue']/m:number")
    entry["number"] = first(mods, ".//m:detail[@type='number']/m:number")
    start = first(mods, ".//m:extent/m:start")
    end = first(mods, ".//m:extent/m:end")
    entry["pages"] = "-".join(p for p in (start, end) if p) or first(
        mods, ".//m:detail[@type='page']/m:number")
    # A thesis' university is its degree grantor.
    entry["publisher"] = first(mods, ".//m:publisher") or \
        " ".join(family for family, _ in mods_names(mods, "degree grantor"))
    entry["place"] = first(mods, ".//m:placeTerm")
    entry["doi"] = first(mods, "m:identifier[@type='doi']")
    entry["url"] = first(mods, "m:location/m:url")
    entry["edition"] = first(mods, "m:originInfo/m:edition", "m:relatedItem/m:originInfo/m:edition")
    entry["genre"] = next((g.text or "" for g in mods.findall(MODS + "genre")
                           if g.get("authority") is None), "")
    entry["notes"] = texts(mods, "m:note")
    entry["isbn"] = first(mods, "m:identifier[@type='isbn']")
    return entry


def read_with_bibutils(path, program):
    result = run([program, path])
    problems = [f"{program}: {line}"
                for line in without_unused_access_dates(result.stderr.decode().splitlines())
                if not re.fullmatch(rf"{program}: Processed \d+ references\.", line)
                and not RIS_NO_DATA.fullmatch(line)]
    if result.returncode != 0:
        problems.append(f"{program} exited with {result.returncode}")
        return [], problems
    root = ElementTree.fromstring(result.stdout.decode("utf-8-sig"))
    return [mods_entry(mods) for mods in root.findall(MODS + "mods")], problems


def as_bibutils(entry, consumer):
    """The expected entry as bibutils gives it: initials without periods and
    blanks; bib2xml knows no short journal and reads the spellings above."""
    entry = dict(entry)
    for field in ("authors", "editors"):
        entry[field] = [(family, re.sub(r"[.\s]", "", given)) for family, given in entry[field]]
    if consumer == "bibutils-ris" and entry["number"]:
        # RIS gives a report's number as its volume.
        entry["volume"], entry["number"] = entry["volume"] or entry["number"], ""
    if consumer == "bibutils-bibtex":
        entry["container_short"] = ""
        # bib2xml keeps no editor of an article; URL braces are written %7B %7D.
        if entry["kind"] == "article":
            entry["editors"] = []
        entry["url"] = entry["url"].replace("{", "%7B").replace("}", "%7D")
        for field in ("title", "container", "publisher", "place"):
            entry[field] = entry[field].replace("--", "\u2013")
    return entry


def bibutils_names_equal(expected, actual):
    if len(expected) != len(actual):
        return False
    for (family, given), (actual_family, actual_given) in zip(expected, actual):
        if not given:
            # A name without initials: bibutils may split it into words.
            if " ".join(actual_given + [actual_family]).strip() != family:
                return False
        elif actual_family != family or "".join(actual_given).replace(".", "") != given:
            return False
    return True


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
