#!/usr/bin/env python3
"""Build the journal abbreviation lines of a Quillmark control file.

Reads journal lists in CSV form ("Full title","Abbreviation"[,...], UTF-8)
and writes "name=abbreviation" lines in Windows-1252 with CR LF line ends,
ready to stand before the first "***" line of Quillmark.txt.

  build_abbreviations.py LISTS... [--wanted FILE] [--count N] [-o FILE]

LISTS are CSV files or folders of them. Without --wanted, the widely cited
journals are chosen as follows, until N entries (default 940) are filled:
  1. the major journals named in MAJOR_JOURNALS below, when a list has them;
  2. every title of the small subject lists (astronomy, ieee, meteorology,
     sociology; any list of at most 300 titles);
  3. titles that stand in three or more of the lists, then in two (a title
     that several subject lists carry is cited across fields);
  4. the rest, in file order.
With --wanted, FILE holds one journal name per line (UTF-8); exactly those
names are looked up, in that order, and the ones no list has are reported.

A title that several lists carry takes the abbreviation that most of them
give (the earlier list wins a tie). Left out: titles or abbreviations with
no Windows-1252 form, titles holding "=", and texts with characters that
the program would take as markup or never see in a journal field
("*", "#", "\\", "{", "}", "$", control characters, or characters that the
line filter drops), and titles that are their own abbreviation ("Nature"),
since such a line changes nothing. Title words such as "Of" and "And" in an otherwise
title-cased name are written in lower case ("Journal of ...") because the
look-up distinguishes case. The program takes tables of any length; the
default keeps the shipped file to the journals most often cited.
"""

import argparse
import collections
import csv
import os
import sys

MAJOR_JOURNALS = """
Nature
Science
Cell
Lancet
New England Journal of Medicine
JAMA
British Medical Journal
Proceedings of the National Academy of Sciences of the United States of America
Physical Review Letters
Physical Review A
Physical Review B
Physical Review C
Physical Review D
Physical Review E
Reviews of Modern Physics
Applied Physics Letters
Journal of Applied Physics
The Journal of Chemical Physics
Journal of Chemical Physics
Journal of the American Chemical Society
Angewandte Chemie International Edition
Chemical Reviews
Chemical Society Reviews
Accounts of Chemical Research
Analytical Chemistry
Inorganic Chemistry
Organic Letters
Journal of Organic Chemistry
Journal of Physical Chemistry
Journal of Physical Chemistry A
Journal of Physical Chemistry B
Journal of Physical Chemistry C
Journal of Physical Chemistry Letters
Langmuir
Macromolecules
Nano Letters
ACS Nano
Advanced Materials
Chemistry of Materials
Nature Materials
Nature Physics
Nature Chemistry
Nature Medicine
Nature Genetics
Nature Biotechnology
Nature Communications
Nature Methods
Nature Neuroscience
Nature Reviews Molecular Cell Biology
Nature Reviews Cancer
Nature Reviews Immunology
Nature Reviews Neuroscience
Nature Reviews Genetics
Nature Nanotechnology
Nature Photonics
Nature Geoscience
Scientific Reports
Science Advances
PLOS One
PLOS Biology
PLOS Medicine
PLOS Genetics
Nucleic Acids Research
Journal of Biological Chemistry
Molecular Cell
Developmental Cell
Cancer Cell
Immunity
Neuron
Blood
Circulation
Circulation Research
Gastroenterology
Gut
Hepatology
Cancer Research
Journal of Clinical Oncology
Journal of Clinical Investigation
Journal of Experimental Medicine
Journal of Immunology
Journal of Neuroscience
Annals of Internal Medicine
Annals of Neurology
American Journal of Psychiatry
Archives of General Psychiatry
Brain
Neurology
Lancet Neurology
Lancet Oncology
Lancet Infectious Diseases
Diabetes
Diabetes Care
Pediatrics
Radiology
American Journal of Epidemiology
American Journal of Public Health
International Journal of Epidemiology
Bioinformatics
Genome Research
Genome Biology
Genes & Development
EMBO Journal
Current Biology
Plant Cell
Plant Physiology
Ecology Letters
Molecular Biology and Evolution
Molecular Ecology
Trends in Ecology & Evolution
Psychological Review
Psychological Bulletin
Journal of Personality and Social Psychology
Journal of Experimental Psychology: General
Cognition
Child Development
Developmental Psychology
American Psychologist
Annual Review of Psychology
Behavioral and Brain Sciences
Neuroimage
American Sociological Review
American Journal of Sociology
Social Forces
American Economic Review
Review of Economic Studies
Journal of the American Statistical Association
The Annals of Statistics
Biometrika
Annals of Mathematics
Inventiones Mathematicae
Journal of the American Mathematical Society
Communications on Pure and Applied Mathematics
Communications in Mathematical Physics
SIAM Journal on Numerical Analysis
Journal of Computational Physics
Journal of Fluid Mechanics
Physics of Fluids
Physics of Plasmas
Nuclear Fusion
Optics Letters
Optics Express
The Astrophysical Journal
The Astrophysical Journal Letters
The Astronomical Journal
Astronomy and Astrophysics
Monthly Notices of the Royal Astronomical Society
Geophysical Research Letters
Journal of Geophysical Research
Earth and Planetary Science Letters
Geochimica et Cosmochimica Acta
Journal of Climate
Journal of the Atmospheric Sciences
Bulletin of the American Meteorological Society
Environmental Science & Technology
Water Research
Energy & Environmental Science
IEEE Transactions on Information Theory
IEEE Transactions on Signal Processing
IEEE Transactions on Pattern Analysis and Machine Intelligence
IEEE Transactions on Automatic Control
IEEE Transactions on Communications
IEEE Transactions on Power Systems
IEEE Transactions on Electron Devices
Proceedings of the IEEE
Communications of the ACM
Journal of the ACM
Machine Learning
International Journal of Heat and Mass Transfer
Combustion and Flame
Acta Materialia
Journal of the Mechanics and Physics of Solids
Biomaterials
Journal of Power Sources
Electrochimica Acta
Chemical Engineering Science
AIChE Journal
Cognitive Psychology
Journal of Abnormal Psychology
Journal of Consulting and Clinical Psychology
Journal of Educational Psychology
Journal of Applied Psychology
Psychological Medicine
Addiction
Journal of Health and Social Behavior
Demography
Academy of Management Journal
Isis
Annals of Science
Medical History
Bulletin of the History of Medicine
Journal of the History of Medicine and Allied Sciences
British Journal for the History of Science
Archive for History of Exact Sciences
Historia Mathematica
Studies in History and Philosophy of Science
Philosophy of Science
Journal of Medical Ethics
Hastings Center Report
American Journal of Bioethics
Journal of Archaeological Science
Journal of Human Evolution
American Journal of Physical Anthropology
Brain and Language
Computational Linguistics
Comparative Studies in Society and History
"""

DEFAULT_COUNT = 940
SMALL_LIST = 300
SMALL_WORDS = {"Of", "And", "The", "In", "For", "On", "To", "At", "With", "From", "By"}
# Characters that the reference line filter keeps besides 32 to 126.
KEPT_HIGH = {150, 151, 173}
FORBIDDEN = set("*#\\{}$=")
EDGE_CHARS = set(" &',-.:;") | {"\u2013", "\u2014", "\u00ad"}


# Abbreviations of the source lists that differ from the form journals use.
CORRECTIONS = {
    "Angewandte Chemie International Edition": "Angew. Chem. Int. Ed.",
}


def list_files(paths):
    files = []
    for path in paths:
        if os.path.isdir(path):
            files += sorted(os.path.join(path, f) for f in os.listdir(path) if f.endswith(".csv"))
        else:
            files.append(path)
    return files


def read_list(path):
    with open(path, encoding="utf-8", newline="") as f:
        for row in csv.reader(f):
            if len(row) >= 2 and row[0].strip() and row[1].strip():
                yield row[0].strip(), row[1].strip()


def lower_small_words(name):
    words = name.split(" ")
    if any(w.lower() == w and w.capitalize() in SMALL_WORDS for w in words[1:]):
        return name  # already written with lower-case small words
    return " ".join([words[0]] + [w.lower() if w in SMALL_WORDS else w for w in words[1:]])


def usable(text, is_name):
    try:
        encoded = text.encode("cp1252")
    except UnicodeEncodeError:
        return False
    if any(c in FORBIDDEN for c in text):
        return False
    if any(not (32 <= b <= 126 or b in KEPT_HIGH or b >= 191 and b not in (215, 247, 255))
           for b in encoded):
        return False
    # A name that starts or ends with a trimmed character never matches a
    # journal field; a single final period after a letter is kept there.
    if is_name:
        core = text[:-1] if text.endswith(".") and len(text) > 1 else text
        if core[0] in EDGE_CHARS or core[-1] in EDGE_CHARS:
            return False
    return True


def collect(files):
    """Returns {name: abbreviation}, the lists per name and the order of names."""
    votes = collections.defaultdict(collections.Counter)
    first_seen = {}
    lists_of = collections.defaultdict(set)
    small = set()
    order = 0
    for index, path in enumerate(files):
        rows = list(read_list(path))
        for full, abbreviation in rows:
            name = lower_small_words(full)
            if not usable(name, True) or not usable(abbreviation, False):
                continue
            votes[name][abbreviation] += 1
            first_seen.setdefault((name, abbreviation), (index, order))
            lists_of[name].add(index)
            if len(rows) <= SMALL_LIST:
                small.add(name)
            order += 1
    table = {}
    for name, counter in votes.items():
        if name in CORRECTIONS:
            counter = collections.Counter({CORRECTIONS[name]: 1})
            first_seen.setdefault((name, CORRECTIONS[name]), (len(files), order))
        best = max(counter, key=lambda a: (counter[a], [-x for x in first_seen[(name, a)]]))
        if best != name:  # a title that is its own abbreviation needs no line
            table[name] = best
    position = {name: min(first_seen[(name, a)] for a in votes[name]) for name in table}
    return table, lists_of, small, position


def choose(table, lists_of, small, position, wanted, count):
    if wanted is not None:
        chosen = []
        for name in wanted:
            if name in table:
                if name not in chosen:
                    chosen.append(name)
            else:
                print("not in the lists: " + name, file=sys.stderr)
        return chosen
    major = [n.strip() for n in MAJOR_JOURNALS.splitlines() if n.strip()]

    def rank(name):
        spread = len(lists_of[name])
        return (0 if name in major else 1,
                major.index(name) if name in major else 0,
                0 if name in small else 1,
                -spread if spread >= 2 else 0,
                position[name])

    return sorted(table, key=rank)[:count]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("lists", nargs="+", help="CSV files or folders of CSV files")
    parser.add_argument("--wanted", help="file of journal names to take, one a line")
    parser.add_argument("--count", type=int, default=DEFAULT_COUNT,
                        help="how many journals to take without --wanted (default %(default)s)")
    parser.add_argument("-o", "--output", help="output file (default: standard output)")
    args = parser.parse_args()

    wanted = None
    if args.wanted:
        with open(args.wanted, encoding="utf-8-sig") as f:
            wanted = [line.strip() for line in f if line.strip()]
    table, lists_of, small, position = collect(list_files(args.lists))
    chosen = choose(table, lists_of, small, position, wanted, args.count)
    chosen.sort(key=lambda n: (n.casefold(), n))
    data = "".join(name + "=" + table[name] + "\r\n" for name in chosen).encode("cp1252")
    if args.output:
        with open(args.output, "wb") as f:
            f.write(data)
    else:
        sys.stdout.buffer.write(data)
    print("%d abbreviation lines" % len(chosen), file=sys.stderr)


if __name__ == "__main__":
    main()
