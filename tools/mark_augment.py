#!/usr/bin/env python3
"""Makes altered copies of training references, the way real lists differ.

Reads prepared training files (TAG<TAB>TEXT... a line, see mark_data.py) and
writes, for a share of their references drawn by a fixed-seed generator, one
copy in which some fields are written another way:

  journal    a journal title swapped for its abbreviation («Journal of Physics»
             for «J. Phys.» or «J Phys») or the other way round, by public
             abbreviation lists (CSV rows "Full title","Abbreviation")
  names      a list of family names with initials written otherwise: Vancouver
             («Lander ES, Linton LM»), family names in capitals («GUERRAND,
             R.-H.»), or initials first («E. S. Lander, L. M. Linton»)
  case       a title in capitals or in small letters
  bare       the closing punctuation of some fields left out
  pasted     text as pasted from a PDF: no blank after a period inside a field
             («J.Phys.»), a blank inside a bracket or before the final stop
             («( 1996)», «1314 .»)

Each change is made inside one labelled field, so every token keeps the label
of the field it stands in. A copy that equals a line of any training or
development file is left out. The output is committed as data.

    python3 tools/mark_augment.py --lists LISTS/*.csv --out FILE [--sources FILE] TRAIN.tsv...
"""
import argparse, csv, os, random, re, sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mark_data import ROOT, joined_fields, raw_fields  # noqa: E402

TRAIL = re.compile(r'[\s.,;:]+$')
INITIALS = r"(?:[A-Z]\.(?:\s?-?[A-Z]\.)*)"
FAMILY = r"(?:(?:van|von|de|der|den|da|di|du|la|le)\s)*[A-Z][a-z\xdf-\xff'\-]+(?:\s[A-Z][a-z\xdf-\xff'\-]+)?"
GIVEN = r"(?:[A-Z][a-z\xdf-\xff]+(?:[ -][A-Z][a-z\xdf-\xff]+)?(?:\s[A-Z]\.)?)"
FAMILY_FIRST = re.compile(rf"({FAMILY}),\s({INITIALS})")
FULL_FIRST = re.compile(rf"({FAMILY}),\s({GIVEN})")
GIVEN_FIRST = re.compile(rf"({INITIALS})\s?((?:(?:van|von|de|der|den|da|di|du|la|le)\s)*[A-Z][a-z\xdf-\xff'\-]+)")
JOINERS = re.compile(r"^(?:\s*(?:,|;|&|and|,\s*&|,\s*and)\s*)$")


def key(s):
    return re.sub(r'\s+', ' ', s.replace('.', ' ')).strip().lower()


def journal_lists(paths):
    """{key of a form: its other form}, full title to abbreviation and back."""
    swap = {}
    for path in sorted(paths):
        with open(path, encoding='utf-8') as fh:
            for row in csv.reader(fh):
                if len(row) < 2 or not row[0].strip() or not row[1].strip() or '\\' in row[0]:
                    continue
                full, abbr = row[0].strip(), row[1].strip()
                try:
                    full.encode('cp1252'), abbr.encode('cp1252')
                except UnicodeEncodeError:
                    continue
                if key(full) == key(abbr):
                    continue
                swap.setdefault(key(full), abbr)
                swap.setdefault(key(abbr), full)
    return swap


def split_trail(text):
    m = TRAIL.search(text)
    return (text[:m.start()], text[m.start():]) if m else (text, '')


def swap_journal(text, swap, rng):
    core, trail = split_trail(text)
    other = swap.get(key(core))
    if not other or '<' in core:
        return None
    if '.' in other and rng.random() < 0.4:
        other = re.sub(r'\.(?=\s|$)', '', other)
    if other.endswith('.') and trail.startswith('.'):
        trail = trail[1:]
    return other + trail


def people(text):
    """The people of a name list as (family, initials or given names), or None where the list has
    another form."""
    for pattern, fam_first in ((FAMILY_FIRST, True), (FULL_FIRST, True), (GIVEN_FIRST, False)):
        found, pos, ok = [], 0, True
        for m in pattern.finditer(text):
            if not JOINERS.match(text[pos:m.start()]) and not (pos == 0 and m.start() == 0):
                ok = False
                break
            found.append((m.group(1), m.group(2)) if fam_first else (m.group(2), m.group(1)))
            pos = m.end()
        if ok and found and re.fullmatch(r'[\s.,;]*', text[pos:]):
            return found
    return None


def write_people(found, rng):
    form = rng.choice(['vancouver', 'vancouver', 'capitals', 'given-first'])
    letters = [re.findall(r'[A-Z]', i) for _, i in found]
    if not any('.' in i for _, i in found) and form == 'given-first' and rng.random() < 0.5:
        form = 'capitals'  # «GUERRAND, Roger-Henri»
    if form == 'vancouver':
        out = ', '.join(f + ' ' + ''.join(ls) for (f, _), ls in zip(found, letters))
        return out + ('.' if rng.random() < 0.5 else '')
    if form == 'capitals':
        items = [f.upper() + ', ' + i for f, i in found]
        joint = rng.choice([', ', '; '])
        last = rng.choice([' and ', ' & ', joint])
        return (joint.join(items[:-1]) + last + items[-1] if len(items) > 1 else items[0])
    items = [i + ' ' + f for f, i in found]
    last = rng.choice([' and ', ' & ', ', '])
    out = ', '.join(items[:-1]) + last + items[-1] if len(items) > 1 else items[0]
    return out + rng.choice(['', ',', '.'])


def change_case(text, rng):
    core, trail = split_trail(text)
    if '<' in core or not re.search('[a-z]', core):
        return None
    if rng.random() < 0.6:
        return core.upper() + trail
    low = core.lower()
    return low[:1].upper() + low[1:] + trail


def paste(text, tag, rng):
    out = text
    if tag in ('journal', 'container-title', 'author', 'editor') and rng.random() < 0.7:
        out = re.sub(r'(?<=[A-Za-z]\.) (?=[A-Z])', '', out)
    if tag == 'date':
        out = re.sub(r'^\((?=\d)', '( ', out)
    if tag in ('pages', 'volume', 'date', 'title') and rng.random() < 0.5:
        out = re.sub(r'(?<=[^\s.])([.,])$', r' \1', out)
    return out if out != text else None


WAYS = ('journal', 'names', 'case', 'bare', 'pasted')


def augment(runs, swap, rng, allowed=WAYS):
    """An altered copy of the runs [(tag, text)], or None where nothing could be changed."""
    ways = [w for w in WAYS if rng.random() < 0.45 and w in allowed]
    if not ways:
        ways = [rng.choice(list(allowed))]
    out = list(runs)
    changed = False
    for i, (tag, text) in enumerate(out):
        new = None
        if tag == 'journal' and 'journal' in ways:
            new = swap_journal(text, swap, rng)
        elif tag in ('author', 'editor') and 'names' in ways:
            found = people(text)
            if found:
                new = write_people(found, rng)
        elif tag == 'title' and 'case' in ways:
            new = change_case(text, rng)
        if new is not None and new.strip():
            text, changed = new, True
        if 'pasted' in ways:
            new = paste(text, tag, rng)
            if new:
                text, changed = new, True
        if 'bare' in ways and i + 1 < len(out) and rng.random() < 0.6 and \
                tag in ('author', 'title', 'journal', 'container-title', 'date'):
            core, trail = split_trail(text)
            if trail.strip() and core and not re.search(r'\b[A-Z]$', core):
                text, changed = core, True
        out[i] = (tag, text)
    return out if changed else None


def lines_of(path):
    """The lines of a training file or of labelled XML, as the marker reads them."""
    if path.endswith('.xml'):
        rows = [raw_fields(seq) if seq.get('raw') else joined_fields(seq) for seq in ET.parse(path).getroot()]
        return {b' '.join(x for _, x in r) for r in rows}
    with open(path, 'rb') as fh:
        return {b' '.join(row.split(b'\t')[1::2]) for row in fh.read().splitlines()}


def runs_of(path):
    """The references of a training file or of labelled XML as runs [(tag, text)]."""
    if path.endswith('.xml'):
        for seq in ET.parse(path).getroot():
            yield [(t, x.decode('cp1252')) for t, x in (raw_fields(seq) if seq.get('raw') else joined_fields(seq))]
        return
    with open(path, 'rb') as fh:
        for row in fh.read().decode('cp1252').splitlines():
            parts = row.split('\t')
            yield list(zip(parts[0::2], parts[1::2]))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--lists', nargs='+', required=True, help='journal abbreviation lists (CSV)')
    ap.add_argument('--share', type=float, default=0.5, help='share of the references copied')
    ap.add_argument('--seed', type=int, default=2026)
    # «bare» is left out by default: trained with it, the layouts of styles never trained on lost
    # two points of whole references
    ap.add_argument('--ways', default='journal,names,case,pasted',
                    help='the changes to make, comma-separated, of ' + ', '.join(WAYS))
    ap.add_argument('--out', required=True)
    ap.add_argument('--sources', help='also write, a line for each copy, the file and row (from 0) it was '
                    'made from (tools/doubt_fit.py keeps a fold\'s copies out of its fold model)')
    ap.add_argument('--xml', help='also write the copies as labelled XML, for the evaluation script '
                    '(a check of how the marker holds on such lists, made from a development part)')
    ap.add_argument('train', nargs='+')
    args = ap.parse_args()
    rng = random.Random(args.seed)
    swap = journal_lists(args.lists)
    known = set()
    for path in args.train:
        known |= lines_of(path)
    dev = os.path.join(ROOT, 'tests', 'marking', 'data')
    for name in sorted(os.listdir(dev)):
        if name.endswith('.xml'):
            known |= lines_of(os.path.join(dev, name))
    rows, sources = [], []
    for path in args.train:
        for n, runs in enumerate(runs_of(path)):
            if rng.random() < args.share:
                new = augment(runs, swap, rng, args.ways.split(','))
                line = new and ' '.join(x for _, x in new).encode('cp1252')
                if line and line not in known:
                    known.add(line)
                    rows.append('\t'.join(t + '\t' + x for t, x in new).encode('cp1252'))
                    sources.append(f'{os.path.basename(path)}\t{n}\n')
    with open(args.out, 'wb') as fh:
        fh.write(b''.join(r + b'\n' for r in rows))
    if args.sources:
        with open(args.sources, 'w') as fh:
            fh.write(''.join(sources))
    if args.xml:
        root = ET.Element('dataset')
        for r in rows:
            if b'?' in r:  # a character Windows-1252 lacks (or a question mark: the check skips both)
                continue
            seq = ET.SubElement(root, 'sequence')
            parts = r.decode('cp1252').split('\t')
            for tag, text in zip(parts[0::2], parts[1::2]):
                ET.SubElement(seq, tag).text = text
        ET.ElementTree(root).write(args.xml, encoding='UTF-8', xml_declaration=True)
    print(f'{len(rows)} altered references')


if __name__ == '__main__':
    main()
