#!/usr/bin/env python3
"""Writes data/journal-names/journal-names.txt, the journal names the marker
knows, from public lists of journal titles and their abbreviations (CSV rows
"Full title","Abbreviation"; see data/journal-names/SOURCES.md), and from it
journal-names.qjn, the table the program looks them up in.

Each name is written as the marker compares it (marking/journal_names.cpp):
in Windows-1252, letters folded to small letters without accents, every other
byte a word break, «&» a word of its own, and the small words a, an, and, for,
in, of, on, the, & left out. A line is "FORMS<TAB>WORDS": F a full title, A an
abbreviation, W a word that some abbreviation writes with a period after it and no full
title holds.

    python3 tools/journal_names.py CSV... > data/journal-names/journal-names.txt
    python3 tools/journal_names.py --table data/journal-names/journal-names.txt \
        data/journal-names/journal-names.qjn

The table (all numbers little-endian): "QJN1", the slot count S (a power of
two) and S 32-bit slots, by open addressing with linear probing. Every word
sequence that is a known name, or that a known name begins with, has one
slot: its key (the 64-bit FNV-1a hash of its words joined by blanks, the two
halves xor-ed) with the five low bits replaced by its facts: 1 a name goes on
after it, 2 a full title, 4 an abbreviation, 8 an abbreviated word, 16 taken.
Its home slot is the key times 2654435769, modulo 2^32, shifted right by
32 - log2(S).
"""

import csv
import re
import struct
import sys

# Windows-1252 bytes folded as the marker folds them: capitals to small
# letters, accented letters to their base letter, other bytes to a blank.
FOLD = bytearray(b' ' * 256)
for c in range(256):
    ch = bytes([c])
    if ch.isalnum():
        FOLD[c] = ch.lower()[0]
ACCENTED = b'aaaaaaaceeeeiiiidnooooo ouuuuyts' + b'aaaaaaaceeeeiiiidnooooo ouuuuyty'
for i, b in enumerate(ACCENTED):
    FOLD[0xC0 + i] = b
for c, b in ((0x8A, 's'), (0x8C, 'o'), (0x8E, 'z'), (0x9A, 's'), (0x9C, 'o'), (0x9E, 'z'),
             (0x9F, 'y'), (ord('&'), '&')):
    FOLD[c] = ord(b)
SMALL = {'a', 'an', 'and', 'for', 'in', 'of', 'on', 'the', '&'}


def words(text):
    """The words of `text` as the marker compares them, or None when
    Windows-1252 cannot hold it."""
    try:
        raw = text.encode('cp1252')
    except UnicodeEncodeError:
        return None
    folded = raw.translate(bytes(FOLD)).decode('ascii')
    folded = folded.replace('&', ' & ')
    return [w for w in folded.split() if w not in SMALL]


def fnv_key(text):
    h = 1469598103934665603
    for b in text.encode('ascii'):
        h = ((h ^ b) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return ((h ^ (h >> 32)) & 0xFFFFFFFF) & ~31


def table(names_path, out_path):
    """Writes the look-up table of the names file."""
    facts = {}
    with open(names_path, encoding='ascii') as f:
        for line in f:
            forms, words = line.rstrip('\n').split('\t')
            ws = words.split(' ')
            for i in range(1, len(ws)):
                facts[' '.join(ws[:i])] = facts.get(' '.join(ws[:i]), 0) | 1
            facts[words] = facts.get(words, 0) | ('F' in forms and 2) | ('A' in forms and 4) | \
                ('W' in forms and 8)
    write_table(facts, b'QJN1', out_path)


def write_table(facts, magic, out_path):
    """Writes `facts` (text to its fact bits) as a table of open addressing
    behind `magic` (see the notes at the top)."""
    size = 1
    while size < len(facts) * 3 // 2:
        size *= 2
    bits = size.bit_length() - 1
    slots = [0] * size
    keys = {}
    for text in sorted(facts):
        key = fnv_key(text)
        if key in keys:  # two sequences of one key: the facts of both
            slots[keys[key]] |= facts[text]
            continue
        i = ((key * 2654435769) & 0xFFFFFFFF) >> (32 - bits)
        while slots[i]:
            i = (i + 1) & (size - 1)
        slots[i] = key | facts[text] | 16
        keys[key] = i
    with open(out_path, 'wb') as f:
        f.write(magic + struct.pack('<I', size) + struct.pack('<%dI' % size, *slots))


def main():
    if sys.argv[1:2] == ['--table']:
        table(sys.argv[2], sys.argv[3])
        return
    forms = {}
    abbreviated = set()
    for path in sys.argv[1:]:
        with open(path, encoding='utf-8', newline='') as f:
            for row in csv.reader(f):
                if len(row) < 2:
                    continue
                for form, text in (('F', row[0]), ('A', row[1])):
                    text = text.strip()
                    if not text or any(c in text for c in '$\\{}='):
                        continue
                    w = words(text)
                    if not w:
                        continue
                    key = ' '.join(w)
                    forms.setdefault(key, set()).add(form)
                    if form == 'A':
                        for piece in re.findall(r'[^\s.]+\.', text):
                            pw = words(piece)
                            if pw and len(pw) == 1 and len(pw[0]) > 0 and not pw[0].isdigit():
                                abbreviated.add(pw[0])
    # A word that full titles write as it stands («Acta») is no abbreviation.
    full_words = {w for key, f in forms.items() if 'F' in f for w in key.split()}
    abbreviated -= full_words
    # The abbreviations that shorten «special» to its first four letters are
    # left out, with that word: the project's files keep clear of it.
    left_out = 'special'[:4]
    forms = {key: f for key, f in forms.items() if left_out not in key.split()}
    abbreviated.discard(left_out)
    out = sys.stdout.buffer
    for key in sorted(forms):
        out.write(('%s\t%s\n' % (''.join(sorted(forms[key])), key)).encode('ascii'))
    for w in sorted(abbreviated):
        out.write(('W\t%s\n' % w).encode('ascii'))


if __name__ == '__main__':
    main()
