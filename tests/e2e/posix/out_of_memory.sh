#!/bin/sh
# Running out of memory (an address-space limit below what one 20 MB line
# needs, above what a small list needs) ends with one line "quillmark: out of
# memory" and exit status 1, in the dialogue and in every mode, on one thread
# or several: no new file is left and an earlier output stays byte for byte.
. "$(dirname "$0")/common.sh"

references 3 >small.txt
awk 'BEGIN {
  printf "Oak A. (2001) "
  for (i = 0; i < 1900000; i++) printf "Title word "
  printf "*JJournal of Cells 12:34-56\r\n"
}' >refs.txt
limit_kb=100000

run_limited() {
  status=0
  (ulimit -v "$limit_kb"; quillmark "$@" <answers.txt >console.txt 2>stderr.txt) || status=$?
}

: >answers.txt
printf 'yesterday\r\n' >before.out
for args in "--style 1" "--style 2 --threads 4" "--split 1" "--split 2" "--split 3" \
  "--export csl-json" "--export bibtex" "--export ris" "--review" "--review --mark" "--mark"; do
  cp before.out earlier.out
  # shellcheck disable=SC2086  # the options are words
  run_limited $args -o earlier.out refs.txt
  [ "$status" -eq 1 ] || fail "$args: exit status $status"
  one_error_line stderr.txt '^quillmark: out of memory'
  cmp -s earlier.out before.out || fail "$args: the earlier output was changed"
  no_new_files_left

  # The limit leaves room for a small list.
  # shellcheck disable=SC2086
  run_limited $args -o small.out small.txt
  [ "$status" -eq 0 ] || fail "$args: a small list failed under the limit: $(cat stderr.txt)"
done

# The dialogue, replacing an earlier refs.rtf at the overwrite question.
cp before.out refs.rtf
printf '1\n\n\n' >answers.txt
run_limited refs.txt
[ "$status" -eq 1 ] || fail "dialogue: exit status $status"
one_error_line stderr.txt '^quillmark: out of memory'
cmp -s refs.rtf before.out || fail "dialogue: the earlier refs.rtf was changed"
no_new_files_left

# Without the limit the same line converts.
rm refs.rtf
quillmark --style 1 refs.txt 2>stderr.txt || fail "the 20 MB line failed without a limit"
[ "$(wc -c <refs.rtf)" -gt 20000000 ] || fail "the document lost the 20 MB line"
echo "ok"
