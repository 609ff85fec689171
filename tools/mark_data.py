#!/usr/bin/env python3
"""Prepares the labelled references for training and measuring the marker.

Reads the labelled-references XML files, turns each reference into the line a
user would have (field texts joined by single blanks, in Windows-1252), drops
repeated lines, and splits the rest once and for all by a hash of the line:
a reference whose SHA-256 of its line bytes, read as a number, leaves a
remainder below 15 when divided by 100 is a development reference; every
other one is a training reference. So the split does not depend on the order
of the files and a reference that appears in both files lands on one side.

Writes, into OUT:
  train.tsv, dev.tsv  one reference per line: TAG<TAB>TEXT<TAB>TAG<TAB>TEXT...
                      (Windows-1252 bytes; a character without a Windows-1252
                      form becomes "?")
  dev.xml             the development references as labelled XML, for the
                      evaluation script

    python3 tools/mark_data.py --data ../shared/data/labelled-references --out build/markdata
"""
import argparse, hashlib, os, unicodedata
import xml.etree.ElementTree as ET

DEV_SHARE = 15  # per cent


def to_cp1252(s):
    s = s.replace('\ufb01', 'fi').replace('\ufb02', 'fl').replace('\u2011', '-').replace('\u00a0', ' ')
    s = unicodedata.normalize('NFC', s)
    return s.encode('cp1252', errors='replace')


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--data', required=True)
    ap.add_argument('--out', required=True)
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    seen = set()
    train, dev = [], []
    dev_xml = ET.Element('dataset')
    for name in ('core.xml', 'good.xml'):
        for seq in ET.parse(os.path.join(args.data, name)).getroot():
            fields = [(el.tag, (el.text or '').strip()) for el in seq]
            fields = [(t, x) for t, x in fields if x]
            line = to_cp1252(' '.join(x for _, x in fields))
            if not fields or line in seen:
                continue
            seen.add(line)
            row = b'\t'.join(t.encode() + b'\t' + to_cp1252(x).replace(b'\t', b' ') for t, x in fields)
            if int.from_bytes(hashlib.sha256(line).digest(), 'big') % 100 < DEV_SHARE:
                dev.append(row)
                dev_xml.append(seq)
            else:
                train.append(row)
    for fname, rows in (('train.tsv', train), ('dev.tsv', dev)):
        with open(os.path.join(args.out, fname), 'wb') as fh:
            fh.write(b''.join(r + b'\n' for r in rows))
    ET.ElementTree(dev_xml).write(os.path.join(args.out, 'dev.xml'), encoding='UTF-8', xml_declaration=True)
    print(f'{len(train)} training and {len(dev)} development references')


if __name__ == '__main__':
    main()
