# --mark on the shipped unmarked example: every line gets a container marker,
# the line count stays, marking the marked copy again changes nothing, and
# the marked copy converts with every reference split into fields.
#
# Arguments: -DPROGRAM= -DCHUNKED_PROGRAM= -DEXAMPLES= -DWORK= [-DEMULATOR=]

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${EXAMPLES}/unmarked.txt ${EXAMPLES}/Quillmark.txt DESTINATION ${WORK})

# A run given --chunk-size goes through the program that takes it.
function(run_mark source)
  set(program ${PROGRAM})
  if("--chunk-size" IN_LIST ARGN)
    set(program ${CHUNKED_PROGRAM})
  endif()
  execute_process(COMMAND ${EMULATOR} ${program} --mark ${ARGN} ${source} WORKING_DIRECTORY ${WORK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
  if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
    message(FATAL_ERROR "--mark ${source}: exit ${rc}, stderr '${err}'")
  endif()
  set(report "${out}" PARENT_SCOPE)
endfunction()

# On four threads with every line in a chunk of its own the marked copy and
# the report are the same as on one thread.
run_mark(unmarked.txt --threads 4 --chunk-size 1)
file(RENAME ${WORK}/unmarked_marked.txt ${WORK}/threads_marked.txt)
set(threads_report "${report}")
run_mark(unmarked.txt --threads 1)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/unmarked_marked.txt
                        ${WORK}/threads_marked.txt RESULT_VARIABLE differs)
if(differs OR NOT report STREQUAL threads_report)
  message(FATAL_ERROR "--mark on four threads differs: '${threads_report}' / '${report}'")
endif()
file(REMOVE ${WORK}/threads_marked.txt)
file(STRINGS ${WORK}/unmarked.txt source_lines)
file(STRINGS ${WORK}/unmarked_marked.txt marked_lines)
list(LENGTH source_lines n_source)
list(LENGTH marked_lines n_marked)
if(NOT n_source EQUAL n_marked)
  message(FATAL_ERROR "${n_source} source lines but ${n_marked} marked lines")
endif()
foreach(line IN LISTS marked_lines)
  if(NOT line MATCHES "\\*[JDB]")
    message(FATAL_ERROR "no container marker in: ${line}")
  endif()
endforeach()

run_mark(unmarked_marked.txt)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/unmarked_marked.txt
                        ${WORK}/unmarked_marked_marked.txt RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "marking the marked copy changed it")
endif()

# The reference-table form of the marked copy: one block per reference.
file(WRITE ${WORK}/answers.txt "0\n2\n\n")
execute_process(COMMAND ${EMULATOR} ${PROGRAM} unmarked_marked.txt WORKING_DIRECTORY ${WORK}
                INPUT_FILE ${WORK}/answers.txt OUTPUT_QUIET RESULT_VARIABLE rc TIMEOUT 120)
file(STRINGS ${WORK}/unmarked_marked_t.txt table)
list(FILTER table INCLUDE REGEX "^\\*\\*\\*$")
list(LENGTH table blocks)
if(NOT rc EQUAL 0 OR NOT blocks EQUAL n_source)
  message(FATAL_ERROR "conversion of the marked copy: exit ${rc}, ${blocks} of ${n_source} split")
endif()
