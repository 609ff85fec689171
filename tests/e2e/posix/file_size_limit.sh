#!/bin/sh
# A write that the file-size limit stops (SIGXFSZ ignored, so write fails
# with EFBIG) changes no file: no output is left behind, and an earlier
# output stays byte for byte.
. "$(dirname "$0")/common.sh"

references 20000 >refs.txt

run_limited() {
  status=0
  (trap '' XFSZ; ulimit -f 64; printf "$1" | quillmark refs.txt >console.txt 2>stderr.txt) ||
    status=$?
}

# Without an earlier output.
run_limited '1\n\n'
[ "$status" -eq 1 ] || fail "exit status $status without an earlier output"
one_error_line stderr.txt '^quillmark: cannot write refs.rtf: '
[ ! -e refs.rtf ] || fail "a cut-off refs.rtf was left"
no_new_files_left

# With an earlier output, replaced at the overwrite question.
printf 'yesterday\r\n' >refs.rtf
cp refs.rtf before.rtf
run_limited '1\n\n\n'
[ "$status" -eq 1 ] || fail "exit status $status with an earlier output"
one_error_line stderr.txt '^quillmark: cannot write refs.rtf: '
cmp -s refs.rtf before.rtf || fail "the earlier refs.rtf was changed"
no_new_files_left

# Without the limit the same run writes the whole document.
printf '1\n\n\n' | quillmark refs.txt >console.txt 2>stderr.txt || fail "unlimited run failed"
[ "$(wc -c <refs.rtf)" -gt 65536 ] || fail "the document is smaller than the limit"
tail -c 7 refs.rtf | grep -q '\\par}' || fail "the document has no trailer"
no_new_files_left
echo "ok"
