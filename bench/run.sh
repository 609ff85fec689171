#!/usr/bin/env bash
# Times Quillmark's conversion path end to end.
#
#   bench/run.sh          build the release preset, generate corpora of 1,000
#                         and 1,000,000 references, time style mode, the
#                         three split forms and the three exports on both
#                         (the default thread count), compare with `cat`
#                         (the I/O floor), time style mode and split form 2
#                         on 1, 2, 4, 8 and all cores and, when pandoc is
#                         installed, compare with
#                         `pandoc --citeproc` on 1,000 and 10,000 records;
#                         then the stage micro-benchmarks
#   bench/run.sh curve    growth curves: inputs of size N, 2N, 4N and 8N
#   bench/run.sh stages   only the stage micro-benchmarks
#   bench/run.sh threads  only the thread-count table on the large corpus
#   bench/run.sh mark     --mark on 1,000 and MARK_BIG (default 100,000)
#                         references without markers, and its growth curve on
#                         one hostile line of N, 2N, 4N and 8N words
#   bench/run.sh review   the review page: --review on 1,250 to 10,000
#                         references (time, memory, page size) and the page
#                         of 10,000 loaded in headless Chromium (review.py)
#
# Environment: WORK (corpus folder, default /tmp/quillmark-bench), RUNS (runs
# per median, default 5), BIG (size of the large corpus, default 1000000),
# QUILLMARK (a program to time instead of building the release preset),
# SEED (corpus seed, default 1).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
work=${WORK:-/tmp/quillmark-bench}
runs=${RUNS:-5}
big=${BIG:-1000000}
seed=${SEED:-1}
mode=${1:-all}

build() {
  if [[ -n "${QUILLMARK:-}" ]]; then
    program=$QUILLMARK
    stages=""
    return
  fi
  (cd "$root" && cmake --preset release >/dev/null &&
    cmake --build --preset release --target quillmark quillmark_stages_bench >/dev/null)
  program=$root/build/release/quillmark
  stages=$root/build/release/bench/quillmark_stages_bench
}

# generate FOLDER N [--csl]: a corpus, made again only when its inputs change.
generate() {
  local folder=$1 n=$2
  shift 2
  local stamp
  stamp="$(sha1sum "$here/generate.py" | cut -c1-12) $n $seed $*"
  if [[ -f "$folder/refs.txt" && "$(cat "$folder/.stamp" 2>/dev/null)" == "$stamp" ]]; then
    return
  fi
  python3 "$here/generate.py" --refs "$n" --seed "$seed" --out "$folder" "$@"
  echo "$stamp" >"$folder/.stamp"
}

# measure OUTPUT STDIN CMD...: the JSON line of measure.py.
measure() {
  local output=$1 answers=$2
  shift 2
  python3 "$here/measure.py" --runs "$runs" --stdin "$answers" --remove "$output" -- "$@"
}

# row LABEL REFS BYTES JSON FLOOR_JSON: one line of the table.
row() {
  python3 - "$@" <<'EOF'
import json, sys
label, refs, size, result, floor = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), \
    json.loads(sys.argv[4]), json.loads(sys.argv[5])
t = result["median_s"]
print("%-28s %10.4f s %8.3f s %14s %9.1f %9.1f %9.1f" % (
    label, t, result["cpu_s"], format(int(refs / t), ","), size / t / 1e6,
    result["maxrss_kib"] / 1024.0, t / floor["median_s"]))
EOF
}

header() {
  printf '%-28s %12s %10s %14s %9s %9s %9s\n' "$1" "median" "CPU" "refs/s" "MB/s" "RSS MiB" \
    "x cat"
}

# Style mode and the three split forms on one corpus.
time_corpus() {
  local folder=$1 n=$2
  local file=$folder/refs.txt size floor
  size=$(stat -c %s "$file")
  floor=$(python3 "$here/measure.py" --runs "$runs" -- sh -c "cat '$file' >/dev/null")
  header "$(printf "%'d references, %.1f MB" "$n" "$(echo "$size / 1000000" | bc -l)")"
  row "cat (I/O floor)" "$n" "$size" "$floor" "$floor"
  row "style 1 (RTF)" "$n" "$size" \
    "$(measure "$folder/refs.rtf" '1\n\n' "$program" "$file")" "$floor"
  row "split 1 (marked paragraph)" "$n" "$size" \
    "$(measure "$folder/refs_m.txt" '0\n1\n\n' "$program" "$file")" "$floor"
  row "split 2 (reference table)" "$n" "$size" \
    "$(measure "$folder/refs_t.txt" '0\n2\n\n' "$program" "$file")" "$floor"
  row "split 3 (Excel row)" "$n" "$size" \
    "$(measure "$folder/refs.xls" '0\n3\n\n' "$program" "$file")" "$floor"
  # The exports, asked for by option (keys given in source order as the entries are written).
  row "export csl-json" "$n" "$size" \
    "$(measure "$folder/refs.json" '' "$program" --export csl-json "$file")" "$floor"
  row "export bibtex" "$n" "$size" \
    "$(measure "$folder/refs.bib" '' "$program" --export bibtex "$file")" "$floor"
  row "export ris" "$n" "$size" \
    "$(measure "$folder/refs.ris" '' "$program" --export ris "$file")" "$floor"
  echo
}

# The scaling curve: style mode and split form 2 on 1, 2, 4, 8 and all cores.
time_threads() {
  local folder=$1 n=$2
  local file=$folder/refs.txt size floor count
  size=$(stat -c %s "$file")
  floor=$(python3 "$here/measure.py" --runs "$runs" -- sh -c "cat '$file' >/dev/null")
  header "$(printf "%'d references, by thread count" "$n")"
  row "cat (I/O floor)" "$n" "$size" "$floor" "$floor"
  for count in 1 2 4 8 "$(nproc)"; do
    row "style 1, $count threads" "$n" "$size" \
      "$(measure "$folder/refs.rtf" '1\n\n' "$program" --threads "$count" "$file")" "$floor"
    row "split 2, $count threads" "$n" "$size" \
      "$(measure "$folder/refs_t.txt" '0\n2\n\n' "$program" --threads "$count" "$file")" "$floor"
  done
  echo
}

time_pandoc() {
  if ! command -v pandoc >/dev/null; then
    echo "pandoc is not installed (apt-get install -y pandoc); comparison skipped"
    return
  fi
  echo "pandoc $(pandoc --version | head -1 | cut -d' ' -f2) --citeproc (default CSL style) to RTF," \
    "against style mode on the same records"
  printf '%-10s %14s %14s %10s\n' "refs" "pandoc refs/s" "style refs/s" "ratio"
  local n folder p q
  for n in 1000 10000; do
    folder=$work/csl-$n
    generate "$folder" "$n" --csl
    p=$(RUNS=3 python3 "$here/measure.py" --runs 3 --cwd "$folder" --remove "$folder/pandoc.rtf" -- \
      pandoc --citeproc -s -t rtf --bibliography refs.json -o pandoc.rtf nocite.md)
    q=$(measure "$folder/refs.rtf" '1\n\n' "$program" "$folder/refs.txt")
    python3 - "$n" "$p" "$q" <<'EOF'
import json, sys
n, p, q = int(sys.argv[1]), json.loads(sys.argv[2]), json.loads(sys.argv[3])
print("%-10s %14s %14s %9.0fx" % (format(n, ","), format(int(n / p["median_s"]), ","),
                                  format(int(n / q["median_s"]), ","),
                                  p["median_s"] / q["median_s"]))
EOF
  done
  echo
}

# curve KIND N: times style mode and split form 1 at N, 2N, 4N and 8N.
curve() {
  local kind=$1 n=$2 size folder prev_s="" prev_m="" s m
  printf '%-12s %12s %12s %8s %12s %8s\n' "$kind" "size" "style s" "ratio" "split 1 s" "ratio"
  for size in $n $((2 * n)) $((4 * n)) $((8 * n)); do
    folder=$work/curve-$kind-$size
    python3 "$here/generate.py" --curve "$kind" --size "$size" --out "$folder"
    s=$(measure "$folder/refs.rtf" '1\n\n' "$program" "$folder/refs.txt")
    m=$(measure "$folder/refs_m.txt" '0\n1\n\n' "$program" "$folder/refs.txt")
    python3 - "$size" "$s" "$m" "$prev_s" "$prev_m" <<'EOF'
import json, sys
size, s, m = int(sys.argv[1]), json.loads(sys.argv[2]), json.loads(sys.argv[3])
ratio = lambda now, prev: "%8.2f" % (now / json.loads(prev)["median_s"]) if prev else "%8s" % "-"
print("%-12s %12s %12.4f %s %12.4f %s" % ("", format(size, ","), s["median_s"],
      ratio(s["median_s"], sys.argv[4]), m["median_s"], ratio(m["median_s"], sys.argv[5])))
EOF
    prev_s=$s
    prev_m=$m
  done
}

# unmarked FOLDER N: the generated corpus with every field marker taken out.
unmarked() {
  local folder=$1 n=$2
  generate "$folder" "$n"
  if [[ ! -f "$folder/unmarked.txt" || "$folder/refs.txt" -nt "$folder/unmarked.txt" ]]; then
    sed 's/\*[A-Za-z]//g' "$folder/refs.txt" >"$folder/unmarked.txt"
  fi
}

time_mark() {
  local n folder file size floor
  for n in 1000 "${MARK_BIG:-100000}"; do
    folder=$work/refs-$n
    unmarked "$folder" "$n"
    file=$folder/unmarked.txt
    size=$(stat -c %s "$file")
    floor=$(python3 "$here/measure.py" --runs "$runs" -- sh -c "cat '$file' >/dev/null")
    header "$(printf "%'d references without markers, %.1f MB" "$n" "$(echo "$size / 1000000" | bc -l)")"
    row "cat (I/O floor)" "$n" "$size" "$floor" "$floor"
    row "--mark, one thread" "$n" "$size" \
      "$(measure "$folder/unmarked_marked.txt" '' "$program" --mark --threads 1 "$file")" "$floor"
    row "--mark, default threads" "$n" "$size" \
      "$(measure "$folder/unmarked_marked.txt" '' "$program" --mark "$file")" "$floor"
    echo
  done
  echo "--mark --threads 1 on one line of N words (ratio: time at N over time at N/2; 2.0 = linear)"
  printf '%-12s %12s %12s %8s %9s\n' "" "words" "--mark s" "ratio" "RSS MiB"
  local words prev="" m
  for words in 25000 50000 100000 200000; do
    folder=$work/mark-line-$words
    mkdir -p "$folder"
    python3 -c "
import sys
w = ['Oak,', 'A.', '(2001).', 'Growth', 'of', 'cells.', 'Journal', '12(3),', '34-56.', 'In']
sys.stdout.write(' '.join(w[i % len(w)] for i in range($words)) + '\\n')" >"$folder/refs.txt"
    m=$(measure "$folder/refs_marked.txt" '' "$program" --mark --threads 1 "$folder/refs.txt")
    python3 - "$words" "$m" "$prev" <<'EOF'
import json, sys
words, m = int(sys.argv[1]), json.loads(sys.argv[2])
ratio = "%8.2f" % (m["median_s"] / json.loads(sys.argv[3])["median_s"]) if sys.argv[3] else "%8s" % "-"
print("%-12s %12s %12.4f %s %9.1f" % ("", format(words, ","), m["median_s"], ratio,
                                     m["maxrss_kib"] / 1024.0))
EOF
    prev=$m
  done
}

run_stages() {
  if [[ -z "$stages" ]]; then
    echo "stage micro-benchmarks: build the release preset (QUILLMARK unset)"
    return
  fi
  "$stages" --benchmark_min_time=0.5
}

build
mkdir -p "$work"
echo "Quillmark benchmark: $(nproc) cores here (the program uses at most 16 by default);" \
  "$runs runs per median; program $program"
echo
case $mode in
  all)
    generate "$work/refs-1000" 1000
    generate "$work/refs-$big" "$big"
    time_corpus "$work/refs-1000" 1000
    time_corpus "$work/refs-$big" "$big"
    time_threads "$work/refs-$big" "$big"
    time_pandoc
    run_stages
    ;;
  curve)
    echo "Each ratio is the time at this size over the time at half of it (2.0 = linear)."
    curve long-line 1250000   # one line of 1.25 to 10 MB before its container
    curve unsplit 1250000     # the same without a container marker
    curve names 12500         # 12,500 to 100,000 names in field A
    curve commas 125000       # a name field of only commas
    curve blanks 125000       # a name field of blanks between two names
    curve segments 1250       # a journal template of 1,250 to 10,000 segments
    ;;
  stages)
    run_stages
    ;;
  threads)
    generate "$work/refs-$big" "$big"
    time_threads "$work/refs-$big" "$big"
    ;;
  mark)
    time_mark
    ;;
  review)
    python3 "$here/review.py" --program "$program" --work "$work" --runs "$runs"
    ;;
  *)
    echo "usage: bench/run.sh [all|curve|stages|threads|mark|review]" >&2
    exit 2
    ;;
esac
