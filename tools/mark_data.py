#!/usr/bin/env python3
"""Prepares the labelled references for training and measuring the marker.

Reads the labelled-references XML files of data/labelled-references, turns each
reference into the line a user would have and splits the references once and
for all by a hash of that line: a reference whose SHA-256 of its line bytes
(Windows-1252), read as a number, leaves a remainder below 15 when divided by
100 is a development reference; every other one is a training reference. The
split depends on neither the order of the files nor the file a reference comes
from; a line that appeared before (in any file) is dropped.

The line: the `raw` attribute where a reference has one (the reference as
printed), otherwise the field texts joined by single blanks. With a `raw`
line, the fields are found in it in order, and each token (blank to blank)
takes the label of the first field it holds a character of; a token of none
(«In», «pp.», «(Eds.)», a dash) joins a neighbour as the joined-text files
have it (see gap_tag).

In grobid-citations.xml a volume was converted to a `note` and the issue to
`volume` («Helios 10.1» gives note 10, volume 1): a note of digits alone
there is read as the volume, in training and in the development file.

Writes, into OUT (default: the repository's own places):
  train-core-good.tsv, train-ugly.tsv, train-grobid.tsv
      the training references, one a line: TAG<TAB>TEXT<TAB>TAG<TAB>TEXT...
      (Windows-1252; a character without a Windows-1252 form becomes "?")
  dev-core-good.xml, dev-ugly.xml, dev-grobid.xml
      the development references as labelled XML, for the evaluation script

    python3 tools/mark_data.py [--data data/labelled-references]
                               [--train-out data/marker-training] [--dev-out tests/marking/data]
"""
import argparse, hashlib, os, re, unicodedata
import xml.etree.ElementTree as ET

DEV_SHARE = 15  # per cent
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# (part name, source files)
PARTS = (('core-good', ('core.xml', 'good.xml')),
         ('ugly', ('anystyle-ugly-bad-half.xml',)),
         ('grobid', ('grobid-citations.xml',)))


def clean(s):
    s = s.replace('\ufb01', 'fi').replace('\ufb02', 'fl').replace('\u2011', '-').replace('\u00a0', ' ')
    return unicodedata.normalize('NFC', s)


def to_cp1252(s):
    return clean(s).encode('cp1252', errors='replace')


def fix_grobid_volume(seq):
    """The first note of digits alone is the volume (see above)."""
    for el in seq:
        if el.tag == 'note' and re.fullmatch(r'\d+', (el.text or '').strip()):
            el.tag = 'volume'
            return


def joined_fields(seq):
    """The fields of a reference without a raw line: (tag, bytes), joined by blanks."""
    fields = [(el.tag, (el.text or '').strip()) for el in seq]
    return [(t, to_cp1252(x).replace(b'\t', b' ')) for t, x in fields if x]


EDITOR_CUES = {'ed', 'eds', 'edd', 'editor', 'editors', 'hrsg', 'hg', 'dir', 'coord'}


def gap_tag(word, before, after):
    """The field a token between the labelled fields joins, as the joined-text files label them:
    punctuation and an editor word the field before, a cue word («In», «pp.», «Vol.») the one after."""
    bare = re.sub(r'[^\w]+', '', word.lower())
    if not bare or (bare in EDITOR_CUES and before in ('author', 'editor')):
        return before or after or 'other'
    return after or before or 'other'


def raw_fields(seq):
    """The raw line cut into runs of tokens of one label: (tag, bytes)."""
    raw = clean(seq.get('raw'))
    owner = [None] * len(raw)  # the field each character belongs to
    pos = 0
    for el in seq:
        text = clean((el.text or '').strip())
        if not text:
            continue
        at = raw.find(text, pos)
        if at < 0:
            at = raw.find(text)
        if at < 0:
            continue
        for i in range(at, at + len(text)):
            if owner[i] is None:
                owner[i] = el.tag
        pos = at + len(text)
    words = [(m.group(0), next((owner[i] for i in range(m.start(), m.end()) if owner[i] is not None), None))
             for m in re.finditer(r'[^\x00-\x20]+', raw)]
    tags = [t for _, t in words]
    for i, (word, tag) in enumerate(words):
        if tag is None:
            tags[i] = gap_tag(word, tags[i - 1] if i else None, next((t for _, t in words[i + 1:] if t), None))
    runs = []
    for (word, _), tag in zip(words, tags):
        word = word.encode('cp1252', errors='replace')
        if runs and runs[-1][0] == tag:
            runs[-1] = (tag, runs[-1][1] + b' ' + word)
        else:
            runs.append((tag, word))
    return runs


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--data', default=os.path.join(ROOT, 'data', 'labelled-references'))
    ap.add_argument('--train-out', default=os.path.join(ROOT, 'data', 'marker-training'))
    ap.add_argument('--dev-out', default=os.path.join(ROOT, 'tests', 'marking', 'data'))
    args = ap.parse_args()
    os.makedirs(args.train_out, exist_ok=True)
    os.makedirs(args.dev_out, exist_ok=True)
    seen = set()
    for part, files in PARTS:
        train = []
        dev_xml = ET.Element('dataset')
        for name in files:
            for seq in ET.parse(os.path.join(args.data, name)).getroot():
                if name == 'grobid-citations.xml':
                    fix_grobid_volume(seq)
                fields = raw_fields(seq) if seq.get('raw') else joined_fields(seq)
                if not fields:
                    continue
                texts = [(el.text or '').strip() for el in seq]
                line = to_cp1252(seq.get('raw') or ' '.join(x for x in texts if x))
                if line in seen:
                    continue
                seen.add(line)
                if int.from_bytes(hashlib.sha256(line).digest(), 'big') % 100 < DEV_SHARE:
                    dev_xml.append(seq)
                else:
                    train.append(b'\t'.join(t.encode() + b'\t' + x for t, x in fields))
        with open(os.path.join(args.train_out, f'train-{part}.tsv'), 'wb') as fh:
            fh.write(b''.join(r + b'\n' for r in train))
        ET.ElementTree(dev_xml).write(os.path.join(args.dev_out, f'dev-{part}.xml'), encoding='UTF-8',
                                      xml_declaration=True)
        print(f'{part}: {len(train)} training and {len(dev_xml)} development references')


if __name__ == '__main__':
    main()
