#!/usr/bin/env python3
"""Writes a benchmark corpus for Quillmark.

In the output folder:
  refs.txt       N reference lines, Windows-1252, CR LF (--refs N)
  Quillmark.txt  the control file: 20,000 abbreviation lines, then 8 styles
  refs.json      the same records as CSL JSON, when --csl is given
  curve inputs   with --curve KIND --size S instead of a corpus (see below)

The corpus is deterministic for a given --seed and --refs: the same seed and
size always give the same bytes. Standard library only.

Reference lines mix what real lists hold: 1 to 12 authors in several name
forms (with Windows-1252 letters and hash escapes), years with and without
parentheses, titles, journal ("*J"/"*j"), chapter ("*D") and book ("*B")
containers, volumes, issues, page ranges, "Vol." and "p.", DOIs and URLs, and
a few lines without any container marker. About half of the journal names
are name parts of the abbreviation table.
"""

import argparse
import csv
import glob
import json
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_LISTS = "/work/shared/data/journal-abbreviations"
TABLE_SIZE = 20000

SURNAMES = [
    "Oak", "Elm", "Birch", "Cedar", "Alder", "Ash", "Hazel", "Maple", "Rowan", "Willow",
    "Smith", "Brown", "Garcia", "Nguyen", "Kowalski", "Okafor", "Tanaka", "Svensson",
    "M\u00fcller", "\u00d8stergaard", "Fran\u00e7ois", "Pe\u00f1a", "Jim\u00e9nez",
    "Lef\u00e8vre", "\u00c5berg", "G\u00f6rres", "Sch\u00f6n", "Dvo\u00f8\u00e1k",
    "M#uller", "G#orres", "#Alvarez", "O'Brien", "Smith-Jones", "McAllister",
]
PREFIXES = ["van", "van der", "de", "von", "da", "le"]
INITIAL_LETTERS = "ABCDEFGHIJKLMNOPRSTWZ"
WORDS = [
    "growth", "cells", "dynamics", "analysis", "model", "theory", "effects", "surface",
    "thermal", "quantum", "structure", "survey", "network", "climate", "protein", "signal",
    "flow", "stability", "measurement", "review", "evidence", "synthesis", "transport",
    "catalysis", "inference", "\u00fcber", "r\u00f4le", "na\u00efve", "caf\u00e9", "se\u00f1al",
]
TITLE_EXTRAS = ["H#<2#=O", "CO#<2#=", "10#>3#=", "#-", "#a", "M#uller"]
PUBLISHERS = ["City Press", "North Books", "Academic Publishers", "Harbour House",
              "University Press", "Verlag Stra\u00dfe"]
CITIES = ["Berlin", "London", "New York", "Z\u00fcrich", "Paris", "Oslo"]
INVENTED_JOURNALS = [
    "Journal of {} Studies", "Annals of {}", "{} Letters", "Review of {} Research",
    "Bulletin of {}", "Acta {}", "International Journal of {}", "{} Quarterly",
]

# Bytes the program keeps in a line (see the line filter): ASCII 32-126, the
# Windows-1252 letters, en dash, em dash, soft hyphen.
KEPT = set(range(32, 127)) | set(range(191, 215)) | set(range(216, 247)) | set(range(248, 255))
KEPT |= {150, 151, 173}
EDGE = set(b" &'*,-.:;") | {150, 151, 173}


def encodable(text):
    try:
        text.encode("cp1252")
        return True
    except UnicodeEncodeError:
        return False


def load_abbreviations(folder):
    """(name, abbreviation) pairs in list order, duplicates across lists kept."""
    pairs = []
    for path in sorted(glob.glob(os.path.join(folder, "*.csv"))):
        with open(path, encoding="utf-8", newline="") as f:
            for row in csv.reader(f):
                if len(row) < 2:
                    continue
                name, abbreviation = row[0].strip(), row[1].strip()
                if not name or "=" in name or "=" in abbreviation:
                    continue
                if not encodable(name) or not encodable(abbreviation):
                    continue
                if "\r" in name + abbreviation or "\n" in name + abbreviation:
                    continue
                pairs.append((name, abbreviation))
    return pairs


def table_entries(pairs):
    """The first TABLE_SIZE pairs; the lists hold more than that."""
    if len(pairs) < TABLE_SIZE:
        sys.exit("generate.py: only %d usable abbreviation lines" % len(pairs))
    return pairs[:TABLE_SIZE]


def usable_journal(name):
    """True when the parser hands this name to the look-up unchanged: only
    kept bytes, no digits or asterisks, no markers, no edge characters at
    the ends, and no text the parser rewrites into a marker."""
    raw = name.encode("cp1252")
    if any(b not in KEPT for b in raw) or any(48 <= b <= 57 for b in raw):
        return False
    if b"*" in raw or b"#" in raw or raw[0] in EDGE or raw[-1] in EDGE:
        return False
    upper = name.upper()
    return "DOI:" not in upper and "HTTP://" not in upper


class Generator:
    def __init__(self, seed, journal_names):
        self.rnd = random.Random(seed)
        self.journal_names = journal_names

    def initials(self):
        r = self.rnd
        return [r.choice(INITIAL_LETTERS) for _ in range(r.choice((1, 1, 2, 2, 3)))]

    def person(self):
        r = self.rnd
        surname = r.choice(SURNAMES)
        if r.random() < 0.08:
            surname = r.choice(PREFIXES) + " " + surname
        return surname, self.initials()

    def name_text(self, surname, initials, form):
        if form == 0:  # Smith J.K.
            return surname + " " + "".join(i + "." for i in initials)
        if form == 1:  # Smith, J. K.
            return surname + ", " + " ".join(i + "." for i in initials)
        if form == 2:  # Smith JK
            return surname + " " + "".join(initials)
        return surname + " " + ". ".join(initials) + "."  # Smith J. K.

    def name_list(self, people):
        r = self.rnd
        form = r.randrange(4)
        texts = [self.name_text(s, i, form) for s, i in people]
        if len(texts) == 1:
            return texts[0]
        joiner = r.choice((", ", ", ", "; "))
        last = r.choice((" & ", " and ", ", ", ", & "))
        return joiner.join(texts[:-1]) + last + texts[-1]

    def title(self):
        r = self.rnd
        words = [r.choice(WORDS) for _ in range(r.randint(3, 12))]
        if r.random() < 0.15:
            words.insert(r.randrange(len(words) + 1), r.choice(TITLE_EXTRAS))
        text = " ".join(words)
        return text[0].upper() + text[1:]

    def journal(self):
        r = self.rnd
        if r.random() < 0.5:
            return r.choice(self.journal_names)
        return r.choice(INVENTED_JOURNALS).format(r.choice(WORDS).capitalize())

    def record(self, index):
        """One reference as a dict of its parts."""
        r = self.rnd
        rec = {"id": "r%d" % index}
        count = min(12, max(1, int(r.expovariate(0.45)) + 1))
        rec["authors"] = [self.person() for _ in range(count)]
        rec["year"] = r.randint(1455, 2099) if r.random() < 0.05 else r.randint(1950, 2025)
        rec["title"] = self.title()
        kind = r.random()
        if kind < 0.62:
            rec["kind"] = "J"
            rec["container"] = self.journal()
            rec["volume"] = r.randint(1, 400)
            if r.random() < 0.4:
                rec["issue"] = r.randint(1, 12)
        elif kind < 0.82:
            rec["kind"] = "D"
            rec["container"] = r.choice(("Proceedings of ", "Handbook of ", "Advances in ")) + \
                r.choice(WORDS)
            rec["editors"] = [self.person() for _ in range(r.randint(1, 3))]
            rec["publisher"] = r.choice(PUBLISHERS)
        else:
            rec["kind"] = "B"
            rec["container"] = self.title()
            rec["publisher"] = r.choice(PUBLISHERS)
            rec["place"] = r.choice(CITIES)
        if rec["kind"] != "B":
            first = r.randint(1, 2000)
            rec["pages"] = (first, first + r.randint(0, 40))
        if r.random() < 0.3:
            rec["doi"] = "10.%d/%s.%d" % (r.randint(1000, 9999), r.choice(WORDS)[:4],
                                         r.randint(1, 99999))
        if r.random() < 0.1:
            rec["url"] = "example.org/%s/%d" % (r.choice(WORDS)[:5], r.randint(1, 9999))
        rec["unsplit"] = r.random() < 0.01
        return rec

    def line(self, rec):
        """The reference line of a record."""
        r = self.rnd
        names = self.name_list(rec["authors"])
        year = "(%d)" % rec["year"] if r.random() < 0.6 else "%d." % rec["year"]
        parts = [names, year, rec["title"] + "."]
        if rec["unsplit"]:
            parts.append(rec["container"] + ".")
            return " ".join(parts)
        kind = rec["kind"]
        if kind == "J":
            marker = "*J" if r.random() < 0.9 else "*j"
            first, last = rec["pages"]
            if r.random() < 0.5:
                issue = " *N%d" % rec["issue"] if "issue" in rec else ""
                tail = " %d:%d-%d%s" % (rec["volume"], first, last, issue)
            else:
                tail = ", Vol. %d, p. %d-%d." % (rec["volume"], first, last)
            parts.append(marker + rec["container"] + tail)
        elif kind == "D":
            editors = self.name_list(rec["editors"])
            first, last = rec["pages"]
            parts.append("*DIn: %s (eds) %s. %s, pp. %d-%d" % (editors, rec["container"],
                                                              rec["publisher"], first, last))
        else:
            parts.append("*B%s. %s: %s" % (rec["container"], rec["place"], rec["publisher"]))
        if "doi" in rec:
            parts.append("doi:" + rec["doi"])
        if "url" in rec:
            parts.append(("Available at: " if r.random() < 0.5 else "") + "http://" + rec["url"])
        return " ".join(parts)


def csl_item(rec):
    """The record as a CSL JSON item (hash escapes left as they stand)."""
    def people(list_):
        return [{"family": s, "given": " ".join(i + "." for i in ini)} for s, ini in list_]
    item = {"id": rec["id"], "author": people(rec["authors"]), "title": rec["title"],
            "issued": {"date-parts": [[rec["year"]]]}}
    kind = rec["kind"]
    item["type"] = {"J": "article-journal", "D": "chapter", "B": "book"}[kind]
    if kind == "B":
        item["publisher"] = rec["publisher"]
        item["publisher-place"] = rec["place"]
        item["title"] = rec["container"]
    else:
        item["container-title"] = rec["container"]
    if "volume" in rec:
        item["volume"] = str(rec["volume"])
    if "issue" in rec:
        item["issue"] = str(rec["issue"])
    if "pages" in rec:
        item["page"] = "%d-%d" % rec["pages"]
    if "editors" in rec:
        item["editor"] = people(rec["editors"])
        item["publisher"] = rec["publisher"]
    if "doi" in rec:
        item["DOI"] = rec["doi"]
    if "url" in rec:
        item["URL"] = "http://" + rec["url"]
    return item


# Eight styles: name, format of A, format of E, templates for J, D and B.
STYLES = [
    ("Author-date", "100 . !, ! and !, !, !, and !", "111 ! !, !, !, !, !",
     "J*A! (*Y).! *T.! *Ji! *Vb!, *S!#-*F!",
     "D*A! (*Y).! *T.! In: *E (eds)! *D!, pp. *S!#-*F!",
     "B*A! (*Y).! *Bi.! *P!"),
    ("Compact", "111 ! !, !, !, !, !", "101 .!, ! & !, !, !, & !",
     "J*A!, *Ji!, *V!, *S!",
     "D*A!, *T!, in *D!, *S!#-*F!",
     "B*A!, *B! (*Y)!"),
    ("Numbered physics", "000 . ! ! and !, !, !, and !", "000 . ! ! and !, !, !, and !",
     "J*A!, *T,! *J! *Vb!, *S! (*Y)!",
     "D*A!, *T,! in *D!, edited by *E! (*Y), p. *S!",
     "B*A!, *Bi! (*Y)!"),
    ("Life sciences", "111 ! !, !, !, !, !", "111 ! !, !, !, !, !",
     "J*A!. *T.! *J! *Y;*V!(*N)!:*S!-*F!",
     "D*A!. *T.! In: *E, editors.! *D!. *Y!. p. *S!-*F!",
     "B*A!. *B!. *Y!"),
    ("Humanities", "100 . !, ! and !, !, !, and !", "000 . ! ! and !, !, !, and !",
     "J*A!. \"*T.\"! *Ji! *V! (*Y):! *S!#-*F!",
     "D*A!. \"*T.\"! In *Di!, edited by *E!, *S!#-*F!. *Y!",
     "B*A!. *Bi.! *Y!"),
    ("Engineering", "000 .!! and !, !, !, and !", "000 .!! and !, !, !, and !",
     "J*A!, \"*T,\"! *Ji!, vol. *V!, no. *N!, pp. *S!#-*F!, *Y!",
     "D*A!, \"*T,\"! in *Di!, *E, Eds.!, *Y!, pp. *S!#-*F!",
     "B*A!, *Bi.! *Y!"),
    ("Chemistry", "111 .!, !; !; !; !; !", "111 .!, !; !; !; !; !",
     "J*A! *Ji! *Yb!, *Vi!, *S!#-*F!",
     "D*A! In *Di!; *E, Ed.!; *Y!; pp *S!#-*F!",
     "B*A! *Bi!; *Y!"),
    ("Short DOI", "100 ! ! & !, !, !, & !", "100 ! ! & !, !, !, & !",
     "J*A! *Y! *J! *V! *S! doi:*O! *U!",
     "D*A! *Y! *D! *S! doi:*O!",
     "B*A! *Y! *B! doi:*O!"),
]


def write_lines(path, lines):
    with open(path, "wb") as f:
        for line in lines:
            f.write(line.encode("cp1252"))
            f.write(b"\r\n")


def write_control(path, entries):
    lines = ["%s=%s" % pair for pair in entries]
    lines.append("*** end of abbreviations")
    for k, style in enumerate(STYLES):
        if k > 0:
            lines.append("")
        lines.extend(style)
    lines.append("***")
    write_lines(path, lines)


def write_corpus(args):
    entries = table_entries(load_abbreviations(args.lists))
    names = sorted({n for n, _ in entries if usable_journal(n)})
    os.makedirs(args.out, exist_ok=True)
    write_control(os.path.join(args.out, "Quillmark.txt"), entries)
    gen = Generator(args.seed, names)
    csl = [] if args.csl else None
    with open(os.path.join(args.out, "refs.txt"), "wb") as f:
        chunk = []
        for index in range(args.refs):
            rec = gen.record(index)
            chunk.append(gen.line(rec).encode("cp1252"))
            if csl is not None and not rec["unsplit"]:
                csl.append(csl_item(rec))
            if len(chunk) == 10000:
                f.write(b"\r\n".join(chunk) + b"\r\n")
                chunk.clear()
        if chunk:
            f.write(b"\r\n".join(chunk) + b"\r\n")
    if csl is not None:
        with open(os.path.join(args.out, "refs.json"), "w", encoding="utf-8") as f:
            json.dump(csl, f, ensure_ascii=False, indent=0)
        with open(os.path.join(args.out, "nocite.md"), "w", encoding="utf-8") as f:
            f.write("---\nnocite: |\n  @*\n---\n")


# Inputs for the growth curve: one source file of one kind and size each.
def curve_line(kind, size):
    if kind == "long-line":  # one line of `size` bytes
        unit = "Oak A. (2001) Growth of cells and more words. "
        body = (unit * (size // len(unit) + 1))[:size]
        return body + "*JJournal of Cells 12:34-56"
    if kind == "unsplit":  # one line of `size` bytes without a container marker
        unit = "Oak A., (2001) Growth of cells ,, and more words. "
        return (unit * (size // len(unit) + 1))[:size]
    if kind == "names":  # `size` names in field A
        return ", ".join("Oak%d A.B." % (k % 1000) for k in range(size)) + \
            " (2001) Title. *JJournal of Cells 12:34-56"
    if kind == "commas":  # a name field of `size` commas
        return "," * size + " (2001) Title. *JJournal of Cells 12:34-56"
    if kind == "blanks":  # a name field of `size` blanks between two names
        return "Oak A." + " " * size + "Elm B. (2001) Title. *JJournal of Cells 12:34-56"
    sys.exit("generate.py: unknown curve kind " + kind)


def write_curve(args):
    os.makedirs(args.out, exist_ok=True)
    entries = table_entries(load_abbreviations(args.lists))[:10]
    if args.curve == "segments":
        # One style whose journal template holds `size` segments.
        template = "J" + "".join("*T! (*Y)!" if k % 2 else " *Ji!" for k in range(args.size))
        style = ("Long", "100 . !, ! and !, !, !, and !", "111 ! !, !, !, !, !",
                 template, "D*A!", "B*A!")
        lines = ["%s=%s" % pair for pair in entries] + ["***"] + list(style) + ["***"]
        write_lines(os.path.join(args.out, "Quillmark.txt"), lines)
        write_lines(os.path.join(args.out, "refs.txt"),
                    ["Oak A. (2001) Title. *JJournal of Cells 12:34-56"] * 1000)
        return
    write_control(os.path.join(args.out, "Quillmark.txt"), entries)
    write_lines(os.path.join(args.out, "refs.txt"), [curve_line(args.curve, args.size)])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--refs", type=int, default=1000, help="number of reference lines")
    parser.add_argument("--seed", type=int, default=1, help="random seed")
    parser.add_argument("--out", required=True, help="output folder")
    parser.add_argument("--csl", action="store_true", help="also write refs.json (CSL JSON)")
    parser.add_argument("--lists", default=DEFAULT_LISTS, help="folder of abbreviation CSVs")
    parser.add_argument("--curve", help="long-line, unsplit, names, commas, blanks or segments")
    parser.add_argument("--size", type=int, default=1000, help="size for --curve")
    args = parser.parse_args()
    if args.curve:
        write_curve(args)
    else:
        write_corpus(args)


if __name__ == "__main__":
    main()
