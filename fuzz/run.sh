#!/usr/bin/env bash
# Builds the fuzz targets and runs each for SECONDS seconds (default 60), all
# at once, one process per target.
#   fuzz/run.sh [SECONDS] [TARGET...]
# Build folder: build/fuzz (override with QUILLMARK_FUZZ_BUILD). The corpus a
# run grows stays in <build>/work/<target>, seeded from fuzz/corpus/<target>;
# a failing input lands in <build>/artifacts/<target>/ and is printed at the
# end. Copy it into tests/fuzz_regressions/<target>/ so the test suite
# replays it. Exit status 1 when any target found something.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
build=${QUILLMARK_FUZZ_BUILD:-build/fuzz}
all_targets=(parse_reference normalize_names format_names render_template finish_rtf_line whole_run transcode mark_reference options review_page exports typed_exports wrapped_list)
targets=("${@:-${all_targets[@]}}")

# Longest input per target: a few source lines' worth, a whole small run.
max_len() {
  case $1 in
    whole_run) echo 8192 ;;
    parse_reference | render_template | transcode | mark_reference | review_page | exports | typed_exports | wrapped_list) echo 4096 ;;
    options) echo 512 ;;
    *) echo 1500 ;;
  esac
}

cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" >/dev/null

pids=()
for target in "${targets[@]}"; do
  mkdir -p "$build/work/$target" "$build/artifacts/$target"
  "$build/fuzz_$target" -max_total_time="$seconds" -max_len="$(max_len "$target")" \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$target/" \
    "$build/work/$target" "fuzz/corpus/$target" >"$build/$target.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then status=ok; else status=FOUND; failed=1; fi
  execs=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$build/$target.log" | grep -o '[0-9]*$' || true)
  corpus=$(ls "$build/work/$target" | wc -l)
  printf '%-16s %-5s %8s exec/s  corpus %s\n' "$target" "$status" "${execs:-?}" "$corpus"
  if [[ $status == FOUND ]]; then
    grep -E 'property failed|ERROR:|SUMMARY:' "$build/$target.log" | head -5 || true
    ls "$build/artifacts/$target"
  fi
done
exit $failed
