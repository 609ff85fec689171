"""Reads a review page and the reference table of the same list, and checks
that the page shows exactly what the program read.

Used by check_page.py (the e2e test) and by the browser test.
"""

import re
import xml.etree.ElementTree as ET

FIELD_LETTERS = "AYTJDBEPCVNSFRLKXZOU"

# Windows-1252 as the page writer converts it: the five unassigned bytes
# become U+FFFD, control bytes other than LF their control pictures.
_HIGH = [0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
         0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013,
         0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178]


def decode_1252(data: bytes) -> str:
    out = []
    for b in data:
        if b == 0x0A:
            out.append("\n")
        elif b < 0x20:
            out.append(chr(0x2400 + b))
        elif b == 0x7F:
            out.append("\u2421")
        elif 0x80 <= b < 0xA0:
            out.append(chr(_HIGH[b - 0x80] or 0xFFFD))
        else:
            out.append(chr(b))
    return "".join(out)


def read_lines(path):
    """The lines of a file as the program reads them: split at LF, CR
    dropped, nothing from a Ctrl-Z on."""
    data = open(path, "rb").read()
    data = data.split(b"\x1a", 1)[0]
    lines = data.split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    return [line.replace(b"\r", b"") for line in lines]


def typed_references(source_lines):
    """The references as typed, as the conversion loop meets them: a line of
    three or more bytes, not all blanks or control bytes, or a table block
    (its lines each ended by LF)."""
    refs = []
    i = 0
    n = len(source_lines)
    while i < n:
        line = source_lines[i]
        i += 1
        if len(line) < 3 or all(b <= 32 for b in line):
            continue
        if line == b"***":
            block = b"***\n"
            while i < n and len(source_lines[i]) >= 3:
                block += source_lines[i] + b"\n"
                i += 1
            i += 1  # the short line that ends the block
            refs.append(("block", block))
        else:
            refs.append(("line", line))
    return refs


def reference_table(path):
    """The records of a reference-table file: a list of ('fields', [(L, text)])
    or ('unsplit', text)."""
    records = []
    lines = read_lines(path)
    i = 0
    while i < len(lines):
        line = lines[i]
        i += 1
        if line == b"***":
            fields = []
            while i < len(lines) and lines[i] != b"":
                field = lines[i]
                assert field[1:2] == b"*" and field.endswith(b"*"), field
                fields.append((chr(field[0]), decode_1252(field[2:-1])))
                i += 1
            i += 1
            records.append(("fields", fields))
        else:
            records.append(("unsplit", decode_1252(line)))
    return records


def text_of(element, skip_class="label"):
    """The element's text as a reader sees it, without its label spans."""
    parts = [element.text or ""]
    for child in element:
        if skip_class not in (child.get("class") or "").split():
            parts.append(text_of(child, skip_class))
        parts.append(child.tail or "")
    return "".join(parts)


def words(text):
    return re.findall(r"[0-9A-Za-z\u00bf-\u00d6\u00d8-\u00f6\u00f8-\u00fe]+", text)


def check_page(page_path, table_path, source_path, marked_path=None):
    """Returns (entries, look_numbers, problems); problems is a list of texts.
    With `marked_path` (the marked copy of the source) the table is that of
    the marked copy, and an entry that shows a proposal must show the marked
    copy's line under the line as typed."""
    problems = []
    raw = open(page_path, "rb").read()
    text = raw.decode("utf-8")  # raises on anything but UTF-8
    if not text.startswith("<!DOCTYPE html>"):
        problems.append("the page does not start with <!DOCTYPE html>")
    root = ET.fromstring(text[len("<!DOCTYPE html>"):])  # raises unless well-formed
    ns = ""
    title = root.find("./head/title")
    if title is None or not title.text:
        problems.append("no title")
    for element in root.iter():
        for attribute in ("src", "href", "action", "data"):
            value = element.get(attribute)
            if value is not None and not value.startswith("#"):
                problems.append(f"external reference {attribute}={value!r}")
        if element.tag in ("link", "script", "iframe", "img", "object", "embed"):
            problems.append(f"element <{element.tag}> in a self-contained page")
    style = "".join(e.text or "" for e in root.iter("style"))
    if "url(" in style or "@import" in style:
        problems.append("the style sheet fetches something")

    entries = [e for e in root.iter() if e.get("data-ref") is not None]
    records = reference_table(table_path)
    typed = typed_references(read_lines(source_path))
    marked = typed_references(read_lines(marked_path)) if marked_path else typed
    proposed = set()  # entries that show a proposal of the marking
    if len(entries) != len(records) or len(records) != len(typed):
        problems.append(f"{len(entries)} entries, {len(records)} table records, "
                        f"{len(typed)} references in the source")
    for number, (entry, record, (kind, typed_text), (_, marked_text)) in enumerate(
            zip(entries, records, typed, marked), start=1):
        where = f"entry {number}"
        if entry.get("data-ref") != str(number):
            problems.append(f"{where}: data-ref={entry.get('data-ref')}")
        if entry.get("id") != f"ref-{number}":
            problems.append(f"{where}: id={entry.get('id')}")
        cells = [(c.get("data-field"), "".join(c.itertext()))
                 for c in entry.iter() if c.get("data-field") is not None]
        expected = record[1] if record[0] == "fields" else []
        if cells != expected:
            problems.append(f"{where}: cells {cells} but the reference table has {expected}")
        lines = [e for e in entry.iter() if e.get("data-line") is not None]
        if len(lines) != 1:
            problems.append(f"{where}: {len(lines)} highlighted lines")
            continue
        line = lines[0]
        shown = text_of(line)
        want = decode_1252(typed_text.rstrip(b"\n") if kind == "block" else typed_text)
        if line.get("data-line") == "typed":
            if shown != want:
                problems.append(f"{where}: line shows {shown!r}, typed {want!r}")
            if marked_text != typed_text:
                problems.append(f"{where}: the marked copy changed the line, the page shows none")
        else:
            proposed.add(number)
            typed_shown = [text_of(p) for p in entry.iter("p") if p.get("class") == "typed"]
            if typed_shown != [want]:
                problems.append(f"{where}: shows {typed_shown} as typed, typed {want!r}")
            if shown != decode_1252(marked_text):
                problems.append(f"{where}: proposes {shown!r}, the marked copy has "
                                f"{decode_1252(marked_text)!r}")
        values = dict(expected)
        for span in line.iter():
            letter = span.get("data-span")
            if letter is None:
                continue
            span_text = "".join(span.itertext())
            if not span_text or span_text not in shown:
                problems.append(f"{where}: span {letter} {span_text!r} not in the line")
            if letter not in values:
                problems.append(f"{where}: span {letter} for a field the record lacks")
            elif not set(words(span_text)) <= set(words(values[letter])):
                problems.append(f"{where}: span {letter} {span_text!r} is not from "
                                f"{values[letter]!r}")
    look = [li for li in root.iter("li") if li.get("data-look") is not None]
    look_numbers = [int(li.get("data-look")) for li in look]
    for li in look:
        links = [a.get("href") for a in li.iter("a")]
        if links != [f"#ref-{li.get('data-look')}"]:
            problems.append(f"look item {li.get('data-look')} links to {links}")
    flagged = [n for n, e in enumerate(entries, start=1)
               if "look" in (e.get("class") or "").split()]
    if flagged != look_numbers:
        problems.append(f"look list {look_numbers} but flagged entries {flagged}")
    for number, record in enumerate(records, start=1):
        fields = dict(record[1]) if record[0] == "fields" else None
        # a proposal's missing year or names is weighed by the marking's doubt
        must = fields is None or (number not in proposed and ("Y" not in fields or "A" not in fields))
        if must and number not in look_numbers:
            problems.append(f"reference {number} lacks a container, year or names "
                            "but is not in the look list")
    return entries, look_numbers, problems
