"""The program's side of consumers.py: its reference tables and control file
read back, and its texts as a reader shows them (hash escapes, RTF commands,
names split into persons)."""

import re

HASH_ESCAPES = [("#x", "*"), ("#N", "#"), ("#-", "\u2013"), ("#A", "\u00c4"), ("#O", "\u00d6"),
                ("#U", "\u00dc"), ("#a", "\u00e4"), ("#o", "\u00f6"), ("#u", "\u00fc"),
                ("#<", ""), ("#>", ""), ("#=", "")]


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
