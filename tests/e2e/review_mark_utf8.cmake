# --review --mark on a UTF-8 list: the proposal shows the characters the
# marked copy keeps, the line as typed shows what the conversion reads ("?"
# for what Windows-1252 lacks), and the count of those characters is the
# one --review tells.
#
# Arguments: -DPROGRAM= -DSOURCE= -DCONTROL= -DWORK= [-DEMULATOR=]

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${CONTROL} ${SOURCE} DESTINATION ${WORK})

function(review)
  execute_process(COMMAND ${EMULATOR} ${PROGRAM} --review ${ARGN} refs.txt WORKING_DIRECTORY ${WORK}
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err TIMEOUT 120)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "--review ${ARGN}: exit ${rc}, stderr '${err}'")
  endif()
  set(told "${err}" PARENT_SCOPE)
endfunction()

review()
set(plain_told "${told}")
review(--mark)
if(NOT told STREQUAL plain_told OR NOT told MATCHES "45 characters")
  message(FATAL_ERROR "--review --mark told '${told}', --review '${plain_told}'")
endif()
file(READ ${WORK}/refs_review.html page)
foreach(shown
        "title=\"T: title\">Grówth of α-cells in Москва</span>"
        "title=\"A: names\">Kowalski</span>, Ł. ("
        "as typed</span>Kowalski, ?. (2001). Grówth of ?-cells in ??????.")
  string(FIND "${page}" "${shown}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the page does not show: ${shown}")
  endif()
endforeach()
