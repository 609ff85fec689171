#!/usr/bin/env python3
"""How well `quillmark --mark` reads reference lists that are wrapped over several lines.

Builds lists from labelled references the way they come out of a PDF or a web page: each list wraps
its references at a width of 50 to 100 characters (counted in characters, or by a character's
printed width as in a proportional font), with or without a hanging indent, a paragraph indent or an
indent on every line, citation numbers, words hyphenated at the line end, blank lines between
references, a heading and page numbers between references. Each list is written to a file and run
through `BIN --mark`; its marked copy through the program's dialogue (split form 2, the reference
tables) as tools/mark-eval.py does. Then:

  one line     the share of references that come out as exactly one line holding the reference's
               text (blanks, markers, punctuation and line-end hyphens aside: the letters and digits
               of the reference, in any order, since the marker may turn names family name first)
  count        the share of lists whose number of reference lines is the number of references
  hyphens      line-end hyphens handled right (removed in a broken word, kept in «Smith-Jones»)
  fields       tools/mark-eval.py's field checks on the wrapped references, beside the same
               references one per line (a reference that did not come out as one line counts wrong)
  one per line the same references one per line (plain, numbered, with blank lines, indented):
               lists and lines joined, which should be none

With --joiner (build/default/wrap_join) only the joins are measured, without the marker (fast, for
tuning). --part train takes the training part of data/labelled-references/ (tune on it), --part
dev the development parts tests/marking/data/dev-*.xml (measure on them).

    python3 tools/wrap-eval.py --bin build/default/quillmark --part dev
    python3 tools/wrap-eval.py --joiner build/default/wrap_join --part train --show 5

Last line: "wrap: oneline=..% count=..% ..."
"""
import argparse, glob, hashlib, importlib.util, os, random, re, subprocess, sys, tempfile
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
module_def = importlib.util.spec_from_file_location('mark_eval', os.path.join(ROOT, 'tools', 'mark-eval.py'))
mark_eval = importlib.util.module_from_spec(module_def)
module_def.loader.exec_module(mark_eval)

DEV_SHARE = 15  # the split of tools/mark_data.py
HEADINGS = (b'References', b'REFERENCES', b'Bibliography', b'Literatur', b'Literature Cited', b'References:')
# Printed widths of characters in a proportional font, in average characters.
NARROW = set(b"iljtf.,;:'!|()[] ")
WIDE = set(b'mwMW@')


def load(part):
    """(line bytes, labels, kind) of every usable reference of the part."""
    if part == 'dev':
        files = sorted(glob.glob(os.path.join(ROOT, 'tests', 'marking', 'data', 'dev-*.xml')))
    else:
        files = sorted(glob.glob(os.path.join(ROOT, 'data', 'labelled-references', '*.xml')))
    items, seen = [], set()
    for name in files:
        for seq in ET.parse(name).getroot():
            line, labels, kind = mark_eval.build(seq)
            key = mark_eval.to_cp1252(line)
            if part == 'train':
                texts = [(el.text or '').strip() for el in seq]
                whole = (seq.get('raw') or ' '.join(x for x in texts if x))
                split_key = whole.encode('cp1252', errors='replace') if key is None else key
                if int.from_bytes(hashlib.sha256(split_key).digest(), 'big') % 100 < DEV_SHARE:
                    continue
            # A reference that holds a marker («*Tempo*») is read as marked, never joined.
            if kind is None or key is None or len(key) < 3 or b'\n' in key or key in seen or \
                    re.search(rb'\*[A-Za-z]', key):
                continue
            seen.add(key)
            items.append((re.sub(rb'\s+', b' ', key).strip(), labels, kind))
    return items


def width_of(text, proportional):
    if not proportional:
        return len(text)
    return sum(0.55 if c in NARROW else 1.4 if c in WIDE else 1.15 if 65 <= c <= 90 else 1.0 for c in text)


def wrap(text, width, first_indent, next_indent, hyphenate, proportional):
    """The lines of one reference, as a typesetter breaks them; also the line-end hyphens made:
    (left part, right part, kept) for each."""
    lines, hyphens = [], []
    words = text.split(b' ')
    cur, indent = b'', first_indent

    def fits(s):
        return indent + width_of(s, proportional) <= width

    i = 0
    while i < len(words):
        w = words[i]
        trial = cur + b' ' + w if cur else w
        if fits(trial):
            cur = trial
            i += 1
            continue
        # The word does not fit: break it at its own hyphen, or hyphenate it, or move it.
        done = False
        if b'-' in w[:-1]:
            for k in range(len(w) - 2, 0, -1):
                if w[k:k + 1] == b'-' and fits((cur + b' ' if cur else b'') + w[:k + 1]):
                    lines.append(b' ' * indent + (cur + b' ' if cur else b'') + w[:k + 1])
                    hyphens.append((w[:k + 1], w[k + 1:], True))
                    words[i] = w[k + 1:]
                    cur, indent, done = b'', next_indent, True
                    break
        if not done and hyphenate and re.fullmatch(rb'[A-Za-z\xc0-\xff]{7,}[.,;:)]?', w):
            letters = len(re.match(rb'[A-Za-z\xc0-\xff]+', w).group(0))
            for k in range(letters - 3, 2, -1):
                if fits((cur + b' ' if cur else b'') + w[:k] + b'-'):
                    lines.append(b' ' * indent + (cur + b' ' if cur else b'') + w[:k] + b'-')
                    hyphens.append((w[:k], w[k:], False))
                    words[i] = w[k:]
                    cur, indent, done = b'', next_indent, True
                    break
        if done:
            continue
        if cur:
            lines.append(b' ' * indent + cur)
            cur, indent = b'', next_indent
        else:
            # One word longer than the line: broken where the line ends (a long link).
            k = max(1, int(width - indent))
            lines.append(b' ' * indent + w[:k])
            words[i] = w[k:]
            indent = next_indent
            if not words[i]:
                i += 1
    if cur:
        lines.append(b' ' * indent + cur)
    return lines, hyphens


NUMBERED = re.compile(rb'^(\[\d+\]|\(\d+\)|\d+\.|\d+\))\s')


def make_list(refs, rng, wrapped=True):
    """A list of `refs` in a layout drawn by `rng`: (source bytes, the references' texts, the
    headings and page numbers put in, the hyphens made, a description)."""
    width = rng.randint(50, 100)
    proportional = rng.random() < 0.5
    numbering = rng.choice([None, None, b'[%d] ', b'%d. ', b'(%d) ', b'%d) '])
    layout = rng.choice(['flush', 'flush', 'hanging', 'hanging', 'indented', 'paragraph'])
    hyphenate = rng.random() < 0.5
    blanks = rng.random() < 0.25
    heading = rng.choice(HEADINGS) if rng.random() < 0.3 else None
    pages = rng.random() < 0.2
    ends = rng.choice([b'\r\n', b'\n'])
    step = rng.randint(2, 6)
    if layout == 'hanging':
        first, nxt = 0, step
    elif layout == 'indented':
        first, nxt = step, step
    elif layout == 'paragraph':
        first, nxt = step, 0
    else:
        first, nxt = 0, 0
    out, texts, kept, hyphens, starts = [], [], [], [], set()
    if heading:
        out += [heading, b'']
        kept.append(heading)
    for n, ref in enumerate(refs, 1):
        text = NUMBERED.sub(b'', ref, count=1)  # the list numbers its references itself
        if numbering:
            text = (numbering % n) + text
        texts.append(text)
        if wrapped:
            lines, made = wrap(text, width, first, nxt, hyphenate, proportional)
            hyphens += made
        else:
            lines = [b' ' * first + text]
        starts.add(len(out) + 1)
        out += lines
        if blanks and n < len(refs):
            out.append(b'')
        if pages and n % 12 == 0 and n < len(refs):
            page = str(100 + n // 12).encode()
            out += [b'', page, b''] if rng.random() < 0.5 else [page]
            kept.append(page)
    desc = (f'width {width}{" proportional" if proportional else ""}, {layout}, '
            f'{"numbered " if numbering else ""}{"hyphenated " if hyphenate else ""}'
            f'{"blank lines " if blanks else ""}{"heading " if heading else ""}{"pages" if pages else ""}')
    make_list.starts = starts
    return ends.join(out) + ends, texts, kept, hyphens, desc


def key(text):
    """The letters and digits of a line, markers taken out, in order of their value."""
    text = re.sub(rb'\*[A-Za-z]', b'', text)
    return bytes(sorted(re.sub(rb'[^0-9a-z\xc0-\xff]', b'', text.lower())))


def run_joiner(joiner, path):
    p = subprocess.run([joiner, path], stdout=subprocess.PIPE, check=True)
    lines = []
    for row in p.stdout.split(b'\n'):
        if not row:
            continue
        head, text = row.split(b'\t', 1)
        kind, first, last, unsure = head.split(b' ')
        lines.append((text, kind != b'K', int(first), int(last), kind))
    return lines, None


def run_mark(binary, control, folder, source):
    """The marked copy's lines (text, is a reference, -, -) and its reference tables."""
    path = os.path.join(folder, 'refs.txt')
    with open(path, 'wb') as fh:
        fh.write(source)
    p = subprocess.run([binary, '--mark', path], cwd=folder, stdin=subprocess.DEVNULL,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
    if p.returncode != 0:
        sys.exit('wrap: --mark failed: ' + p.stderr.decode(errors='replace'))
    marked = os.path.join(folder, 'refs_marked.txt')
    subprocess.run([binary, marked], input=b'0\n2\n\n', cwd=folder, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=600)
    recs = mark_eval.read_table(os.path.join(folder, 'refs_marked_t.txt'))
    lines = [l for l in re.split(rb'\r?\n', open(marked, 'rb').read()) if l]
    return [(l, True, 0, 0) for l in lines], recs


def logistic_fit(samples, count, epochs=60, rate=0.05, l2=1e-5):
    """Weights of a logistic model over binary facts: samples are (fact numbers, 1 for a start)."""
    import math
    w = [0.0] * count
    rng = random.Random(7)
    order = list(range(len(samples)))
    for epoch in range(epochs):
        rng.shuffle(order)
        step = rate / (1 + epoch * 0.2)
        for k in order:
            facts, y = samples[k]
            z = sum(w[f] for f in facts)
            p = 1 / (1 + math.exp(-max(-30, min(30, z))))
            g = y - p
            for f in facts:
                w[f] += step * (g - l2 * w[f])
    return w


def train(args):
    items = load('train')
    rng = random.Random(args.seed)
    rng.shuffle(items)
    folder = tempfile.mkdtemp(prefix='qm_wrap_')
    path = os.path.join(folder, 'refs.txt')
    samples, count = [], 0
    for rounds in range(args.rounds):   # every reference in as many layouts
        i = 0
        while i < len(items):
            n = rng.randint(*args.size)
            refs = [b for b, _, _ in items[i:i + n]]
            i += n
            source, _, _, _, _ = make_list(refs, rng)
            starts = make_list.starts
            with open(path, 'wb') as fh:
                fh.write(source)
            p = subprocess.run([args.joiner, '--facts', path], stdout=subprocess.PIPE, check=True)
            for row in p.stdout.split(b'\n'):
                if row.startswith(b'F '):
                    parts = [int(x) for x in row.split()[1:]]
                    samples.append((parts[1:], 1 if parts[0] in starts else 0))
                    count = max(count, max(parts[1:]) + 1)
    header = open(os.path.join(ROOT, 'marking', 'wrap_facts.h')).read()
    cpp = os.path.join(ROOT, 'marking', 'wrap_facts.cpp')
    text = open(cpp).read()
    enum = re.search(r'enum Fact : std::size_t \{(.*?)kFactCount', header, re.S).group(1)
    names = re.findall(r'^\s*(k\w+),', enum, re.M)
    starts = names.index('kStartsBareNumber') - names.index('kStartsLower') + 1
    ends = names.index('kEndsOther') - names.index('kEndsWordHyphen') + 1
    count = len(names) + starts * ends + starts * 4
    w = logistic_fit(samples, count)
    ints = [int(round(100 * x)) for x in w]
    wrong = sum((sum(ints[f] for f in facts) > 0) != (y == 1) for facts, y in samples)
    print(f'{len(samples)} decisions, {wrong} decided wrong by the fitted weights')
    body = ''.join('    ' + ', '.join(str(x) for x in ints[k:k + 16]) + ',\n' for k in range(0, len(ints), 16))
    text = re.sub(r'(// WEIGHTS BEGIN\n).*?(    // WEIGHTS END)', lambda m: m.group(1) + body + m.group(2), text,
                  flags=re.S)
    open(cpp, 'w').write(text)
    print('weights written to marking/wrap_facts.cpp')


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--bin', help='the program: measure --mark with the joins and the fields')
    ap.add_argument('--joiner', help='wrap_join: measure the joins alone')
    ap.add_argument('--part', choices=('dev', 'train'), default='dev')
    ap.add_argument('--control', default=os.path.join(ROOT, 'examples', 'Quillmark.txt'))
    ap.add_argument('--seed', type=int, default=21)
    ap.add_argument('--size', type=int, nargs=2, default=(8, 40), help='references per list')
    ap.add_argument('--limit', type=int, default=0, help='use at most this many references')
    ap.add_argument('--rounds', type=int, default=3, help='lists made of every reference (each in its layout)')
    ap.add_argument('--show', type=int, default=0, help='print N failing lists')
    ap.add_argument('--keep', help='folder for the lists')
    ap.add_argument('--train', action='store_true',
                    help='fit the joiner\'s weights on the decisions of --joiner --facts (training part '
                         'only) and write them into marking/wrap_facts.cpp')
    args = ap.parse_args()
    if args.train:
        if args.part != 'train' or not args.joiner:
            sys.exit('wrap: --train needs --joiner and --part train')
        return train(args)
    if not args.bin and not args.joiner:
        sys.exit('wrap: give --bin or --joiner')
    args.bin = args.bin and os.path.abspath(args.bin)
    args.joiner = args.joiner and os.path.abspath(args.joiner)
    items = load(args.part)
    rng = random.Random(args.seed)
    rng.shuffle(items)
    if args.limit:
        items = items[:args.limit]
    folder = args.keep or tempfile.mkdtemp(prefix='qm_wrap_')
    os.makedirs(folder, exist_ok=True)
    if args.bin:
        with open(os.path.join(folder, 'Quillmark.txt'), 'wb') as fh:
            fh.write(open(args.control, 'rb').read())
    path = os.path.join(folder, 'refs.txt')

    def run(source):
        if args.bin:
            return run_mark(args.bin, args.control, folder, source)
        with open(path, 'wb') as fh:
            fh.write(source)
        return run_joiner(args.joiner, path)

    lists, one_line, count_ok, shown = 0, 0, 0, 0
    hyphen_ok, hyphen_all = [0, 0], [0, 0]   # removed, kept
    flat_lists, flat_joined, flat_lines, flat_bad = 0, 0, 0, 0
    wrapped_tally, flat_tally = {}, {}
    total = 0
    unwrapped = 0
    i = 0
    while i < len(items) * args.rounds:
        n = rng.randint(*args.size)
        group = (items * 2)[i % len(items):i % len(items) + n]
        i += n
        refs = [b for b, _, _ in group]
        source, texts, kept, hyphens, desc = make_list(refs, rng)
        if args.keep:
            with open(os.path.join(folder, f'list{lists + 1}.txt'), 'wb') as fh:
                fh.write(source)
            with open(os.path.join(folder, f'list{lists + 1}.starts'), 'w') as fh:
                fh.write(' '.join(str(x) for x in sorted(make_list.starts)) + '\n')
        out, recs = run(source)
        lists += 1
        total += len(refs)
        if args.joiner and all(o[4] == b'S' for o in out):
            unwrapped += 1
            if shown < args.show:
                print(f'--- list {lists} ({desc}) read as one reference per line')
        kept_set = set(kept)
        references = [o for o in out if o[1] and re.sub(rb'\*[A-Za-z]', b'', o[0]).strip() not in kept_set]
        count_ok += len(references) == len(refs)
        keys = {}
        for j, o in enumerate(references):
            keys.setdefault(key(o[0]), []).append(j)
        # In --mark's copy a reference is looked for as the marker writes it one per line too
        # (it may turn names family name first, with an «and»).
        marked_flat = None
        if args.bin:
            flat_source = b''.join(t + b'\r\n' for t in texts)
            flat_out, flat_recs = run(flat_source)
            if len(flat_out) == len(texts):
                marked_flat = [o[0] for o in flat_out]
        found = []
        for n, t in enumerate(texts):
            js = keys.get(key(t))
            if not js and marked_flat:
                js = keys.get(key(marked_flat[n]))
            found.append(js.pop(0) if js else None)
        got = sum(f is not None for f in found)
        one_line += got
        joined = b' '.join(o[0] for o in references)
        for left, right, keep in hyphens:
            whole = left + right  # a kept hyphen is the end of `left`
            hyphen_all[keep] += 1
            hyphen_ok[keep] += (re.sub(rb'\*[A-Za-z]', b'', joined).find(whole) >= 0)
        if args.bin:
            # Records of the marked copy, one for each of its lines: the wrapped references'.
            rec_of = {}
            if len(recs) == len(out):
                index = {id(o): r for o, r in zip(out, recs)}
                for t, f in zip(range(len(texts)), found):
                    if f is not None:
                        rec_of[t] = index[id(references[f])]
            for t, (b, labels, kind) in enumerate(group):
                flat = mark_eval.check(flat_recs[t], labels, kind) if len(flat_recs) == len(texts) else {}
                res = mark_eval.check(rec_of[t], labels, kind) if t in rec_of else {k: False for k in flat}
                for k in flat:
                    a = flat_tally.setdefault(k, [0, 0]); a[0] += flat[k]; a[1] += 1
                    w = wrapped_tally.setdefault(k, [0, 0]); w[0] += res.get(k, False); w[1] += 1
        if (got < len(refs) or len(references) != len(refs)) and shown < args.show:
            shown += 1
            print(f'--- list {lists} ({desc}): {got} of {len(refs)} references, {len(references)} lines')
            for t, f in zip(texts, found):
                if f is None:
                    print('   missed:', t.decode('cp1252')[:150])
            for o in references:
                if key(o[0]) not in {key(t) for t in texts}:
                    print('   line:  ', o[0].decode('cp1252')[:150])
        # The same references one per line, in a layout of their own: nothing may be joined.
        flat_source, _, _, _, _ = make_list(refs, rng, wrapped=False)
        flat_out, _ = run(flat_source)
        flat_lists += 1
        source_lines = len(re.split(rb'\r?\n', flat_source.rstrip(b'\r\n')))
        nonblank = [o for o in flat_out if o[0].strip()]
        expected = len([l for l in re.split(rb'\r?\n', flat_source) if l.strip()])
        joined_here = expected - len(nonblank)
        if args.joiner:
            joined_here = sum(o[3] - o[2] for o in flat_out)
        flat_lines += source_lines
        if joined_here:
            flat_joined += 1
            flat_bad += joined_here
            if shown < args.show:
                shown += 1
                print(f'--- one per line, list {lists}: {joined_here} lines joined')
                for o in flat_out:
                    if o[3] > o[2]:
                        print('   joined:', o[0].decode('cp1252')[:200])
    print(f'{lists} wrapped lists of {total} references ({args.part} part)')
    if args.joiner:
        print(f'  lists read as one reference per line: {unwrapped}')
    print(f'  one line   {one_line:5d}/{total:<5d} {100 * one_line / total:5.1f}%')
    print(f'  count      {count_ok:5d}/{lists:<5d} {100 * count_ok / lists:5.1f}%')
    for name, k in (('removed', 0), ('kept', 1)):
        if hyphen_all[k]:
            print(f'  hyphen {name:7s} {hyphen_ok[k]:4d}/{hyphen_all[k]:<5d} {100 * hyphen_ok[k] / hyphen_all[k]:5.1f}%')
    print(f'  one per line: {flat_joined} of {flat_lists} lists with a join, {flat_bad} of {flat_lines} lines joined')
    if wrapped_tally:
        print('  fields      wrapped  one per line')
        for k in mark_eval.FIELDS:
            if k in flat_tally:
                w, f = wrapped_tally[k], flat_tally[k]
                print(f'    {k:10s} {100 * w[0] / w[1]:5.1f}%   {100 * f[0] / f[1]:5.1f}%   ({f[1]})')
    summary = (f'wrap: oneline={100 * one_line / total:.1f}% count={100 * count_ok / lists:.1f}% '
               f'flatjoined={flat_bad}')
    if wrapped_tally:
        worst = max(100 * flat_tally[k][0] / flat_tally[k][1] - 100 * wrapped_tally[k][0] / wrapped_tally[k][1]
                    for k in flat_tally)
        summary += f' fieldgap={worst:.1f}'
    print(summary)


if __name__ == '__main__':
    main()
