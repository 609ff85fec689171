#!/usr/bin/env python3
"""Keeps a floor under the marker's accuracy on the development references.

Runs the field evaluation (tools/mark-eval.py) with the built program on each
development part in DATA-DIR and fails when a field falls below its floor, or
when the evaluation script or a development part is missing.

    accuracy_floor.py --eval EVAL.py --bin PROGRAM --data-dir DIR --control Quillmark.txt
"""
import argparse, os, re, subprocess, sys, tempfile

# Per cent of the development references of each part, by the end-to-end
# checks (--doubt: a book's title has no title beside it, «2011;144(5):» has
# the volume 144); set a little below the figures in docs/marking.md so that
# retraining noise passes and a real loss does not. The smaller parts move
# more with one reference. The container's floor allows for the «In» that the
# labels hold and the marked copy leaves out of the book of a chapter with
# editors.
FLOORS = {
    'dev-core-good.xml': {
        'authors': 95.5, 'year': 98.0, 'title': 89.0, 'kind': 93.5, 'container': 86.0,
        'volume': 97.5, 'pages': 97.0, 'editor': 89.0, 'publisher': 90.0, 'location': 91.0,
        'whole': 78.0,
    },
    # Pages moves between 86 and 92 % from one retraining to another (100 references), editors
    # between 48 and 54 (56).
    'dev-ugly.xml': {
        'authors': 86.5, 'year': 94.5, 'title': 46.5, 'kind': 68.5, 'container': 47.0,
        'volume': 86.0, 'pages': 85.0, 'editor': 46.0, 'publisher': 49.5, 'location': 67.0,
        'whole': 25.0,
    },
    'dev-grobid.xml': {
        'authors': 97.5, 'year': 97.0, 'title': 89.5, 'kind': 95.5, 'container': 82.0,
        'volume': 96.0, 'pages': 95.5, 'editor': 72.0, 'publisher': 63.0, 'location': 76.0,
        'whole': 73.5,
    },
    # Layouts of 37 styles that training never saw, records of development values. Their
    # pages' labels hold the year some styles print before them («1973, p. 915-940»), which
    # the marked copy leaves out of the pages; the evaluation counts those wrong. One style's
    # «2022. v. 221, p. 1446–1448.» loses its volume to the pages now and then.
    'dev-synthetic.xml': {
        'authors': 97.5, 'year': 98.5, 'title': 90.0, 'kind': 93.0, 'container': 84.5,
        'volume': 96.5, 'pages': 91.0, 'editor': 90.0, 'publisher': 79.0, 'location': 80.0,
        'whole': 71.5,
    },
    # References of other fields and languages typed by hand in some forty layouts; about three points
    # under the figures, since the model may change (editors: 36 references, one is 2.8 points).
    'dev-trial.xml': {
        'authors': 93.5, 'year': 95.5, 'title': 87.5, 'kind': 94.5, 'container': 88.5,
        'volume': 97.0, 'pages': 93.5, 'editor': 72.0, 'publisher': 90.0, 'location': 88.0,
        'whole': 78.5,
    },
    # The same references as the parts above, some fields written as other lists write them
    # (tools/mark_augment.py: journal abbreviations, name orders, capitals, punctuation).
    'altered-core-good.xml': {
        'authors': 94.5, 'year': 97.5, 'title': 81.0, 'kind': 92.5, 'container': 80.5,
        'volume': 96.0, 'pages': 98.0, 'editor': 90.0, 'publisher': 85.5, 'location': 89.0,
        'whole': 71.5,
    },
    # Names here move between 83 and 85 % from one retraining to another (about 190 references).
    'altered-ugly.xml': {
        'authors': 82.0, 'year': 95.0, 'title': 44.0, 'kind': 72.5, 'container': 46.5,
        'volume': 90.0, 'pages': 85.0, 'editor': 37.0, 'publisher': 43.0, 'location': 62.0,
        'whole': 21.0,
    },
    'altered-grobid.xml': {
        'authors': 94.5, 'year': 97.5, 'title': 85.0, 'kind': 94.5, 'container': 87.0,
        'volume': 96.5, 'pages': 95.0, 'publisher': 66.0, 'location': 74.0,
        'whole': 76.5,
    },
}


def measure(args, data):
    """The figures of the last line of the evaluation, or None when it failed."""
    with tempfile.TemporaryDirectory(prefix='qm_floor_') as keep:
        p = subprocess.run([sys.executable, args.eval, '--doubt', '--keep', keep, '--bin', args.bin,
                            '--data', data, '--control', args.control],
                           stdout=subprocess.PIPE, text=True, timeout=300)
    print(p.stdout)
    last = p.stdout.strip().splitlines()[-1] if p.stdout.strip() else ''
    if p.returncode != 0 or not last.startswith('mark:'):
        return None
    return {k: float(v) for k, v in re.findall(r'(\w+)=([\d.]+)%', last)}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--eval', required=True)
    ap.add_argument('--bin', required=True)
    ap.add_argument('--data-dir', required=True)
    ap.add_argument('--control', required=True)
    args = ap.parse_args()
    failed = []
    for path in [args.eval, args.bin, args.control] + [os.path.join(args.data_dir, n) for n in FLOORS]:
        if not os.path.exists(path):
            failed.append(f'missing: {path}')
    for name, floors in FLOORS.items():
        if failed:
            break
        print(f'== {name}')
        figures = measure(args, os.path.join(args.data_dir, name))
        if figures is None:
            failed.append(f'{name}: the evaluation failed')
            continue
        failed += [f'{name}: {k} {figures.get(k, 0):.1f}% < {floor:.1f}%' for k, floor in floors.items()
                   if figures.get(k, 0) < floor]
    for item in failed:
        print('FAILED', item)
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
