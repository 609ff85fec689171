#!/usr/bin/env bash
# Continuous integration: builds the fuzz targets (clang, libFuzzer, ASan and
# UBSan) and runs all of them at once for 60 seconds each. Any finding fails
# the job; the failing input is listed, to be kept under
# tests/fuzz_regressions/<target>/ once fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
QUILLMARK_FUZZ_BUILD=build/fuzz-ci fuzz/run.sh "${QUILLMARK_FUZZ_SECONDS:-60}"
