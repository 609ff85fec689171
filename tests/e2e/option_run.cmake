# Runs the built program with options on the inputs of a golden case and
# compares what it writes with that case's expected file: a run chosen by
# options must write exactly what the dialogue writes for the same choice.
#
# Arguments:
#   -DPROGRAM= -DCASE= (a folder under cases/) -DWORK= [-DEMULATOR=]
#   -DARGS=      the arguments, separated by "|" ("--style|1|refs.txt")
#   -DEXPECTED=  the name of the file under CASE/expected/ to compare with
#   -DTO_STDOUT=ON   the output is standard output, not the file EXPECTED
#   -DFROM_STDIN=ON  refs.txt of the case is fed to standard input
# The run must exit with 0 and write nothing to standard error, nothing to
# standard output but the document, and no file but the document.

cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" ARGS "${ARGS}")

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(GLOB inputs LIST_DIRECTORIES false ${CASE}/*)
foreach(input IN LISTS inputs)
  get_filename_component(name ${input} NAME)
  if(NOT name MATCHES "^(answers|args|expected-.*)\\.txt$")
    file(COPY ${input} DESTINATION ${WORK})
  endif()
endforeach()

set(input_file /dev/null)
if(FROM_STDIN)
  set(input_file ${CASE}/refs.txt)
endif()
execute_process(
  COMMAND ${EMULATOR} ${PROGRAM} ${ARGS}
  WORKING_DIRECTORY ${WORK}
  INPUT_FILE ${input_file}
  OUTPUT_FILE ${WORK}.stdout
  ERROR_VARIABLE stderr
  RESULT_VARIABLE rc
  TIMEOUT 120)

set(failures "")
if(NOT rc EQUAL 0)
  string(APPEND failures "  exit status ${rc}\n")
endif()
if(NOT stderr STREQUAL "")
  string(APPEND failures "  standard error: ${stderr}\n")
endif()

if(TO_STDOUT)
  set(actual ${WORK}.stdout)
else()
  set(actual ${WORK}/${EXPECTED})
  file(SIZE ${WORK}.stdout stdout_size)
  if(NOT stdout_size EQUAL 0)
    string(APPEND failures "  ${stdout_size} bytes on standard output\n")
  endif()
endif()
if(NOT EXISTS ${actual})
  string(APPEND failures "  ${EXPECTED} was not written\n")
else()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${CASE}/expected/${EXPECTED} ${actual}
                  RESULT_VARIABLE differs)
  if(differs)
    string(APPEND failures "  ${actual} differs from ${CASE}/expected/${EXPECTED}\n")
  endif()
endif()

# Nothing but the document is created.
file(GLOB written RELATIVE ${WORK} LIST_DIRECTORIES false ${WORK}/*)
foreach(file IN LISTS written)
  if(NOT EXISTS ${CASE}/${file} AND NOT (file STREQUAL EXPECTED AND NOT TO_STDOUT))
    string(APPEND failures "  unexpected file ${file}\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${PROGRAM} ${ARGS} on ${CASE} failed:\n${failures}")
endif()
