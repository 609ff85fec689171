# Runs the program twice on a source of one line of more than 50 MB, made
# here so that no such file lives in the repository:
#  - a journal reference whose container text runs on for 50 MB, in style 1:
#    the document is the header, one paragraph that holds the whole
#    container text, and the trailer;
#  - the same bulk without container marker, as marked paragraphs: the one
#    output line is the whole line followed by "*";
#  - --mark on that bulk: the line is too long to mark, so the copy is the
#    source byte for byte and the report counts it.
# CTest's TIMEOUT bounds the time both runs may take.
# Arguments: -DPROGRAM= -DCONTROL= -DWORK= [-DEMULATOR=]

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${CONTROL} DESTINATION ${WORK})
string(REPEAT "abc def " 6600000 bulk)
string(LENGTH "${bulk}" bulk_size)

function(run_program source answers)
  file(WRITE ${WORK}/answers.txt "${answers}")
  execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${source}
                  WORKING_DIRECTORY ${WORK}
                  INPUT_FILE ${WORK}/answers.txt
                  OUTPUT_QUIET
                  ERROR_VARIABLE stderr
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT stderr STREQUAL "")
    message(FATAL_ERROR "${source}: exit status ${rc}, standard error '${stderr}'")
  endif()
endfunction()

file(WRITE ${WORK}/journal.txt "Oak A. (2001) A title. *JJournal of Cells 12:34-56 ${bulk}\n")
run_program(journal.txt "1\n")
file(SIZE ${WORK}/journal.rtf size)
math(EXPR most "${bulk_size} + 4096")
if(size LESS bulk_size OR size GREATER most)
  message(FATAL_ERROR "journal.rtf holds ${size} bytes; one paragraph of the whole line was expected")
endif()
file(READ ${WORK}/journal.rtf head LIMIT 250)
math(EXPR tail_at "${size} - 40")
file(READ ${WORK}/journal.rtf tail OFFSET ${tail_at})
# file(READ) hands out line ends as a line feed alone.
set(paragraph_start "\nOak, A. (2001). A title. \\i Journal of Cells 12:34-56 abc def abc def ")
set(document_end "abc def abc def\\i0.\\par\n\\par}\n")
string(FIND "${head}" "${paragraph_start}" start_at)
string(FIND "${tail}" "${document_end}" end_at)
string(LENGTH "${tail}" tail_size)
string(LENGTH "${document_end}" end_size)
math(EXPR end_expected "${tail_size} - ${end_size}")
if(NOT start_at EQUAL 124 OR NOT end_at EQUAL end_expected)
  message(FATAL_ERROR "journal.rtf is not header, one paragraph of the whole line, trailer: "
                      "${head}...${tail}")
endif()
file(REMOVE ${WORK}/journal.txt ${WORK}/journal.rtf)

file(WRITE ${WORK}/bulk.txt "${bulk}\n")
run_program(bulk.txt "0\n1\n")
file(SIZE ${WORK}/bulk_m.txt size)
math(EXPR expected "${bulk_size} + 3")
file(READ ${WORK}/bulk_m.txt tail OFFSET ${bulk_size} HEX)
if(NOT size EQUAL expected OR NOT tail STREQUAL "2a0d0a")
  message(FATAL_ERROR "bulk_m.txt holds ${size} bytes ending in ${tail}; expected ${expected} ending in *CR LF")
endif()
execute_process(COMMAND ${EMULATOR} ${PROGRAM} --mark bulk.txt WORKING_DIRECTORY ${WORK}
                OUTPUT_VARIABLE report ERROR_VARIABLE stderr RESULT_VARIABLE rc)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/bulk.txt ${WORK}/bulk_marked.txt
                RESULT_VARIABLE differs)
if(NOT rc EQUAL 0 OR NOT stderr STREQUAL "" OR differs
   OR NOT report MATCHES "^1 references read, 0 marked .*\\(1 of them longer than 64 KiB\\)")
  message(FATAL_ERROR "--mark bulk.txt: exit ${rc}, report '${report}', stderr '${stderr}', "
                      "copy differs: ${differs}")
endif()
file(REMOVE_RECURSE ${WORK})
