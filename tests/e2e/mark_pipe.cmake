# --mark from standard input to standard output writes the copy that --mark
# writes to a file: the same bytes, line ends included (on Windows too,
# where the standard streams would otherwise translate them), and the
# report on standard error.
#
# Arguments: -DPROGRAM= -DCASE= (a --mark case folder) -DWORK= [-DEMULATOR=]

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${EMULATOR} ${PROGRAM} --mark - WORKING_DIRECTORY ${WORK}
                INPUT_FILE ${CASE}/refs.txt OUTPUT_FILE ${WORK}/copy.txt ERROR_VARIABLE report
                RESULT_VARIABLE rc TIMEOUT 120)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${CASE}/expected/refs_marked.txt
                        ${WORK}/copy.txt RESULT_VARIABLE differs)
if(NOT rc EQUAL 0 OR differs OR NOT report MATCHES "^[0-9]+ references read")
  message(FATAL_ERROR "--mark -: exit ${rc}, report '${report}', copy differs: ${differs}")
endif()
