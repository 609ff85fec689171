#!/bin/sh
# Runs a Windows program under Wine in a private, headless prefix, so builds
# and tests neither touch the user's own Wine set-up nor need an X server.
base="${TMPDIR:-/tmp}/quillmark-wine"
mkdir -p "$base/home"
export WINEPREFIX="$base/prefix"
export HOME="$base/home"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
export WINEARCH=win64
unset DISPLAY

# Under a lock, because CTest may start several programs at the same moment:
# the first use initialises the prefix; and when no Wine server runs, one is
# started here together with Wine's own background services, all detached
# from our output. Started by the program itself, they would inherit its
# pipes and hold them open while they linger, and CTest would wait for them
# after every test. None of them may keep the lock either.
(
  flock 9
  if [ ! -f "$WINEPREFIX/.quillmark-ready" ]; then
    wine wineboot --init </dev/null >/dev/null 2>&1 9>&-
    wineserver --wait </dev/null >/dev/null 2>&1 9>&-
    touch "$WINEPREFIX/.quillmark-ready"
  fi
  if wineserver -p5 </dev/null >/dev/null 2>&1 9>&-; then
    wine wineboot </dev/null >/dev/null 2>&1 9>&-
  fi
) 9>"$base/lock"

exec wine "$@"
