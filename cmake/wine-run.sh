#!/bin/sh
# Runs a Windows program under Wine in a private, headless prefix, so builds
# and tests neither touch the user's own Wine set-up nor need an X server.
# The first use initialises the prefix, once, under a lock, because CTest may
# start several programs at the same moment.
base="${TMPDIR:-/tmp}/quillmark-wine"
mkdir -p "$base/home"
export WINEPREFIX="$base/prefix"
export HOME="$base/home"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
export WINEARCH=win64
unset DISPLAY

if [ ! -f "$WINEPREFIX/.quillmark-ready" ]; then
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.quillmark-ready" ]; then
      wine wineboot --init >/dev/null 2>&1 </dev/null
      wineserver --wait >/dev/null 2>&1
      touch "$WINEPREFIX/.quillmark-ready"
    fi
  ) 9>"$base/init.lock"
fi

exec wine "$@"
