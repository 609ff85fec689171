#!/usr/bin/env bash
# Runs two builds of the program on the benchmark inputs in every mode (each
# style of the control file and the three split forms) and compares their
# outputs byte for byte. Used to show that a speed change keeps the output.
#
#   bench/compare_outputs.sh CANDIDATE REFERENCE
#   bench/compare_outputs.sh --threads CHUNKED
#
# Both forms compare the three export formats as well. The second form
# compares one program with itself: the default thread count and eight
# threads with small chunks (so that even the small inputs are cut into
# many) against --threads 1, in every mode, in --mark as well. CHUNKED is
# the test build's program that takes --chunk-size
# (build/<preset>/tests/e2e/quillmark_chunked).
#
# REFERENCE is typically the commit before the change, built elsewhere:
#   git -C /work/main archive <commit> | tar -x -C /tmp/quillmark-ref &&
#   cmake -S /tmp/quillmark-ref -B /tmp/quillmark-ref/build -G Ninja \
#     -DCMAKE_BUILD_TYPE=Release -DQUILLMARK_BUILD_TESTS=OFF &&
#   cmake --build /tmp/quillmark-ref/build --target quillmark
# Environment: WORK (inputs and outputs, default /tmp/quillmark-compare),
# REFS (size of the corpus, default 200000). Exit status 1 on any difference.
set -euo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: bench/compare_outputs.sh CANDIDATE REFERENCE | --threads CHUNKED" >&2
  exit 2
fi
if [[ $1 == --threads ]]; then
  reference=$(realpath "$2")
  reference_args=(--threads 1)
  candidates=("$reference" "$reference --threads 8 --chunk-size 4096")
  with_mark=1
else
  reference=$(realpath "$2")
  reference_args=()
  candidates=("$(realpath "$1")")
  with_mark=0
fi
here=$(cd "$(dirname "$0")" && pwd)
work=${WORK:-/tmp/quillmark-compare}
refs=${REFS:-200000}
mkdir -p "$work"

# The inputs: a corpus of another seed than run.sh uses, and small versions of
# the growth-curve inputs (long lines, long name lists, runs of commas and
# blanks, a long template).
inputs=()
add_input() {
  local folder=$work/input-$1
  shift
  if [[ ! -f "$folder/refs.txt" ]]; then
    python3 "$here/generate.py" --out "$folder" "$@"
  fi
  inputs+=("$folder")
}
add_input corpus --refs "$refs" --seed 2
add_input long-line --curve long-line --size 200000
add_input unsplit --curve unsplit --size 200000
add_input names --curve names --size 5000
add_input commas --curve commas --size 20000
add_input blanks --curve blanks --size 20000
add_input segments --curve segments --size 2000

# style_count FOLDER: how many styles its control file holds.
style_count() {
  python3 - "$1/Quillmark.txt" <<'EOF'
import sys
lines = open(sys.argv[1], "rb").read().split(b"\r\n")
k = next(i for i, l in enumerate(lines) if l.startswith(b"***")) + 1
count = 0
while k + 6 < len(lines):
    count += 1
    k += 6
    if lines[k].startswith(b"***"):
        break
    k += 1
print(count)
EOF
}

# convert FOLDER ANSWERS OUTPUT SAVED PROGRAM [ARGS...]: one run, its output
# kept as SAVED.
convert() {
  local folder=$1 answers=$2 output=$3 saved=$4
  shift 4
  rm -f "$folder/$output"
  printf "$answers" | "$@" "$folder/refs.txt" >/dev/null 2>&1 || true
  mv "$folder/$output" "$saved"
}

failures=0
checks=0
for folder in "${inputs[@]}"; do
  # Each mode: name, output file, answers, options.
  modes=()
  for ((style = 1; style <= $(style_count "$folder"); ++style)); do
    modes+=("style-$style|refs.rtf|$style\n\n|")
  done
  modes+=("split-1|refs_m.txt|0\n1\n\n|" "split-2|refs_t.txt|0\n2\n\n|" "split-3|refs.xls|0\n3\n\n|")
  modes+=("csl-json|refs.json||--export csl-json" "bibtex|refs.bib||--export bibtex"
    "ris|refs.ris||--export ris")
  if ((with_mark)); then
    modes+=("mark|refs_marked.txt||--mark")
  fi
  for mode in "${modes[@]}"; do
    IFS='|' read -r name output answers options <<<"$mode"
    # shellcheck disable=SC2086  # the options are words
    convert "$folder" "$answers" "$output" "$folder/reference.out" \
      "$reference" "${reference_args[@]}" $options
    for candidate in "${candidates[@]}"; do
      # shellcheck disable=SC2086  # the candidate's own options are words
      convert "$folder" "$answers" "$output" "$folder/candidate.out" $candidate $options
      checks=$((checks + 1))
      if ! cmp -s "$folder/reference.out" "$folder/candidate.out"; then
        echo "DIFFERENT: $(basename "$folder") $name ($candidate)"
        cmp "$folder/reference.out" "$folder/candidate.out" | head -1 || true
        failures=$((failures + 1))
      fi
    done
  done
  rm -f "$folder/reference.out" "$folder/candidate.out"
done

if ((failures > 0)); then
  echo "$failures of $checks outputs differ"
  exit 1
fi
echo "all $checks outputs identical"
