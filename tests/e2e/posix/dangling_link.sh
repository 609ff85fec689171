#!/bin/sh
# An output that is a symbolic link to a missing file is refused, in the
# dialogue and with options: one line "cannot write NAME: a link to a
# missing file", exit status 1, the link left as it is and nothing created
# where it points. A link to an existing file is followed as before.
. "$(dirname "$0")/common.sh"

references 3 >refs.txt
ln -s missing.rtf refs.rtf

status=0
quillmark --style 1 refs.txt >console.txt 2>stderr.txt || status=$?
[ "$status" -eq 1 ] || fail "--style: exit status $status"
one_error_line stderr.txt '^quillmark: cannot write refs.rtf: a link to a missing file$'

status=0
printf '1\n\n' | quillmark refs.txt >console.txt 2>stderr.txt || status=$?
[ "$status" -eq 1 ] || fail "dialogue: exit status $status"
one_error_line stderr.txt '^quillmark: cannot write refs.rtf: a link to a missing file$'
grep -q 'seems to be used by another process' console.txt || fail "dialogue: no console message"

[ -L refs.rtf ] || fail "the link was replaced"
[ ! -e missing.rtf ] || fail "a file was created where the link points"
no_new_files_left

# A link to an existing file: the file it points to gets the document.
printf 'yesterday\r\n' >missing.rtf
quillmark --style 1 refs.txt 2>stderr.txt || fail "a link to an existing file was refused"
[ -L refs.rtf ] || fail "the link to an existing file was replaced"
grep -q 'rtf1' missing.rtf || fail "the linked file did not get the document"
echo "ok"
