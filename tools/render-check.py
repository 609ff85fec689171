#!/usr/bin/env python3
"""What the user finally reads: marks labelled references, converts the marked copy in every style of the
control file and in every export, and counts the output no user would accept.

For each part (a development file of tests/marking/data, or a sample of the training references) the
program is run as

    BIN --mark refs.txt; BIN --split 2 refs_marked.txt; BIN --style N -o sN.rtf refs_marked.txt (every N);
    BIN --export csl-json|bibtex|ris refs_marked.txt

and every rendered reference, export entry and reference-table record is searched for the patterns below
(doubled punctuation, «J. -P.», «et, al.», «http:https:», a cue word left in a field, a name entry of two
people, a book's volume or an edited book's editor word left out, ...). A style pattern counts a reference once, whatever the number of styles that show it; the
styles that do are listed. The counts go to OUT/PART/counts.json.

    python3 tools/render-check.py --bin build/default/quillmark --out /tmp/render [--show 3] \\
        [--parts core-good,ugly,grobid,synthetic,trial,train]
"""
import argparse, collections, importlib.util, json, os, re, subprocess, sys
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
found = importlib.util.spec_from_file_location('mark_eval', os.path.join(ROOT, 'tools', 'mark-eval.py'))
me = importlib.util.module_from_spec(found)
found.loader.exec_module(me)

LET = "AYTJDBEPCVNSFRLKXZOU"
BIN = None
TRAINING_STEP = 16   # the training sample: every 16th training reference


def lines_of(part):
    """The source lines of a part, built as the evaluation tool builds them."""
    if part == 'train':
        found2 = importlib.util.spec_from_file_location('doubt_fit', os.path.join(ROOT, 'tools', 'doubt_fit.py'))
        df = importlib.util.module_from_spec(found2); found2.loader.exec_module(df)
        seqs = [s for _, _, s, _ in df.training_parts(os.path.join(ROOT, 'data', 'labelled-references'))]
        seqs = seqs[::TRAINING_STEP]
    else:
        seqs = list(ET.parse(os.path.join(ROOT, 'tests/marking/data/dev-%s.xml' % part)).getroot())
    out = []
    for seq in seqs:
        line, labels, kind = me.build(seq)
        b = me.to_cp1252(line)
        if kind is None or b is None or len(b) < 3: continue
        out.append(b)
    return out


def rtf_text(path):
    """The references of an RTF document as plain text, one a paragraph."""
    data = open(path, 'rb').read()
    body = data.split(b'\\fs24 \r\n', 1)[1] if b'\\fs24 \r\n' in data else data
    refs = body.split(b'\\par\r\n')
    res = []
    for r in refs:
        if r.startswith(b'\\par}'): break
        t = re.sub(rb"\\'([0-9a-fA-F]{2})", lambda m: bytes([int(m.group(1), 16)]), r)
        t = t.replace(b'\\endash ', b'\x96').replace(b'\\emdash ', b'\x97')
        # a control word ends at the first byte that is no letter or digit, one blank after it included
        t = re.sub(rb'\\(i0|b0|i|b|ul0|ulnone|ul|sub|super|nosupersub|scaps0|scaps)(?![A-Za-z0-9]) ?', b'', t)
        t = t.replace(b'\\{', b'{').replace(b'\\}', b'}').replace(b'\\\\', b'\\')
        res.append(t.decode('cp1252', 'replace'))
    return res


def run(args, cwd, inp=None):
    """Runs the program; stops the check when it fails."""
    p = subprocess.run([BIN] + args, cwd=cwd, input=inp, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=900)
    if p.returncode != 0:
        print('FAIL', args, p.stderr[-300:]); sys.exit(1)


STOP = set('and the vol vols pp. pages page eds edited editor editors edt hrsg hg. available retrieved from doi http https online accessed und ed. trans january february march april may june july august september october november december jan feb mar apr jun jul aug sep sept oct nov dec no. nos issue number art article'.replace('.', '').split())


def words(s):
    """The words of three characters or more, cue words aside."""
    return set(w.lower() for w in re.findall(r'[0-9A-Za-z\u00c0-\u024f]{3,}', s)) - STOP


RENDER_PATTERNS = [
    ('initial-hyphen «J. -P.»', r'\b[A-Z]\. -[A-Z]'),
    ('doubled «..»', r'(?<!\.)\.\.(?!\.)'),
    ('doubled «,,»', r',\s*,'),
    ('«.,» after a word', r'[a-z\u00e0-\u00ff]{5,}\.,'),
    ('«,.»', r',\.'),
    ('«;;» «::» «;.» «:.»', r';\s*;|:\s*:|;\.|:\.|[a-z]{5,}\.;|[a-z]{5,}\.:(?!/)|,;|;,|,:|:,'),
    ('empty brackets', r'\(\s*\)|\[\s*\]|\u201c\s*\u201d|"\s*"'),
    ('«In In»', r'\bIn:? In\b'),
    ('«pp. pp.»', r'\bpp?\. pp?\.|\bpp?\. p\b'),
    ('«(Eds.) (Eds.)»', r'\((?:Ed|Eds|ed|eds)\.?\)[.,]? \((?:Ed|Eds|ed|eds)\.?\)|\(Eds\.\)[^()]*\(Eds\.\)'),
    ('editor word twice', r'\b[Ee]ds?\.,?\)?,? \(?[Ee]ds?\.|\beditors?\b.*\beditors\b|\bedited by\b.*\bedited by\b'),
    ('http:https:', r'http:https?:|http:http'),
    ('doi.org/https:', r'doi\.org/https?:|doi\.org/doi|doi:\s*doi|doi:\s*https?:|DOI: DOI|doi:\s*10\.\S+\. doi'),
    ('et al. as name', r'\bet, al\b|& et al|and et al|, al\.|\bal\. et\b|\bet al\., et al|\bal, e\.|\bet al\.? [A-Z]\.'),
    ('«. .» «, .»', r'\. \.|, \.|, ,'),
    ('bracket left open at field end', r'\(\s*[.,]|\[\s*[.,]'),
    ('«http://» duplicated', r'https?://\S*https?://'),
    ('«http:» without «//»', r'http:(?!//)'),
    ('body split «World Health, Organization»', r'\b(Health|Labor|Protection|Preservation), (Organization|Statistics|Agency|Network)\b'),
    ('initials alone after a separator «&, Jr.»', r'(&|and|;), (Jr|Sr)\b'),
    ('«?.» «?,» after a question mark', r'[?!][.,]'),
]

RUN_TOGETHER = 'two fields run together «Handbook Wiley»'


def run_together(rec, text):
    """A title or container followed by the publisher or place with a blank alone between them."""
    f = dict(zip(LET, rec[1:]))
    for a in 'TDB':
        va = f[a].decode('cp1252')
        if not va or not va[-1].isalnum(): continue
        for b in 'PC':
            vb = f[b].decode('cp1252')
            if vb and (va + ' ' + vb) in text: return True
    return False


BOOK_VOLUME = 'book volume lost'
EDITOR_WORD = 'edited book without an editor word'


def lost_in_style(rec, text):
    """Fields a style drops that the user needs: a book's volume, the editor word of an edited book."""
    f = dict(zip(LET, rec[1:]))
    found = []
    book = f['B'] and not f['J'] and not f['D']
    if book and f['V'] and not re.search(r'\b%s\b' % re.escape(f['V'].decode('cp1252')), text):
        found.append(BOOK_VOLUME)
    if book and f['E'] and not f['A'] and not re.search(r'\b([Ee]ds?\b|[Ee]ditors?\b|Hrsg|Hg\.)', text):
        found.append(EDITOR_WORD)
    return found


CUE_END = re.compile(r'(?:^|\s)(In|In:|in:|pp\.|p\.|Vol\.|vol\.|no\.|No\.|\(Eds?\.|\(eds?\.|eds?\.|Eds?\.|edited by|Hrsg\.|Hg\.|\(Hg\.|trans\.|and|&|et|und)\s*$')
CUE_START = re.compile(r'^\s*(In|In:|in:|edited by|Edited by|pp\.|p\.)\s')


def table_checks(rec, line):
    """Faults visible in the parsed record."""
    f = dict(zip(LET, rec[1:]))
    faults = []
    a = f['A'].decode('cp1252')
    e = f['E'].decode('cp1252')
    for nm, val in (('A', a), ('E', e)):
        if not val: continue
        entries = [x for x in val.split(', ')]
        for ent in entries:
            if ent.strip() == 'et al.': continue
            parts = ent.rsplit(' ', 1)
            sur, ini = (parts[0], parts[1]) if len(parts) == 2 else (parts[0], '')
            if re.search(r'(^|\s)[A-Z]{1,3}(\s|$)', sur) or re.search(r'[A-Z]\.', sur) and not re.search(r'\b(St|Mc|Mac)\.', sur):
                faults.append('two people in one entry (%s)' % nm)
            if ini and '.' not in ini and len(ini) > 1:
                faults.append('entry without initials (%s)' % nm)
            if re.search(r'\bet\b|\bal\b', ent) and 'et al' not in ent:
                faults.append('et al. as name')
            if re.fullmatch(r'et al\.?', sur.strip()) or 'et al' in ent and ent.strip() != 'et al.':
                faults.append('et al. as name')
    for L in LET:
        v = f[L].decode('cp1252')
        if not v.strip(): continue
        if L in 'TJDBEPC' and CUE_END.search(v): faults.append('field ends in cue word (%s)' % L)
        if L in 'TJDBPC' and CUE_START.search(v): faults.append('field opens with cue word (%s)' % L)
        if L in 'TJDBCP' and v.count('(') != v.count(')'): faults.append('unbalanced bracket (%s)' % L)
        if L in 'TJDBCP' and v.count('[') != v.count(']'): faults.append('unbalanced bracket (%s)' % L)
        if not re.search(r'[0-9A-Za-z\u00c0-\u024f]', v): faults.append('field of punctuation alone (%s)' % L)
    # text lost by the parser: a word of the line in no field
    src = re.sub(rb'\*[A-Z]', b' ', line).decode('cp1252')
    got = words(' '.join(x.decode('cp1252') for x in rec[1:]))
    lost = words(src) - got
    if lost and any(x.strip() for x in rec[1:]): faults.append('word lost by the parser %s' % sorted(lost)[:4])
    return faults


def main():
    global BIN
    ap = argparse.ArgumentParser()
    ap.add_argument('--bin', required=True)
    ap.add_argument('--out', required=True, help='folder for the files of each part')
    ap.add_argument('--control', default=os.path.join(ROOT, 'examples', 'Quillmark.txt'))
    ap.add_argument('--parts', default='core-good,ugly,grobid,synthetic,trial,train')
    ap.add_argument('--show', type=int, default=0, help='print N examples per pattern')
    args = ap.parse_args()
    BIN = os.path.abspath(args.bin)
    SHOW = args.show
    listed = subprocess.run([BIN, '--list-styles', '--control', args.control, '-'], input=b'',
                            stdout=subprocess.PIPE, check=True).stdout
    NSTYLES = len([l for l in listed.split(b'\n') if l.strip()])
    for part in args.parts.split(','):
        d = os.path.join(args.out, part)
        os.makedirs(d, exist_ok=True)
        lines = lines_of(part)
        open(os.path.join(d, 'Quillmark.txt'), 'wb').write(open(args.control, 'rb').read())
        open(os.path.join(d, 'refs.txt'), 'wb').write(b''.join(l + b'\r\n' for l in lines))
        run(['--mark', 'refs.txt'], d)
        run(['--split', '2', 'refs_marked.txt'], d)
        recs = me.read_table(os.path.join(d, 'refs_marked_t.txt'))
        marked = open(os.path.join(d, 'refs_marked.txt'), 'rb').read().split(b'\r\n')
        assert len(recs) == len(lines), (len(recs), len(lines))
        counts = collections.Counter(); ex = collections.defaultdict(list)
        def hit(key, i, text):
            """One more reference with the fault `key`."""
            counts[key] += 1
            if len(ex[key]) < SHOW: ex[key].append((i, text))
        per_ref = [set() for _ in lines]
        for i, (rec, ln) in enumerate(zip(recs, marked)):
            for fl in set(table_checks(rec, ln)):
                if fl.startswith('word lost'):
                    hit('table: word lost by the parser', i, fl + ' ' + ln.decode('cp1252')); continue
                hit('table: ' + fl, i, ln.decode('cp1252')); per_ref[i].add(fl)
        styl = collections.defaultdict(lambda: collections.defaultdict(list))
        for s in range(1, NSTYLES + 1):
            run(['--style', str(s), '-o', 's%d.rtf' % s, 'refs_marked.txt'], d)
            texts = rtf_text(os.path.join(d, 's%d.rtf' % s))
            assert len(texts) == len(lines), (s, len(texts), len(lines))
            for i, t in enumerate(texts):
                found = [name for name, rx in RENDER_PATTERNS if re.search(rx, t)]
                if run_together(recs[i], t): found.append(RUN_TOGETHER)
                found += lost_in_style(recs[i], t)
                for name in found:
                    styl[name][i].append(s)
                    if len(styl[name][i]) == 1: hit('style: ' + name, i, 's%d %s' % (s, t))
                    per_ref[i].add(name)
        # exports
        run(['--export', 'csl-json', 'refs_marked.txt'], d)
        run(['--export', 'bibtex', 'refs_marked.txt'], d)
        run(['--export', 'ris', 'refs_marked.txt'], d)
        js = json.load(open(os.path.join(d, 'refs_marked.json'), encoding='utf-8'))
        bib = open(os.path.join(d, 'refs_marked.bib'), encoding='utf-8').read().split('\n@')
        ris = open(os.path.join(d, 'refs_marked.ris'), encoding='utf-8').read().split('ER  -')
        exps = {'csl': [json.dumps(x, ensure_ascii=False) for x in js], 'bib': bib, 'ris': ris[:len(lines)]}
        for k, v in exps.items():
            if len(v) != len(lines): print('export count', k, len(v), len(lines)); continue
            for i, t in enumerate(v):
                for name, rx in RENDER_PATTERNS:
                    if name.startswith('initial-hyphen'): continue
                    if re.search(rx, t):
                        hit('export %s: %s' % (k, name), i, t.replace('\n', ' | ')[:300])
                if re.search(r'(booktitle = \{\{?|journal = \{\{?|"container-title": "|BT  - |JF  - |T2  - |JO  - )[Ii]n:? ', t):
                    hit('export %s: container opens with «In»' % k, i, t.replace('\n', ' | ')[:300])
                src = re.sub(rb'\*[A-Z]', b' ', marked[i]).decode('cp1252')
                lost = words(src) - words(t)
                if lost:
                    hit('export %s: word lost' % k, i, 'LOST=%s %s' % (sorted(lost)[:6], src))
        for name, d2 in styl.items():
            bys = collections.Counter(s for l in d2.values() for s in l)
            print('   styles of %s: %s' % (name, dict(sorted(bys.items()))))
        print('== %s (%d refs)' % (part, len(lines)))
        for k, n in sorted(counts.items(), key=lambda x: -x[1]):
            print('  %5d  %s' % (n, k))
            for i, t in ex[k]: print('        #%d %s' % (i + 1, t[:260]))
        json.dump({k: v for k, v in counts.items()}, open(os.path.join(d, 'counts.json'), 'w'))


main()
