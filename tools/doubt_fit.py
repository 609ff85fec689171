#!/usr/bin/env python3
"""Out-of-fold doubt data: what the marker's doubt decision weighs, and whether the reference came out wrong.

The marker's model has seen its training references, so its margins there are larger than on new ones.
For data to fit the doubt decision on, the training references (never the development ones) are split in
four folds by a hash of their line; for each fold a model is trained on the other folds and the synthetic
references (tools/mark_train, the build's recipe) and built into a program (build/doubt-fold-N,
-DQUILLMARK_MODEL), which marks that fold. Each
reference is judged with the evaluation tool's own checks (tools/mark-eval.py --doubt: nameform, clean,
whole...), and its signals are printed by tools/mark_signals.

    python3 tools/doubt_fit.py --out /tmp/doubt            the whole fit: marks the folds, fits the trees,
                                                           writes marking/doubt_model.h (twice, see --rounds)
    python3 tools/doubt_fit.py --out /tmp/doubt --collect  only /tmp/doubt/signals.tsv (part, wrong, review,
                                                           signals)
    python3 tools/doubt_fit.py --fit /tmp/doubt/signals.tsv [--write] [--recall 94]
                                                           the trees of it, their figures out of fold and
                                                           the trade-off (precision per part at 90 to 94 %
                                                           recall)

The limit keeps --recall per cent (94) of every part's wrong references listed out of fold: the development
parts came out up to four and a half points below their training folds (ugly, at a limit for 92). --synthetic splits the synthetic references in
the folds too and marks them out of fold as a fourth part.

DOUBT_FOLDS sets the number of fold models (4), DOUBT_TRAININGS how many are trained at once (4, a core
each); DOUBT_DROP=a,b with --fit leaves those signals out, to measure what they add.

The fit needs NumPy (Debian's python3-numpy).
"""
import argparse, concurrent.futures, hashlib, importlib.util, os, re, subprocess, sys
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, 'tools'))
import mark_data  # noqa: E402

module_def = importlib.util.spec_from_file_location('mark_eval', os.path.join(ROOT, 'tools', 'mark-eval.py'))
mark_eval = importlib.util.module_from_spec(module_def)
module_def.loader.exec_module(mark_eval)
mark_eval.STRICT = True


# The training references are marked in this many folds, each by a model trained on the others: the
# more folds, the closer the fold models come to the shipped one, which is trained on them all.
FOLDS = int(os.environ.get('DOUBT_FOLDS', 4))
# Fold models trained at once (one core each).
TRAININGS = int(os.environ.get('DOUBT_TRAININGS', 4))


def synthetic_files(files):
    """The recipe's training files that are not made from the labelled files (the synthetic references)."""
    own = {os.path.join(ROOT, 'data', 'marker-training', f'train-{part}.tsv') for part, _ in mark_data.PARTS}
    own.add(os.path.join(ROOT, 'data', 'marker-training', 'train-altered.tsv'))  # copies of labelled ones
    return sorted({f for f in files if f not in own})


def synthetic_parts(files):
    """(part 'synthetic', fold, seq, tsv row) of the synthetic training references: a row of the training file
    (label, text, label, text...) becomes a labelled sequence, its texts joined by blanks."""
    out = []
    for name in synthetic_files(files):
        for row in open(name, 'rb').read().splitlines():
            cells = row.split(b'\t')
            if len(cells) < 2 or len(cells) % 2:
                continue
            seq = ET.Element('sequence')
            for tag, text in zip(cells[0::2], cells[1::2]):
                ET.SubElement(seq, tag.decode()).text = text.decode('cp1252', 'replace')
            h = int.from_bytes(hashlib.sha256(row).digest(), 'big')
            out.append(('synthetic', (h // 100) % FOLDS, seq, row, name))
    return out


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
                out.append((part, (h // 100) % FOLDS, seq, row))
    return out


def sh(cmd, **kw):
    print('+', ' '.join(cmd), file=sys.stderr)
    subprocess.run(cmd, check=True, **kw)


def recipe():
    """The training files and settings of the build's model (CMakeLists.txt), so the fold models are
    trained as the shipped one is."""
    text = open(os.path.join(ROOT, 'CMakeLists.txt')).read()
    def listed(name):
        body = re.search(r'set\(' + name + r'\b(.*?)\)', text, re.S).group(1)
        return [w.replace('${CMAKE_CURRENT_SOURCE_DIR}', ROOT) for w in body.split()]
    return listed('QUILLMARK_MODEL_TRAINING'), listed('QUILLMARK_MODEL_SETTINGS')


def signal_names():
    """The signals' names as marking/marker.h lists them."""
    text = open(os.path.join(ROOT, 'marking', 'marker.h')).read()
    return re.findall(r'"(\w+)"', re.search(r'kDoubtValueNames\[\] = \{(.*?)\};', text, re.S).group(1))


def model_signals():
    m = re.search(r'kDoubtModelSignals = (\d+)u', open(os.path.join(ROOT, 'marking', 'doubt_model.h')).read())
    return int(m.group(1)) if m else None


def collect(args):
    os.makedirs(args.out, exist_ok=True)
    if model_signals() != signals_hash(signal_names()):
        # trees of other signals do not build: none until --fit --write
        print('the signals changed: marking/doubt_model.h written without trees', file=sys.stderr)
        write_model(signal_names(), [], 1 << 30)
    files, settings = recipe()
    refs = training_parts(args.data)
    # --synthetic: the synthetic references split in the folds too and marked out of fold (more rows, but
    # on the labelled parts the trees fitted with them measured no better)
    synthetic = synthetic_parts(files) if args.synthetic else []
    rows = []
    env = dict(os.environ, CMAKE_BUILD_PARALLEL_LEVEL=os.environ.get('CMAKE_BUILD_PARALLEL_LEVEL', '4'))
    trainings = []
    for fold in range(FOLDS):
        d = os.path.join(args.out, f'fold{fold}')
        os.makedirs(d, exist_ok=True)
        # the recipe's files, each training part replaced by its references outside this fold
        own = {}
        for part, _ in mark_data.PARTS:
            p = os.path.join(d, f'train-{part}.tsv')
            with open(p, 'wb') as fh:
                fh.write(b''.join(r + b'\n' for pt, f, _, r in refs if pt == part and f != fold))
            own[os.path.join(ROOT, 'data', 'marker-training', f'train-{part}.tsv')] = p
        # with --synthetic, the synthetic references outside this fold
        for name in synthetic_files(files) if args.synthetic else []:
            p = os.path.join(d, 'train-' + os.path.basename(name).removeprefix('train-'))
            with open(p, 'wb') as fh:
                fh.write(b''.join(r + b'\n' for _, f, _, r, n in synthetic if n == name and f != fold))
            own[name] = p
        # the altered copies (tools/mark_augment.py) of this fold's references stay out too
        altered = os.path.join(ROOT, 'data', 'marker-training', 'train-altered.tsv')
        if altered in files:
            fold_of = {}
            for part, _ in mark_data.PARTS:
                for n, (_, f, _, _) in enumerate(r for r in refs if r[0] == part):
                    fold_of[(f'train-{part}.tsv', n)] = f
            with open(os.path.join(ROOT, 'data', 'marker-training', 'train-altered-sources.txt')) as fh:
                came = [(name, int(n)) for name, n in (row.split('\t') for row in fh.read().splitlines())]
            with open(altered, 'rb') as fh:
                copies = fh.read().splitlines()
            p = os.path.join(d, 'train-altered.tsv')
            with open(p, 'wb') as fh:
                fh.write(b''.join(r + b'\n' for r, c in zip(copies, came) if fold_of[c] != fold))
            own[altered] = p
        model = os.path.join(d, 'model.qmm')
        if not (args.reuse and os.path.exists(model)):
            cmd = [args.trainer, '--model', model] + settings + [own.get(f, f) for f in files]
            print('+', ' '.join(cmd), file=sys.stderr)
            if len(trainings) >= TRAININGS and trainings[-TRAININGS].wait() != 0:
                sys.exit('training a fold model failed')
            trainings.append(subprocess.Popen(cmd, stdout=subprocess.DEVNULL))
    for t in trainings:
        if t.wait() != 0:
            sys.exit('training a fold model failed')
    for fold in range(FOLDS):
        d = os.path.join(args.out, f'fold{fold}')
        model = os.path.join(d, 'model.qmm')
        b = os.path.join(ROOT, 'build', f'doubt-fold-{fold}')
        sh(['cmake', '-S', ROOT, '-B', b, '-G', 'Ninja', '-DCMAKE_BUILD_TYPE=Release',
            '-DQUILLMARK_BUILD_TESTS=OFF', '-DQUILLMARK_MODEL=' + model], stdout=subprocess.DEVNULL, env=env)
        sh(['cmake', '--build', b, '--target', 'quillmark', 'mark_signals'], stdout=subprocess.DEVNULL, env=env)
        for part in [p for p, _ in mark_data.PARTS] + (['synthetic'] if args.synthetic else []):
            items = []
            for pt, f, seq, *_ in refs + synthetic:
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


# The review page's reasons that list a marked reference whatever the marker decides.
FIXED = os.environ.get('DOUBT_FIXED', 'not split,join,hyphen').split(',')


def read_signals(path):
    """The rows of signals.tsv as dicts; `forced`: listed whatever the trees say (the record's own fault,
    or a reason of the review page's own: no year, no names, numbers in the title...)."""
    lines = open(path).read().splitlines()
    header, rows = lines[0].split('\t'), []
    # the signals of marking/marker.h; a file of other signals is refused
    names = signal_names()
    missing = [k for k in names if k not in header]
    if missing:
        sys.exit(f'{path} lacks the signals {", ".join(missing)}: collect it again')
    for line in lines[1:]:
        r = dict(zip(header, line.split('\t')))
        why = r.pop('review')
        fixed = any(w in why for w in FIXED)
        for k in names:
            r[k] = int(r[k])
        r['wrong'] = int(r['wrong'])
        r['forced'] = fixed or r['fault'] == 1
        rows.append(r)
    return names, rows


def figures(rows, flagged):
    """{part: (recall, precision, share listed)} of a look list."""
    out = {}
    for part in sorted({r['part'] for r in rows}):
        idx = [i for i, r in enumerate(rows) if r['part'] == part]
        nw = sum(rows[i]['wrong'] for i in idx)
        fl = [i for i in idx if flagged[i]]
        fw = sum(rows[i]['wrong'] for i in fl)
        out[part] = (100 * fw / max(nw, 1), 100 * fw / max(len(fl), 1), 100 * len(fl) / len(idx))
    return out


def old_rule(r):
    """The decision before the trees: limits on the margins, the read-back and two structural rules."""
    return (r['forced'] or r['least_margin'] < 5500 or r['kind_lead'] < 20000 or r['unread'] > 0 or
            r['year_unread'] or r['median_margin'] < 10000 or r['fields'] <= 3)


# The trees: gradient boosting of the logistic loss, full trees of DEPTH levels, each split
# "value >= limit" with a limit among the values the signal takes, leaves scaled to integers.
DEPTH, TREES, RATE, MIN_LEAF, L2, SCALE = (int(os.environ.get('DOUBT_DEPTH', 4)), int(os.environ.get('DOUBT_TREES', 80)),
                                           float(os.environ.get('DOUBT_RATE', 0.15)),
                                           int(os.environ.get('DOUBT_MINLEAF', 30)), 2.0, 1000)


def binned(np, X):
    """The limits each signal is tried at (up to 48 of the values it takes) and every value's bin: the
    number of limits at or below it."""
    limits, bins = [], np.zeros(X.shape, dtype=np.int64)
    for j in range(X.shape[1]):
        u = np.unique(X[:, j])
        if len(u) > 48:
            u = np.unique(np.quantile(X[:, j], np.linspace(0, 1, 49)[1:-1], method='lower'))
        u = u[u > X[:, j].min()]
        limits.append(u)
        bins[:, j] = np.searchsorted(u, X[:, j], side='right')
    return limits, bins


def grow(np, bins, g, h, limits):
    """One tree fitted to the weighted gradients g and hessians h: (value, limit) per node, leaves."""
    nodes, leaves = [], []
    level = [np.arange(len(g))]
    for depth in range(DEPTH):
        nxt = []
        for idx in level:
            best = (0.0, 0, 0, np.iinfo(np.int32).max)
            if len(idx) >= 2 * MIN_LEAF:
                gi, hi = g[idx], h[idx]
                G, H = gi.sum(), hi.sum()
                for j, lim in enumerate(limits):
                    if len(lim) == 0:
                        continue
                    b = bins[idx, j]
                    n = len(lim) + 1
                    # the sums of the rows at or above each limit k (bins k+1 and up)
                    cnt = np.cumsum(np.bincount(b, minlength=n)[::-1])[::-1][1:]
                    gr = np.cumsum(np.bincount(b, gi, minlength=n)[::-1])[::-1][1:]
                    hr = np.cumsum(np.bincount(b, hi, minlength=n)[::-1])[::-1][1:]
                    ok = (cnt >= MIN_LEAF) & (len(idx) - cnt >= MIN_LEAF)
                    if not ok.any():
                        continue
                    gain = gr ** 2 / (hr + L2) + (G - gr) ** 2 / (H - hr + L2) - G ** 2 / (H + L2)
                    gain[~ok] = -1
                    k = int(gain.argmax())
                    if gain[k] > best[0] + 1e-12:
                        best = (float(gain[k]), j, k, int(lim[k]))
            _, j, k, lim = best
            nodes.append((j, lim))
            right = bins[idx, j] > k if lim != np.iinfo(np.int32).max else np.zeros(len(idx), bool)
            nxt += [idx[~right], idx[right]]
        level = nxt
    for idx in level:
        G, H = g[idx].sum(), h[idx].sum()
        leaves.append(int(round(-RATE * G / (H + L2) * SCALE)))
    return nodes, leaves


def score(np, X, trees):
    s = np.zeros(len(X), dtype=np.int64)
    for nodes, leaves in trees:
        node = np.zeros(len(X), dtype=np.int64)
        for _ in range(DEPTH):
            j = np.array([nodes[n][0] for n in range(len(nodes))])[node]
            lim = np.array([nodes[n][1] for n in range(len(nodes))])[node]
            node = 2 * node + 1 + (X[np.arange(len(X)), j] >= lim)
        s += np.array(leaves)[node - len(nodes)]
    return s


def boost_job(job):
    import numpy as np
    return boost(np, *job)


def boost(np, X, y, w):
    limits, bins = binned(np, X)
    trees, s = [], np.zeros(len(y))
    base = np.log(max(np.average(y, weights=w), 1e-3) / max(1 - np.average(y, weights=w), 1e-3))
    for _ in range(TREES):
        p = 1 / (1 + np.exp(-(base + s / SCALE)))
        nodes, leaves = grow(np, bins, (p - y) * w, p * (1 - p) * w, limits)
        trees.append((nodes, leaves))
        s = s + score(np, X, [trees[-1]])
    return trees


def fit(path, recall, write):
    """Fits the trees on the references that are not listed anyway, chooses the score limit from scores
    out of fold (five folds) as the highest at which every part keeps `recall` % of its wrong references
    listed, and prints the figures beside those of the earlier limits."""
    import numpy as np
    names, rows = read_signals(path)
    # DOUBT_DROP=a,b: fit without these signals, to measure what they add (never with --write)
    dropped = [k for k in os.environ.get('DOUBT_DROP', '').split(',') if k]
    if dropped:
        assert not write, 'DOUBT_DROP measures; the trees written use every signal'
        names = [k for k in names if k not in dropped]
    X = np.array([[r[k] for k in names] for r in rows], dtype=np.int64)
    y = np.array([r['wrong'] for r in rows], dtype=float)
    forced = np.array([r['forced'] for r in rows])
    parts = sorted({r['part'] for r in rows})
    part = np.array([parts.index(r['part']) for r in rows])
    w = np.ones(len(rows))
    free = ~forced
    oof = np.zeros(len(rows), dtype=np.int64)
    folds = np.arange(len(rows)) % 5
    # the five fits out of fold and the final one on all, side by side
    jobs = [(X[free & (folds != f)], y[free & (folds != f)], w[free & (folds != f)]) for f in range(5)]
    jobs.append((X[free], y[free], w[free]))
    with concurrent.futures.ProcessPoolExecutor(len(jobs)) as pool:
        fitted = list(pool.map(boost_job, jobs))
    for f in range(5):
        oof[folds == f] = score(np, X[folds == f], fitted[f])
    if os.environ.get('DOUBT_DUMP'):
        np.save(os.environ['DOUBT_DUMP'], oof)
    def limit_for(target):
        """The highest limit at which every part keeps `target` % of its wrong references listed, and the
        limit of each part alone."""
        own = []
        for k in range(len(parts)):
            mine = part == k
            wrong = y[mine] == 1
            need = target / 100 * wrong.sum() - (wrong & forced[mine]).sum()
            s = np.sort(oof[mine & free & (y == 1)])[::-1]
            own.append(int(s[max(int(np.ceil(need - 1e-9)), 1) - 1] if need > 0 else s[0] + 1))
        return min(own), own

    # the trade-off: each part's precision at the limit for a recall, and at its own limit for it
    print('out of fold, precision at a recall of every part (in brackets: at the part\'s own limit)')
    for target in sorted({90.0, 91.0, 92.0, 94.0, recall}):
        at, own = limit_for(target)
        cells = []
        for k, p in enumerate(parts):
            mine = [i for i in range(len(rows)) if part[i] == k]
            here = figures([rows[i] for i in mine], [bool(forced[i] or oof[i] >= at) for i in mine])[p]
            alone = figures([rows[i] for i in mine], [bool(forced[i] or oof[i] >= own[k]) for i in mine])[p]
            cells.append(f'{p} {here[1]:4.1f} ({alone[1]:4.1f})')
        print(f'  {target:4.1f} %: ' + ', '.join(cells))
    limit, _ = limit_for(recall)
    f = figures(rows, [bool(forced[i] or oof[i] >= limit) for i in range(len(rows))])
    print(f'out of fold, score limit {limit}: recall / precision / listed')
    old = figures(rows, [old_rule(r) for r in rows])
    for p in parts:
        print(f'  {p:10s} {f[p][0]:5.1f} / {f[p][1]:5.1f} / {f[p][2]:5.1f}   (earlier limits '
              f'{old[p][0]:5.1f} / {old[p][1]:5.1f} / {old[p][2]:5.1f})')
    trees = fitted[5]
    used = {}
    for nodes, _ in trees:
        for j, _ in nodes:
            used[names[j]] = used.get(names[j], 0) + 1
    print('signals used (nodes):', ', '.join(f'{k} {n}' for k, n in sorted(used.items(), key=lambda x: -x[1])))
    if write:
        write_model(names, trees, limit)


def signals_hash(names):
    """FNV-1a over the names, each ended by a comma, as marking/doubt.cpp computes it."""
    h = 2166136261
    for c in ''.join(n + ',' for n in names).encode():
        h = ((h ^ c) * 16777619) & 0xffffffff
    return h


def write_model(names, trees, limit):
    out = ['// The doubt decision\'s trees, written by tools/doubt_fit.py from training',
           '// references marked out of fold. Do not edit by hand: fit them again.',
           '#pragma once', '', '#include <array>', '#include <cstdint>', '',
           'namespace quillmark::marker_detail {', '',
           f'inline constexpr int kDoubtTreeDepth = {DEPTH};', '',
           '// A tree of full depth: node n sends the signals to node 2n+2 when',
           '// values[value[n]] >= limit[n], else to 2n+1; a leaf holds the score it adds.',
           'struct DoubtTree {',
           f'  std::array<unsigned char, {2 ** DEPTH - 1}> value;',
           f'  std::array<int, {2 ** DEPTH - 1}> limit;',
           f'  std::array<int, {2 ** DEPTH}> leaf;', '};', '',
           '// The signals the trees were fitted on (a hash of their names, see doubt.cpp).',
           f'inline constexpr std::uint32_t kDoubtModelSignals = {signals_hash(names)}u;',
           '// The score from which a reference needs a look.',
           f'inline constexpr int kLookScore = {limit};', '',
           '// clang-format off',
           f'inline constexpr std::array<DoubtTree, {len(trees)}> kDoubtTrees{{{{']
    for nodes, leaves in trees:
        out.append('    {{' + ', '.join(str(j) for j, _ in nodes) + '}, {' +
                   ', '.join(str(v) for _, v in nodes) + '}, {' + ', '.join(map(str, leaves)) + '}},')
    out += ['}};', '// clang-format on', '', '}  // namespace quillmark::marker_detail', '']
    with open(os.path.join(ROOT, 'marking', 'doubt_model.h'), 'w') as fh:
        fh.write('\n'.join(out))
    print('wrote marking/doubt_model.h')


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--data', default=os.path.join(ROOT, 'data', 'labelled-references'))
    ap.add_argument('--trainer', default=os.path.join(ROOT, 'build', 'default', 'mark_train'))
    ap.add_argument('--out', default='/tmp/doubt')
    ap.add_argument('--reuse', action='store_true', help='keep the fold models trained before')
    ap.add_argument('--collect', action='store_true', help='only write OUT/signals.tsv')
    ap.add_argument('--fit', help='signals.tsv written before: fit the trees on it and print the figures')
    ap.add_argument('--recall', type=float, default=94.0, help='per cent of the wrong references to list')
    ap.add_argument('--synthetic', action='store_true',
                    help='mark the synthetic training references out of fold too, as a part of their own')
    ap.add_argument('--write', action='store_true', help='with --fit: write the trees to marking/doubt_model.h')
    ap.add_argument('--rounds', type=int, default=2,
                    help='collect and fit this many times: the trees decide which lines the list layout marks '
                         'again, so the signals of a second round are those the written trees meet')
    args = ap.parse_args()
    if args.fit:
        fit(args.fit, args.recall, args.write)
        return
    if not args.reuse:
        sh(['cmake', '--build', os.path.dirname(args.trainer), '--target', 'mark_train'], stdout=subprocess.DEVNULL)
    collect(args)
    if args.collect:
        return
    for r in range(args.rounds):
        if r > 0:
            args.reuse = True
            collect(args)
        fit(os.path.join(args.out, 'signals.tsv'), args.recall, True)


if __name__ == '__main__':
    main()
