#!/bin/sh
# Cross-builds quillmark.exe with MinGW-w64 and runs the whole test suite
# under Wine. Installs the cross compiler, Wine and the GoogleTest sources
# first when they are missing (Debian or Ubuntu, as root or with sudo).
set -eu

cd "$(dirname "$0")/.."

missing=""
for package in g++-mingw-w64-x86-64 wine wine64 googletest; do
  if ! dpkg -s "$package" >/dev/null 2>&1; then
    missing="$missing $package"
  fi
done

if [ -n "$missing" ]; then
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  echo "Installing:$missing"
  $sudo apt-get update
  # shellcheck disable=SC2086  # one word per package
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
fi

cmake --workflow --preset windows
