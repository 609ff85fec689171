#!/usr/bin/env python3
"""Keeps a floor under the marker's accuracy on the development references.

Runs the project's field evaluation (mark-eval.py, beside the repository in
shared/tools) on tests/marking/data/dev.xml with the built program and fails
when a field falls below its floor. Exits 77 (skipped) when the evaluation
script is not there.

    accuracy_floor.py --eval EVAL.py --bin PROGRAM --data DEV.xml --control Quillmark.txt
"""
import argparse, os, re, subprocess, sys, tempfile

# Per cent of the development references, by the end-to-end checks (--doubt:
# a book's title has no title beside it, «2011;144(5):» has the volume 144);
# set a little below the figures in docs/marking.md so that retraining noise
# passes and a real loss does not. The container's floor allows for the «In»
# the labels hold and the marked copy leaves out of the book of a chapter
# with editors.
FLOORS = {
    'authors': 94.0, 'year': 98.0, 'title': 88.5, 'kind': 93.5, 'container': 85.5,
    'volume': 96.5, 'pages': 96.5, 'editor': 87.0, 'publisher': 88.5, 'location': 90.0,
}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--eval', required=True)
    ap.add_argument('--bin', required=True)
    ap.add_argument('--data', required=True)
    ap.add_argument('--control', required=True)
    args = ap.parse_args()
    if not os.path.exists(args.eval):
        print(f'skipped: no evaluation script at {args.eval}')
        return 77
    with tempfile.TemporaryDirectory(prefix='qm_floor_') as keep:
        p = subprocess.run([sys.executable, args.eval, '--doubt', '--keep', keep, '--bin', args.bin,
                            '--data', args.data, '--control', args.control],
                           stdout=subprocess.PIPE, text=True, timeout=300)
    print(p.stdout)
    last = p.stdout.strip().splitlines()[-1] if p.stdout.strip() else ''
    if p.returncode != 0 or not last.startswith('mark:'):
        print('the evaluation failed')
        return 1
    figures = {k: float(v) for k, v in re.findall(r'(\w+)=([\d.]+)%', last)}
    low = [f'{k} {figures.get(k, 0):.1f}% < {floor:.1f}%' for k, floor in FLOORS.items()
           if figures.get(k, 0) < floor]
    for item in low:
        print('below the floor:', item)
    return 1 if low else 0


if __name__ == '__main__':
    sys.exit(main())
