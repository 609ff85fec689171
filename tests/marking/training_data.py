#!/usr/bin/env python3
"""Checks that tools/mark_data.py, run on data/labelled-references, writes the
training and development files the repository holds, byte for byte.

    training_data.py --root REPOSITORY
"""
import argparse, filecmp, os, subprocess, sys, tempfile


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--root', required=True)
    args = ap.parse_args()
    kept = {'train': os.path.join(args.root, 'data', 'marker-training'),
            'dev': os.path.join(args.root, 'tests', 'marking', 'data')}
    with tempfile.TemporaryDirectory(prefix='qm_markdata_') as tmp:
        out = {k: os.path.join(tmp, k) for k in kept}
        subprocess.run([sys.executable, os.path.join(args.root, 'tools', 'mark_data.py'),
                        '--data', os.path.join(args.root, 'data', 'labelled-references'),
                        '--train-out', out['train'], '--dev-out', out['dev']], check=True)
        differ = [os.path.join(kept[k], name) for k in out for name in sorted(os.listdir(out[k]))
                  if not os.path.exists(os.path.join(kept[k], name)) or
                  not filecmp.cmp(os.path.join(out[k], name), os.path.join(kept[k], name), shallow=False)]
    for path in differ:
        print('not what tools/mark_data.py writes:', path)
    return 1 if differ else 0


if __name__ == '__main__':
    sys.exit(main())
