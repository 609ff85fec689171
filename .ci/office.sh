#!/usr/bin/env bash
# Runs the office test (label "office"): the program's documents opened in
# LibreOffice, run headless. Installs LibreOffice Writer and Calc without
# their desktop parts, and the PDF tools, when they are missing (Debian or
# Ubuntu, as root or with sudo), then fails unless the test really ran and
# passed: a skipped test counts as a failure here.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(libreoffice-writer-nogui libreoffice-calc-nogui poppler-utils)
missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if ((${#missing[@]})); then
  if [[ $(id -u) -eq 0 ]]; then sudo=(); else sudo=(sudo); fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

build=build/default
if [[ ! -f $build/CTestTestfile.cmake ]]; then
  cmake --preset default
fi
cmake --build --preset default

log=$(mktemp)
trap 'rm -f "$log"' EXIT
ctest --test-dir "$build" -L office --no-tests=error --output-on-failure 2>&1 | tee "$log"
if ! grep -Eq 'office\.documents \.+ +Passed' "$log" || grep -q 'Skipped' "$log"; then
  echo "office.sh: the office test did not run to a pass" >&2
  exit 1
fi
