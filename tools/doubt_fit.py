#!/usr/bin/env python3
"""Out-of-fold doubt data: what the marker's doubt decision weighs, and whether the reference came out wrong.

The marker's model has seen its training references, so its margins there are larger than on new ones.
For data to fit the doubt decision on, the training references (never the development ones) are split in
two folds by a hash of their line; a model is trained on one fold and the synthetic references
(tools/mark_train, the build's settings)
and built into a program (build/doubt-fold-N, -DQUILLMARK_MODEL), which marks the other fold. Each
reference is judged with the evaluation tool's own checks (tools/mark-eval.py --doubt: nameform, clean,
whole...), and its signals are printed by tools/mark_signals.

    python3 tools/doubt_fit.py --out /tmp/doubt      -> /tmp/doubt/signals.tsv (part, wrong, review, signals)

Then `--fit /tmp/doubt/signals.tsv` picks the limits of NeedsALook (marking/marker_detail.h) and prints the
recall and precision of the look list per part for them.
"""
import argparse, hashlib, importlib.util, os, re, subprocess, sys
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, 'tools'))
import mark_data  # noqa: E402

spec = importlib.util.spec_from_file_location('mark_eval', os.path.join(ROOT, 'tools', 'mark-eval.py'))
mark_eval = importlib.util.module_from_spec(spec)
spec.loader.exec_module(mark_eval)
mark_eval.STRICT = True


def training_parts(data):
    """(part, fold, seq, tsv row) of every training reference, as tools/mark_data.py splits them."""
    seen, out = set(), []
    for part, files in mark_data.PARTS:
        for name in files:
            for seq in ET.parse(os.path.join(data, name)).getroot():
                if name == 'grobid-citations.xml':
                    mark_data.fix_grobid_volume(seq)
                fields = mark_data.raw_fields(seq) if seq.get('raw') else mark_data.joined_fields(seq)
                if not fields:
                    continue
                texts = [(el.text or '').strip() for el in seq]
                line = mark_data.to_cp1252(seq.get('raw') or ' '.join(x for x in texts if x))
                if line in seen:
                    continue
                seen.add(line)
                h = int.from_bytes(hashlib.sha256(line).digest(), 'big')
                if h % 100 < mark_data.DEV_SHARE:
                    continue
                row = b'\t'.join(t.encode() + b'\t' + x for t, x in fields)
                out.append((part, (h // 100) % 2, seq, row))
    return out


def sh(cmd, **kw):
    print('+', ' '.join(cmd), file=sys.stderr)
    subprocess.run(cmd, check=True, **kw)


def collect(args):
    os.makedirs(args.out, exist_ok=True)
    refs = training_parts(args.data)
    rows = []
    env = dict(os.environ, CMAKE_BUILD_PARALLEL_LEVEL=os.environ.get('CMAKE_BUILD_PARALLEL_LEVEL', '6'))
    for fold in (0, 1):
        d = os.path.join(args.out, f'fold{fold}')
        os.makedirs(d, exist_ok=True)
        paths = []
        for part, _ in mark_data.PARTS:
            p = os.path.join(d, f'train-{part}.tsv')
            with open(p, 'wb') as fh:
                fh.write(b''.join(r + b'\n' for pt, f, _, r in refs if pt == part and f != fold))
            paths.append(p)
        model = os.path.join(d, 'model.qmm')
        b = os.path.join(ROOT, 'build', f'doubt-fold-{fold}')
        if not (args.reuse and os.path.exists(model)):
            # as the build trains it: core-good twice, the synthetic references whole, --prune 300
            synthetic = os.path.join(ROOT, 'data', 'marker-training', 'train-synthetic.tsv')
            sh([args.trainer, '--model', model, '--prune', '300', paths[0], paths[0], paths[1], paths[2],
                synthetic], stdout=subprocess.DEVNULL)
            sh(['cmake', '-S', ROOT, '-B', b, '-G', 'Ninja', '-DCMAKE_BUILD_TYPE=Release',
                '-DQUILLMARK_BUILD_TESTS=OFF', '-DQUILLMARK_MODEL=' + model], stdout=subprocess.DEVNULL,
               env=env)
        sh(['cmake', '--build', b, '--target', 'quillmark', 'mark_signals'], stdout=subprocess.DEVNULL, env=env)
        for part, _ in mark_data.PARTS:
            items = []
            for pt, f, seq, _ in refs:
                if pt != part or f != fold:
                    continue
                line, labels, kind = mark_eval.build(seq)
                lb = mark_eval.to_cp1252(line)
                if kind is None or lb is None or len(lb) < 3:
                    continue
                items.append((lb, labels, kind))
            keep = os.path.join(d, part)
            recs = mark_eval.run(os.path.join(b, 'quillmark'), os.path.join(ROOT, 'examples', 'Quillmark.txt'),
                                 [x for x, _, _ in items], True, keep)
            p = subprocess.run([os.path.join(b, 'quillmark'), '--review', '--mark',
                                os.path.join(keep, 'refs.txt')], cwd=keep, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            page = open(os.path.join(keep, 'refs_review.html'), encoding='utf-8').read()
            # the review's reasons other than the marker's doubt (no year, no names, numbers in the title)
            looks = {}
            for n, why in re.findall(r'<li data-look="(\d+)"[^>]*>(.*?)</li>', page, re.S):
                looks[int(n) - 1] = why
            sig = subprocess.run([os.path.join(b, 'mark_signals'), os.path.join(keep, 'refs.txt')],
                                 stdout=subprocess.PIPE, check=True).stdout.decode().splitlines()
            header = sig[0]
            for i, ((lb, labels, kind), rec, s) in enumerate(zip(items, recs, sig[1:])):
                res = mark_eval.check(rec, labels, kind)
                wrong = int(not all(res.values()))
                bad = ','.join(k for k, ok in res.items() if not ok) or '-'
                rows.append(f'{part}\t{wrong}\t{bad}\t{looks.get(i, "-")!r}\t{s}')
    with open(os.path.join(args.out, 'signals.tsv'), 'w') as fh:
        fh.write('part\twrong\tfailed\treview\t' + header + '\n' + '\n'.join(rows) + '\n')


def read_signals(path):
    """The rows of signals.tsv as dicts; `fixed`: the review lists the reference for a reason of its own."""
    lines = open(path).read().splitlines()
    header, rows = lines[0].split('\t'), []
    for line in lines[1:]:
        r = dict(zip(header, line.split('\t')))
        why = r.pop('review')
        r['fixed'] = any(w in why for w in ('no year', 'no names', 'numbers', 'not split', 'join', 'hyphen'))
        for k in header[5:]:
            r[k] = int(r[k])
        r['wrong'] = int(r['wrong'])
        rows.append(r)
    return rows


def figures(rows, flag):
    """{part: (recall, precision, share flagged)} of the look list the review would show."""
    out = {}
    for part in sorted({r['part'] for r in rows}):
        rs = [r for r in rows if r['part'] == part]
        fl = [r for r in rs if r['fixed'] or flag(r)]
        nw, fw = sum(r['wrong'] for r in rs), sum(r['wrong'] for r in fl)
        out[part] = (100 * fw / max(nw, 1), 100 * fw / max(len(fl), 1), 100 * len(fl) / len(rs))
    return out


def fit(path):
    """The limits of NeedsALook: of the grid, the one with the best mean F2 over the parts (recall
    weighed four times precision: a wrong reference left off the list costs the user more than a right
    one on it). The structural rules (an unsure line, three runs or fewer) are tried in and out."""
    rows = read_signals(path)
    best = None
    for least in range(3000, 8001, 500):
        for kind in range(8000, 32001, 4000):
            for structural in (False, True):
                def flag(r):
                    return (r['fault'] or r['least_margin'] < least or r['kind_lead'] < kind or r['unread'] > 0
                            or r['year_unread'] or (structural and (r['median_margin'] < 10000 or r['fields'] <= 3)))
                f = figures(rows, flag)
                f2 = sum(5 * rc * pr / max(4 * pr + rc, 1e-9) for rc, pr, _ in f.values()) / len(f)
                if best is None or f2 > best[0] + 1e-9:
                    best = (f2, least, kind, structural, f)
    f2, least, kind, structural, f = best
    print(f'kDoubtfulMargin {least}, kDoubtfulKind {kind}, structural rules {"in" if structural else "out"}'
          f' (mean F2 {f2:.1f})')
    for part, (rc, pr, sh) in f.items():
        print(f'  {part:10s} recall {rc:5.1f}  precision {pr:5.1f}  flagged {sh:5.1f} %')


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--data', default=os.path.join(ROOT, 'data', 'labelled-references'))
    ap.add_argument('--trainer', default=os.path.join(ROOT, 'build', 'default', 'mark_train'))
    ap.add_argument('--out', default='/tmp/doubt')
    ap.add_argument('--reuse', action='store_true', help='keep the fold models trained before')
    ap.add_argument('--fit', help='signals.tsv written before: print the limits it gives')
    args = ap.parse_args()
    if args.fit:
        fit(args.fit)
    else:
        collect(args)


if __name__ == '__main__':
    main()
