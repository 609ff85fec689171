#!/bin/bash
# SIGINT, SIGTERM and SIGHUP in the middle of a large run, and SIGINT at a
# prompt: status 128 + the signal's number, one line on standard error, the
# new file removed and the earlier output untouched.
. "$(dirname "$0")/common.sh"
set -m  # background jobs in their own process groups, with SIGINT as usual
trap 'for job in $(jobs -p); do kill -- "-$job" 2>/dev/null; done' EXIT

# Waits until the program's new file for $1 exists and holds bytes.
wait_for_new_file() {
  for _ in $(seq 1 1200); do
    new=$(ls -a | grep -F "$1.quillmark-" || true)
    if [ -n "$new" ] && [ -s "$new" ]; then return 0; fi
    sleep 0.05
  done
  fail "no new file for $1 appeared"
}

# The source is a pipe: its writer sends many references, then holds the
# pipe open, so the program is surely inside the conversion when the
# signal comes.
mkfifo refs.txt
printf 'yesterday\r\n' >refs.rtf
cp refs.rtf before.rtf
# Windows knows only the interrupt (Wine turns SIGINT into Ctrl-C).
signals="INT TERM HUP"
if [ -n "$emulator" ]; then signals="INT"; fi
for signal in $signals; do
  expected=$((128 + $(kill -l "$signal")))
  (references 30000; sleep 180) >refs.txt &
  writer=$!
  printf '1\n\n\n' >answers.txt
  exec_quillmark refs.txt <answers.txt >console.txt 2>stderr.txt &
  run=$!
  wait_for_new_file refs.rtf
  kill "-$signal" -- "-$run"
  status=0
  wait "$run" || status=$?
  kill -- "-$writer" 2>/dev/null || true
  wait "$writer" 2>/dev/null || true
  [ "$status" -eq "$expected" ] || fail "SIG$signal: exit status $status, expected $expected"
  one_error_line stderr.txt '^quillmark: interrupted'
  cmp -s refs.rtf before.rtf || fail "SIG$signal: the earlier refs.rtf was changed"
  no_new_files_left
done

# At the style prompt: answers come from a pipe that stays open and empty.
rm refs.txt
references 10 >list.txt
mkfifo typed
sleep 180 >typed &
holder=$!
# The last run's console text must not be taken for this one's prompt.
rm -f console.txt stderr.txt
exec_quillmark list.txt <typed >console.txt 2>stderr.txt &
run=$!
for _ in $(seq 1 1200); do
  if grep -q 'Write the number' console.txt 2>/dev/null; then break; fi
  sleep 0.05
done
grep -q 'Write the number' console.txt || fail "the style prompt did not show"
kill -INT -- "-$run"
status=0
wait "$run" || status=$?
kill "$holder" 2>/dev/null || true
[ "$status" -eq 130 ] || fail "at the prompt: exit status $status, expected 130"
one_error_line stderr.txt '^quillmark: interrupted'
[ ! -e list.rtf ] || fail "a file was written"
no_new_files_left

# On a terminal (script(1) gives one) the set-up changed the colours and the
# title: the interrupt puts them back before the program ends.
if [ -z "$emulator" ] && command -v script >/dev/null; then
  sleep 180 >typed &
  holder=$!
  script -q -f -c "echo \$\$ >pid; exec '$program' list.txt" terminal.log <typed >/dev/null &
  session=$!
  for _ in $(seq 1 1200); do
    if grep -q 'Write the number' terminal.log 2>/dev/null; then break; fi
    sleep 0.05
  done
  grep -q 'Write the number' terminal.log || fail "the style prompt did not show on the terminal"
  kill -INT "$(cat pid)"
  wait "$session" || true
  kill "$holder" 2>/dev/null || true
  grep -q -a $'\033\[0m\033\[23;0t' terminal.log || fail "the terminal was not restored"
  grep -q -a 'quillmark: interrupted (SIGINT)' terminal.log || fail "no interrupt line on the terminal"
  rm pid terminal.log
fi
echo "ok"
