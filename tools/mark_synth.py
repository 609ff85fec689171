#!/usr/bin/env python3
"""Makes synthetic labelled references for training the marker.

Builds records from the field values of the training references (names,
titles, journals, books, publishers, places of data/marker-training/
train-core-good.tsv, never a development reference), renders them with
pandoc's citeproc in a fixed sample of the CSL styles of Debian's
citation-style-language-styles package, and labels every token of the output.
Each field value goes into the record between two private-use characters
that name its field, so the rendered text shows where each field lies
whatever the style does around it; the year is found by its digits, given
names and initials by the record's own names. Tokens between fields join a
neighbour as the joined-text files have them (see mark_data.gap_tag).

Writes OUT (default data/marker-training/train-synthetic.tsv) in the format
of the other training files. The output is committed: the build never runs
this script, and its result depends on the pandoc and style versions named
in data/marker-training/SOURCES.md.

    python3 tools/mark_synth.py [--styles 120] [--per-style 40] [--out FILE]

With --extras the records also hold what humanities, report and web lists
add to the fields (editions, years of the original, series and their numbers,
several places, bodies as authors, works without names, the date a page was
read; translators with --translators), and the words between the fields that lead into them
(«trans.», «[Online]», «Available from:») are labelled with them.

The held-out check tests/marking/data/dev-synthetic.xml: other styles, other
records, the field values of the core/good development part:

    python3 tools/mark_synth.py --styles 40 --per-style 15 --offset 10 --seed 77 \
        --values tests/marking/data/dev-core-good.xml --out /tmp/held.tsv \
        --xml tests/marking/data/dev-synthetic.xml
"""
import argparse, json, os, random, re, subprocess, sys, tempfile, unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mark_data import ROOT, clean, gap_tag  # noqa: E402

STYLES = '/usr/share/citation-style-language/styles'
CLOSE = '\ue0ff'
FIELDS = ['author', 'title', 'journal', 'volume', 'pages', 'doi', 'container-title', 'editor',
          'publisher', 'location', 'url', 'genre', 'edition', 'translator', 'collection-title', 'note']
OPEN = {f: chr(0xe001 + i) for i, f in enumerate(FIELDS)}
FIELD_OF = {v: k for k, v in OPEN.items()}


def wrap(field, text):
    return OPEN[field] + text + CLOSE


def pools(path, skip_markup=False):
    """Field values of the training references, tidied: {field: [values]} and the people."""
    values = {k: set() for k in ('title', 'journal', 'container-title', 'publisher', 'location', 'collection-title',
                                 'body')}
    families, givens = set(), set()
    name = re.compile(r"([A-Z][a-z\xe0-\xff'\-]{2,}(?: [A-Z][a-z\xe0-\xff'\-]{2,})?), "
                      r"((?:[A-Z]\. ?)+|[A-Z][a-z\xe0-\xff\-]{2,}(?: [A-Z]\.)?)(?=[,;.&]| and|$)")
    if path.endswith('.xml'):  # labelled XML, such as a development part
        import xml.etree.ElementTree as ET
        from mark_data import joined_fields
        rows = ['\t'.join(t + '\t' + x.decode('cp1252') for t, x in joined_fields(seq))
                for seq in ET.parse(path).getroot()]
    else:
        with open(path, 'rb') as fh:
            rows = fh.read().decode('cp1252', errors='replace').splitlines()
    for row in rows:
        parts = row.split('\t')
        for tag, text in zip(parts[0::2], parts[1::2]):
            if skip_markup and re.search('[<>?\ufffd]', text):  # markup, or bytes the source lost
                continue
            if tag == 'author' and BODY.search(text) and not re.search(r'\d|[,;&]| and ', text.strip(' .,')):
                values['body'].add(text.strip(' .,;:'))
            if tag == 'author':
                for fam, giv in name.findall(text):
                    families.add(fam)
                    givens.add(giv.strip())
            elif tag in values:
                v = re.sub(r'^(?:[Ii]n:?\s+)', '', text)
                v = v.strip(' .,;:()[]"\u201c\u201d\u2018\u2019\u00ab\u00bb')
                if 3 <= len(v) <= 160 and not re.search(r'\d{3,}', v) or tag == 'title' and len(v) > 8:
                    values[tag].add(v)
    out = {k: sorted(v) for k, v in values.items()}
    return out, sorted(families), sorted(givens)


def person(rng, families, givens, field):
    return {'family': wrap(field, rng.choice(families)), 'given': rng.choice(givens)}


# A name list that is a body («World Health Organization», «Institut für Sozialforschung»)
BODY = re.compile(r'\b(Institute|Department|Society|Association|Organi[sz]ation|Ministry|Bureau|Commission|Council|'
                  r'Agency|Office|Board|Committee|Foundation|Cent(?:er|re)|Institut\w*|Verband|Ministère|'
                  r'Ministerium|Bundesamt|Société|Academy|Akademie|Union|Survey|Service|Group)\b')
# The term a style writes after an edition's number, in the languages of the locales
EDITION_TERM = re.compile(r"^\(?(?:ed|edn|edition|Aufl|Auflage|éd|édition|ed\.? rev|Ausg|edición|edizione|"
                          r"ed\.\)|edn\.\))[.,;:)]*$", re.I)
ORDINAL = {'de': '{}.', 'fr': '{}e', 'it': '{}a', 'es': '{}a'}


def ordinal(n, lang):
    if lang and lang[:2] in ORDINAL:
        return ORDINAL[lang[:2]].format(n)
    return f'{n}' + ('th' if 10 <= n % 100 <= 20 else {1: 'st', 2: 'nd', 3: 'rd'}.get(n % 10, 'th'))


MONTHS = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October',
          'November', 'December']


def extras(rng, rec, kind, year, pool, families, givens, lang, translators):
    """--extras: what humanities and report lists hold besides the fields (editions, translators, the year
    of the original, series with their numbers, several places, bodies as authors, works without names,
    the date a web page was read). Labels: edition, translator, collection-title and note are fields of
    no role; a series number is a volume, as the labelled files have it. `translators`: the share of books
    and chapters with translators (--translators)."""
    if kind in ('book', 'chapter', 'report', 'thesis') and rng.random() < 0.12:
        rec['edition'] = wrap('edition', ordinal(rng.randint(2, 9), lang))
    if kind in ('book', 'chapter') and rng.random() < translators:
        rec['translator'] = [person(rng, families, givens, 'translator') for _ in range(rng.randint(1, 2))]
    if kind in ('book', 'chapter') and rng.random() < 0.05:
        rec['original-date'] = {'literal': wrap('note', str(rng.randint(1600, max(1601, year - 10))))}
    if kind in ('book', 'chapter', 'paper-conference', 'report') and pool['collection-title'] and \
            rng.random() < 0.12:
        rec['collection-title'] = wrap('collection-title', rng.choice(pool['collection-title']))
        if rng.random() < 0.7:
            rec['collection-number'] = wrap('volume', str(rng.randint(1, 400)))
    if 'publisher-place' in rec and rng.random() < 0.08:
        places = [p for p in pool['location'] if re.fullmatch(r'[A-Z][a-z\xe0-\xff]+', p)]
        if places:
            rec['publisher-place'] = wrap('location', rng.choice(places) + rng.choice(['; ', '/', ' and ', ' – ', ', ']) +
                                          rng.choice(places))
    if pool['body'] and rng.random() < 0.05:
        rec['author'] = [{'literal': wrap('author', rng.choice(pool['body']))}]
    elif kind in ('book', 'report', 'webpage', 'article-newspaper') and rng.random() < 0.08:
        del rec['author']
    if 'URL' in rec and rng.random() < 0.6:
        m = rng.randint(1, 12)
        rec['accessed'] = {'literal': wrap('note', rng.choice([f'{MONTHS[m - 1]} {rng.randint(1, 28)}, {year + 1}',
                                                               f'{rng.randint(1, 28)} {MONTHS[m - 1]} {year + 1}',
                                                               f'{year + 1}-{m:02d}-{rng.randint(1, 28):02d}']))}


REPORTS = ['Technical Report', 'Tech. Rep.', 'Working Paper', 'Discussion Paper', 'Research Report',
           'Arbeitspapier', 'Forschungsbericht', 'Rapport technique']
SITES = ['example', 'archive', 'library', 'institute', 'data', 'museum']


def record(rng, i, pool, families, givens, more_kinds=False, more=False, lang=None, translators=0.0):
    """A CSL record with every field value wrapped, and what is needed to label it."""
    kinds, shares = ['article-journal', 'chapter', 'book', 'paper-conference', 'thesis'], [50, 18, 20, 7, 5]
    if more_kinds:
        kinds, shares = kinds + ['report', 'article-newspaper', 'webpage'], shares + [8, 4, 4]
    kind = rng.choices(kinds, shares)[0]
    year = rng.randint(1950, 2023)
    people = [person(rng, families, givens, 'author') for _ in range(rng.choices([1, 2, 3, 4, 8], [30, 30, 20, 12, 8])[0])]
    rec = {'id': f'r{i}', 'type': kind, 'author': people, 'issued': {'date-parts': [[year]]},
           'title': wrap('title', rng.choice(pool['title']))}
    first = rng.randint(1, 2000)
    pages = f'{first}-{first + rng.randint(1, 40)}'
    if kind == 'article-journal':
        rec['container-title'] = wrap('journal', rng.choice(pool['journal']))
        rec['volume'] = wrap('volume', str(rng.randint(1, 300)))
        if rng.random() < 0.35:
            rec['issue'] = wrap('volume', str(rng.randint(1, 12)))
        if rng.random() < 0.95:
            rec['page'] = wrap('pages', pages)
        if rng.random() < 0.2:
            rec['DOI'] = wrap('doi', f'10.{rng.randint(1000, 9999)}/{rng.choice("abcdefgh")}{rng.randint(100, 99999)}')
    elif kind in ('chapter', 'paper-conference'):
        rec['container-title'] = wrap('container-title', rng.choice(pool['container-title']))
        if kind == 'chapter' or rng.random() < 0.3:
            rec['editor'] = [person(rng, families, givens, 'editor') for _ in range(rng.randint(1, 3))]
        rec['page'] = wrap('pages', pages)
        rec['publisher'] = wrap('publisher', rng.choice(pool['publisher']))
        rec['publisher-place'] = wrap('location', rng.choice(pool['location']))
    elif kind == 'article-newspaper':
        rec['container-title'] = wrap('journal', rng.choice(pool['journal']))
        if rng.random() < 0.5:
            rec['page'] = wrap('pages', str(rng.randint(1, 40)))
    elif kind == 'webpage':
        rec['URL'] = wrap('url', f'https://www.{rng.choice(SITES)}.{rng.choice(["org", "com", "de", "fr"])}/'
                          f'{rng.choice(["report", "doc", "pub", "items"])}/{rng.randint(1, 99999)}')
    else:
        rec['publisher'] = wrap('publisher', rng.choice(pool['publisher']))
        if rng.random() < 0.8:
            rec['publisher-place'] = wrap('location', rng.choice(pool['location']))
        if kind == 'report':
            rec['genre'] = wrap('genre', rng.choice(REPORTS))
            if rng.random() < 0.6:
                rec['number'] = wrap('genre', str(rng.randint(1, 999)))
        if kind == 'thesis':
            rec['genre'] = wrap('genre', rng.choice(['PhD thesis', 'Master\'s thesis', 'Dissertation']))
    if 'URL' not in rec and rng.random() < 0.08:
        rec['URL'] = wrap('url', f'http://www.{rng.choice(["example", "archive", "library"])}.org/'
                          f'{rng.randint(1, 9999)}')
    if more:
        extras(rng, rec, kind, year, pool, families, givens, lang, translators)
    given = set()
    for p in rec.get('author', []) + rec.get('editor', []) + rec.get('translator', []):
        if 'given' not in p:
            continue
        for w in re.findall(r"[^\s.\-]+", p['given']):
            given.add(w.lower())
            given.add(w[0].lower())
    return rec, year, given


# --extras also labels, between the fields, the cue words of translators («trans.», «Übers.») with the
# translators, «u. a.» with the names, a medium («[Online]», «[en ligne]») and the words that lead to a web
# address («Available from:», «Retrieved from») as fields of no role, and «(Éd.)» like «(Ed.)».
EXTRA_LABELS = False
TRANSLATOR_CUES = {'trans', 'transl', 'tran', 'tr', 'übers', 'ubers', 'trad', 'traduit', 'traduction', 'übersetzt',
                   'ubersetzt', 'translated', 'by', 'von', 'par', 'de', 'aus', 'dem', 'from', 'the'}
MEDIUM = re.compile(r'^[\[(<]?(?:online|en ligne|internet|online-ausg\.?|electronic)[\])>]?[.,:;]*$', re.I)


def between(words, tags, i):
    """The label of a token of no field, as gap_tag gives it, with --extras' cases before it."""
    word = words[i][0]
    before = tags[i - 1] if i else None
    after = next((x for x in tags[i + 1:] if x), None)
    if EXTRA_LABELS:
        bare = unicodedata.normalize('NFKD', word.lower())
        bare = re.sub(r'[^a-z]+', '', bare)
        if before == 'translator' and bare in TRANSLATOR_CUES:
            return 'translator'
        if before == 'author' and bare in ('u', 'a', 'ua', 'et', 'al'):
            return 'author'
        if MEDIUM.match(word):
            return 'medium'
        if after == 'url' and not re.search(r'\d', word):
            return 'source'
        if bare in ('ed', 'eds', 'dir', 'coord') and before in ('author', 'editor'):
            return before
    return before if before and before == after else gap_tag(word, before, after)


def label(entry, year, given):
    """The rendered entry as runs of (tag, bytes), or None when it cannot be labelled."""
    text, owner, field = [], [], None
    for ch in entry:
        if ch in FIELD_OF:
            field = FIELD_OF[ch]
        elif ch == CLOSE:
            field = None
        else:
            text.append(ch)
            owner.append(field)
    text = clean(''.join(text))
    if len(text) != len(owner):
        return None
    at = next((m.start() for m in re.finditer(str(year), text)
               if all(o is None for o in owner[m.start():m.end()])), -1)
    if at < 0:
        return None
    for i in range(at, at + 4):
        owner[i] = 'date'
    words = [(m.group(0), next((owner[i] for i in range(m.start(), m.end()) if owner[i]), None))
             for m in re.finditer(r'[^\x00-\x20\u00a0]+', text)]
    tags = [t for _, t in words]
    if tags and tags[0] is None and re.fullmatch(r'[\[(]?\d{1,3}[\]).]?\.?', words[0][0]):
        tags[0] = 'citation-number'

    def is_name_part(word):
        core = word.strip(',.;:()').lower()
        return bool(core) and (core in given or core in ('et', 'al', 'and', '&') or
                               all(c in given for c in re.sub(r'[.\-\s]', '', core)) and
                               re.fullmatch(r'(?:[a-z]\.?-?)+', core) is not None)

    changed = True
    while changed:
        changed = False
        for i, t in enumerate(tags):
            if t is not None or not is_name_part(words[i][0]):
                continue
            near = [tags[j] for j in (i - 1, i + 1) if 0 <= j < len(tags)]
            for n in near:
                if n in ('author', 'editor', 'translator'):
                    tags[i] = n
                    changed = True
                    break
    for i, t in enumerate(tags):  # the term after an edition's number («2nd ed.», «3. Aufl.») is the edition's
        if t is None and i and tags[i - 1] == 'edition' and EDITION_TERM.match(words[i][0]):
            tags[i] = 'edition'
    for i, t in enumerate(tags):
        if t is None:
            tags[i] = between(words, tags, i)
    runs = []
    for (word, _), tag in zip(words, tags):
        b = word.encode('cp1252', errors='replace')
        if runs and runs[-1][0] == tag:
            runs[-1] = (tag, runs[-1][1] + b' ' + b)
        else:
            runs.append((tag, b))
    return runs


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--styles', type=int, default=120)
    ap.add_argument('--per-style', type=int, default=40)
    ap.add_argument('--seed', type=int, default=1812)
    ap.add_argument('--offset', type=int, default=0, help='start the sample of styles here (another sample '
                    'for a held-out check)')
    ap.add_argument('--values', action='append',
                    help='a training file (or labelled XML) whose field values the records take; may be '
                    'given more than once (default: the core/good training file)')
    ap.add_argument('--skip-markup', action='store_true',
                    help='leave out field values holding markup («<italic>») or lost bytes («?»)')
    ap.add_argument('--pick', help='take the styles whose file names match this regular expression '
                    'instead of a sample (never one of the held-out styles or a variant of one)')
    ap.add_argument('--langs', help='comma-separated locales, one drawn per style for the terms '
                    'a style does not fix itself (default: pandoc\'s)')
    ap.add_argument('--more-kinds', action='store_true',
                    help='records of reports, newspaper articles and web pages as well')
    ap.add_argument('--extras', action='store_true',
                    help='editions, translators, original years, series, several places, bodies as authors, '
                    'works without names and the dates web pages were read (see extras)')
    # Translators at 4 % of the books and chapters taught the model to take a publisher written with
    # initials («W. H. Freeman», «C. H. Beck») for other text, so the works file has none.
    ap.add_argument('--translators', type=float, default=0.0,
                    help='with --extras: the share of books and chapters with translators')
    ap.add_argument('--sample', action='store_true',
                    help='with --pick: a random sample of the matching styles rather than the first ones')
    ap.add_argument('--xml', help='also write the references as labelled XML, for the evaluation script')
    ap.add_argument('--out', default=os.path.join(ROOT, 'data', 'marker-training', 'train-synthetic.tsv'))
    args = ap.parse_args()
    rng = random.Random(args.seed)
    global EXTRA_LABELS
    EXTRA_LABELS = args.extras
    pool, families, givens = {}, set(), set()
    for path in args.values or [os.path.join(ROOT, 'data', 'marker-training', 'train-core-good.tsv')]:
        p, f, g = pools(path, args.skip_markup)
        for k, v in p.items():
            pool.setdefault(k, set()).update(v)
        families.update(f)
        givens.update(g)
    pool = {k: sorted(v) for k, v in pool.items()}
    families, givens = sorted(families), sorted(givens)
    styles = sorted(f for f in os.listdir(STYLES) if f.endswith('.csl'))
    if args.pick:
        # The held-out sample (see the top) and styles named like one of them stay out.
        held = styles[10::max(1, len(styles) // 40)][:40]
        stems = {'-'.join(h[:-4].split('-')[:2]) for h in held}
        styles = [f for f in styles if re.search(args.pick, f) and f not in held and
                  '-'.join(f[:-4].split('-')[:2]) not in stems]
        if args.sample:
            styles = sorted(rng.sample(styles, min(args.styles, len(styles))))
        styles = styles[:args.styles]
    else:
        styles = styles[args.offset::max(1, len(styles) // args.styles)][:args.styles]
    langs = args.langs.split(',') if args.langs else [None]
    rows, used = [], 0
    with tempfile.TemporaryDirectory(prefix='qm_synth_') as tmp:
        doc = os.path.join(tmp, 'doc.md')
        for style in styles:
            lang = rng.choice(langs)
            with open(doc, 'w') as fh:
                fh.write("---\nnocite: '@*'\n" + (f'lang: {lang}\n' if lang else '') + "---\n")
            made = [record(rng, i, pool, families, givens, args.more_kinds, args.extras, lang, args.translators)
                    for i in range(args.per_style)]
            bib = os.path.join(tmp, 'refs.json')
            with open(bib, 'w') as fh:
                json.dump([r for r, _, _ in made], fh)
            p = subprocess.run(['pandoc', doc, '-t', 'plain', '--wrap=none', '--citeproc',
                                '--csl', os.path.join(STYLES, style), '--bibliography', bib],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            entries = [e.strip() for e in p.stdout.split('\n\n') if e.strip()]
            if p.returncode != 0 or len(entries) != len(made):
                continue
            # The entries come sorted by the style: find each record by its title.
            by_title = {r['title']: (y, g) for r, y, g in made}
            kept = 0
            for e in entries:
                m = re.search(OPEN['title'] + '[^' + CLOSE + ']*' + CLOSE, e)
                key = m and next((t for t in by_title if t.lower() == m.group(0).lower()), None)
                runs = key and label(e.replace('\n', ' '), *by_title[key])
                if runs:
                    rows.append(b'\t'.join(t.encode() + b'\t' + x for t, x in runs))
                    kept += 1
            used += kept > 0
    with open(args.out, 'wb') as fh:
        fh.write(b''.join(r + b'\n' for r in rows))
    if args.xml:
        import xml.etree.ElementTree as ET
        root = ET.Element('dataset')
        for r in rows:
            seq = ET.SubElement(root, 'sequence')
            parts = r.decode('cp1252').split('\t')
            for tag, text in zip(parts[0::2], parts[1::2]):
                ET.SubElement(seq, tag).text = text
        ET.ElementTree(root).write(args.xml, encoding='UTF-8', xml_declaration=True)
    print(f'{len(rows)} synthetic references from {used} styles')


if __name__ == '__main__':
    main()
