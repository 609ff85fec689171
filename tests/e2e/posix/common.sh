# Shared by the POSIX run tests: arguments, a fresh work folder, a generated
# source, and the checks every test makes.
#   $1 the program, $2 a control file, $3 the work folder,
#   $4 (optional) the emulator that runs the program (Wine for a Windows build)
set -eu
program=$1
control=$2
work=$3
emulator=${4:-}

# Runs the program, through the emulator when there is one.
quillmark() {
  if [ -n "$emulator" ]; then "$emulator" "$program" "$@"; else "$program" "$@"; fi
}

# The same in place of the calling shell: a background job of this is the
# program itself, so its exit status and its signals are the program's.
exec_quillmark() {
  if [ -n "$emulator" ]; then exec "$emulator" "$program" "$@"; else exec "$program" "$@"; fi
}
rm -rf "$work"
mkdir -p "$work"
cd "$work"
cp "$control" Quillmark.txt

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# `count` reference lines; the first holds a Windows-1252 byte, so the
# program knows the encoding at once and needs no pass over all of it.
references() {
  awk -v n="$1" 'BEGIN {
    printf "M\351ller K. (2001) Growth of cells. *JJournal of Cells 12:34-56\r\n"
    for (i = 1; i < n; i++) printf "Oak A., Elm B. (%d) Title %d. *JJournal of Cells %d:1-2\r\n", 1900 + i % 100, i, i
  }'
}

# No new file of the program may be left in the work folder.
no_new_files_left() {
  if ls -a | grep -q 'quillmark-'; then fail "new file left behind: $(ls -a | grep 'quillmark-')"; fi
}

# Exactly one line on standard error, matching $2.
one_error_line() {
  [ "$(wc -l <"$1")" -eq 1 ] || fail "standard error is not one line: $(cat "$1")"
  grep -q "$2" "$1" || fail "standard error '$(cat "$1")' does not match '$2'"
}
