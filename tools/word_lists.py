#!/usr/bin/env python3
"""Writes data/word-lists/words.qwl, the dictionary words the marker knows,
from plain word lists (one word a line, UTF-8; see data/word-lists/SOURCES.md).

A word is kept as the marker compares it (marking/word_lists.cpp): in
Windows-1252, letters folded to small letters without accents, as the
journal names fold them (tools/journal_names.py). Entries holding anything
but letters (possessives «'s», abbreviations) and entries Windows-1252 cannot
hold are left out. Each word gets the facts of the lists that hold it:

    1  an English word written in small letters (a common word)
    2  an English word written with a capital only (a given name, a place,
       a family name, a people)
    4  a Spanish word

    python3 tools/word_lists.py --english /usr/share/dict/american-english \
        --spanish /usr/share/dict/spanish data/word-lists/words.qwl

The table (all numbers little-endian): "QWL1", the slot count S (a power of
two) and S 32-bit slots, by open addressing with linear probing, as the
journal names' table: a word's key is the 64-bit FNV-1a hash of its folded
letters, the two halves xor-ed, with the five low bits replaced by its facts
and 16 (taken). Its home slot is the key times 2654435769, modulo 2^32,
shifted right by 32 - log2(S).
"""

import argparse
from journal_names import FOLD, write_table

ENGLISH_SMALL = 1
ENGLISH_CAPITAL = 2
SPANISH = 4


def folded(entry):
    """The entry as the marker compares it, or None when it is no plain word."""
    try:
        raw = entry.encode('cp1252')
    except UnicodeEncodeError:
        return None
    if not raw or not all(bytes([c]).isalpha() or c >= 0x80 for c in raw):
        return None
    word = raw.translate(bytes(FOLD)).decode('ascii')
    if ' ' in word or not word.isalpha():
        return None
    return word


def read(path, small, capital, facts):
    with open(path, encoding='utf-8') as f:
        for line in f:
            entry = line.strip()
            word = folded(entry)
            if word is None:
                continue
            fact = small if entry[:1].islower() else capital
            facts[word] = facts.get(word, 0) | fact


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--english', required=True)
    ap.add_argument('--spanish', required=True)
    ap.add_argument('out')
    args = ap.parse_args()
    facts = {}
    read(args.english, ENGLISH_SMALL, ENGLISH_CAPITAL, facts)
    read(args.spanish, SPANISH, SPANISH, facts)
    write_table(facts, b'QWL1', args.out)
    print('%d words' % len(facts))


if __name__ == '__main__':
    main()
