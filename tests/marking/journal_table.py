#!/usr/bin/env python3
"""Checks that data/journal-names/journal-names.qjn is the table that
tools/journal_names.py makes of journal-names.txt, and that every name of the
list is written in the form the marker compares in (folding it again changes
nothing), so that no name is out of reach.

    journal_table.py --root REPOSITORY
"""
import argparse, filecmp, os, subprocess, sys, tempfile


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--root', required=True)
    args = ap.parse_args()
    sys.path.insert(0, os.path.join(args.root, 'tools'))
    import journal_names
    folder = os.path.join(args.root, 'data', 'journal-names')
    names = os.path.join(folder, 'journal-names.txt')
    failed = []
    with open(names, encoding='ascii') as f:
        for line in f:
            forms, words = line.rstrip('\n').split('\t')
            if not forms or set(forms) - set('AFW') or ' '.join(journal_names.words(words)) != words:
                failed.append(f'not in the compared form: {line.rstrip()}')
    with tempfile.TemporaryDirectory(prefix='qm_journals_') as tmp:
        table = os.path.join(tmp, 'journal-names.qjn')
        subprocess.run([sys.executable, os.path.join(args.root, 'tools', 'journal_names.py'),
                        '--table', names, table], check=True)
        if not filecmp.cmp(table, os.path.join(folder, 'journal-names.qjn'), shallow=False):
            failed.append('journal-names.qjn is not what tools/journal_names.py --table writes')
    for item in failed[:20]:
        print(item)
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
