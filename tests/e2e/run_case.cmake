# Runs one golden case against the built program.
#
# A case folder holds the input files of a run (Quillmark.txt, the source
# file, ...) and these files of its own:
#   answers.txt           what is typed on standard input (optional: none);
#                         @WORK@ in it stands for the work folder's full path
#   args.txt              the command-line arguments, one per line; without
#                         this file the one argument is refs.txt
#   expected-console.txt  standard output, byte for byte
#   expected-exit.txt     the exit status (optional: 0)
#   expected-stderr.txt   a regular expression standard error must match
#                         (optional: standard error must then be empty)
#   expected/             every file the run must write, byte for byte
# After the run every other file of the work folder must be byte-identical
# to the input file it was copied from: nothing else is created or changed.
#
# The final report's folder is written @WORK@ in expected-console.txt.
#
# Arguments: -DPROGRAM= -DCASE= -DWORK= [-DEMULATOR=] [-DNORMALIZE_EOL=ON]
#            [-DLEADING_ARGS=<options before the case's arguments, ;-separated>]
#            [-DWORK_AS_SEEN=<the work folder as the program names it>]

cmake_minimum_required(VERSION 3.25)

set(own_files answers.txt args.txt expected-console.txt expected-exit.txt expected-stderr.txt)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(GLOB inputs RELATIVE ${CASE} LIST_DIRECTORIES false ${CASE}/*)
list(REMOVE_ITEM inputs ${own_files})
foreach(input IN LISTS inputs)
  file(COPY ${CASE}/${input} DESTINATION ${WORK})
endforeach()
file(GLOB input_dirs RELATIVE ${CASE} LIST_DIRECTORIES true ${CASE}/*)
foreach(dir IN LISTS input_dirs)
  if(IS_DIRECTORY ${CASE}/${dir} AND NOT dir STREQUAL "expected")
    file(COPY ${CASE}/${dir} DESTINATION ${WORK})
  endif()
endforeach()

set(args refs.txt)
if(EXISTS ${CASE}/args.txt)
  file(STRINGS ${CASE}/args.txt args)
endif()
# Options put in front of the case's own arguments (the second run of the
# suite converts on several threads).
list(PREPEND args ${LEADING_ARGS})
set(input_file /dev/null)
if(EXISTS ${CASE}/answers.txt)
  set(input_file ${CASE}/answers.txt)
  file(READ ${CASE}/answers.txt answers)
  if(answers MATCHES "@WORK@")
    set(work_typed ${WORK})
    if(WORK_AS_SEEN)
      set(work_typed ${WORK_AS_SEEN})
    endif()
    string(REPLACE "@WORK@" "${work_typed}" answers "${answers}")
    set(input_file ${WORK}.answers)
    file(WRITE ${input_file} "${answers}")
  endif()
endif()

execute_process(
  COMMAND ${EMULATOR} ${PROGRAM} ${args}
  WORKING_DIRECTORY ${WORK}
  INPUT_FILE ${input_file}
  OUTPUT_FILE ${WORK}.console
  ERROR_VARIABLE stderr
  RESULT_VARIABLE rc
  TIMEOUT 120)

set(failures "")
macro(fail what)
  string(APPEND failures "  ${what}\n")
endmacro()

# Compares two files byte for byte; prints a diff when one is found.
function(compare expected actual label)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${expected} ${actual}
                  RESULT_VARIABLE differs)
  if(differs)
    find_program(DIFF diff)
    if(DIFF)
      execute_process(COMMAND ${DIFF} -u ${expected} ${actual})
    endif()
    set(failures "${failures}  ${label} differs: expected ${expected}, got ${actual}\n" PARENT_SCOPE)
  endif()
endfunction()

# The final report names the work folder; expected texts write it as @WORK@.
set(console ${WORK}.console)
file(READ ${console} text)
if(NORMALIZE_EOL)
  string(REPLACE "\r\n" "\n" text "${text}")
endif()
string(REPLACE "${WORK}" "@WORK@" text "${text}")
# Windows: the report joins the folder and the file name with a backslash.
if(WORK_AS_SEEN AND NORMALIZE_EOL)
  string(REPLACE "${WORK_AS_SEEN}\\" "@WORK@/" text "${text}")
endif()
if(WORK_AS_SEEN)
  string(REPLACE "${WORK_AS_SEEN}" "@WORK@" text "${text}")
endif()
file(WRITE ${console} "${text}")
compare(${CASE}/expected-console.txt ${console} "console output")

set(expected_rc 0)
if(EXISTS ${CASE}/expected-exit.txt)
  file(STRINGS ${CASE}/expected-exit.txt expected_rc LIMIT_COUNT 1)
endif()
if(NOT "${rc}" STREQUAL "${expected_rc}")
  fail("exit status ${rc}, expected ${expected_rc}")
endif()

if(EXISTS ${CASE}/expected-stderr.txt)
  file(STRINGS ${CASE}/expected-stderr.txt stderr_pattern LIMIT_COUNT 1)
  if(NOT stderr MATCHES "${stderr_pattern}")
    fail("standard error '${stderr}' does not match '${stderr_pattern}'")
  endif()
elseif(NOT stderr STREQUAL "")
  fail("unexpected standard error: ${stderr}")
endif()

file(GLOB expected_outputs RELATIVE ${CASE}/expected LIST_DIRECTORIES false ${CASE}/expected/*)
foreach(output IN LISTS expected_outputs)
  if(EXISTS ${WORK}/${output})
    compare(${CASE}/expected/${output} ${WORK}/${output} "output file ${output}")
  else()
    fail("output file ${output} was not written")
  endif()
endforeach()

file(GLOB_RECURSE left RELATIVE ${WORK} LIST_DIRECTORIES false ${WORK}/*)
foreach(file IN LISTS left)
  if(file IN_LIST expected_outputs)
    continue()
  endif()
  if(EXISTS ${CASE}/${file} AND NOT file IN_LIST own_files)
    compare(${CASE}/${file} ${WORK}/${file} "input file ${file}")
  else()
    fail("unexpected file ${file}")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "case ${CASE} failed:\n${failures}")
endif()
