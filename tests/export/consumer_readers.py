"""The consumers' side of consumers.py: running pandoc and bibutils on an
export and reading back what they make of each entry, field by field."""

import json
import os
import re
import subprocess
import xml.etree.ElementTree as ElementTree

CSL_STYLE = "/usr/share/citation-style-language/styles/apa.csl"

FIELDS = ["kind", "authors", "editors", "year", "date", "title", "container", "container_short",
          "volume", "issue", "number", "pages", "publisher", "place", "doi", "url"]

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
