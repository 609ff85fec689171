#!/bin/bash
# Two runs that write the same output at once each leave a complete file:
# whichever finishes later wins, and the file is never a mixture.
. "$(dirname "$0")/common.sh"
set -m  # background jobs in their own process groups
trap 'for job in $(jobs -p); do kill -- "-$job" 2>/dev/null; done' EXIT

# The documents each run makes, from ordinary copies of the two sources.
mkdir expected
cp Quillmark.txt expected/
references 20000 >expected/a.txt
references 30000 | sed 's/Title/Heading/' >expected/b.txt
(cd expected && printf '1\n\n' | quillmark a.txt >/dev/null && printf '1\n\n' | quillmark b.txt >/dev/null)

mkfifo a.txt b.txt
printf 'old\r\n' >same.rtf
touch a.rtf b.rtf
# Each writer sends its whole source, notes that, and holds the pipe open.
(cat expected/a.txt; touch a.sent; sleep 180) >a.txt &
writer_a=$!
(cat expected/b.txt; touch b.sent; sleep 180) >b.txt &
writer_b=$!
# Each run: style 1, the name "same" for its output, ENTER to replace it.
printf '1\nsame\n\n\n' | exec_quillmark a.txt >console_a.txt 2>stderr_a.txt &
run_a=$!
printf '1\nsame\n\n\n' | exec_quillmark b.txt >console_b.txt 2>stderr_b.txt &
run_b=$!

for _ in $(seq 1 1200); do
  [ -e a.sent ] && [ -e b.sent ] && [ "$(ls -a | grep -c -F 'same.rtf.quillmark-')" -eq 2 ] && break
  sleep 0.05
done
[ "$(ls -a | grep -c -F 'same.rtf.quillmark-')" -eq 2 ] || fail "the two runs did not write at once"
cmp -s same.rtf <(printf 'old\r\n') || fail "same.rtf changed before a run ended"

kill -- "-$writer_a"
wait "$run_a" || fail "the first run failed: $(cat stderr_a.txt)"
cmp -s same.rtf expected/a.rtf || fail "same.rtf is not the first run's document"
kill -- "-$writer_b"
wait "$run_b" || fail "the second run failed: $(cat stderr_b.txt)"
cmp -s same.rtf expected/b.rtf || fail "same.rtf is not the second run's document"
rm a.sent b.sent
no_new_files_left
echo "ok"
