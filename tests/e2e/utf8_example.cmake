# The shipped example, once as Windows-1252 and once converted to UTF-8 (with
# and without byte-order mark, and the UTF-8 copy also on four threads with
# every reference in a chunk of its own), must give byte-identical documents
# in every form. Arguments: -DPROGRAM= -DCHUNKED_PROGRAM= -DEXAMPLES= -DWORK=
# [-DEMULATOR=]

cmake_minimum_required(VERSION 3.25)
find_program(ICONV iconv REQUIRED)

set(source ZRW1994-2013test.txt)
set(variants cp1252 utf8 utf8bom utf8threads)
file(REMOVE_RECURSE ${WORK})
foreach(variant IN LISTS variants)
  file(MAKE_DIRECTORY ${WORK}/${variant})
  file(COPY ${EXAMPLES}/Quillmark.txt DESTINATION ${WORK}/${variant})
endforeach()
file(COPY ${EXAMPLES}/${source} DESTINATION ${WORK}/cp1252)
execute_process(COMMAND ${ICONV} -f CP1252 -t UTF-8 ${EXAMPLES}/${source}
                OUTPUT_FILE ${WORK}/utf8/${source} RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "iconv failed")
endif()
file(COPY ${WORK}/utf8/${source} DESTINATION ${WORK}/utf8threads)
set(utf8threads_args --threads 4 --chunk-size 1)
set(utf8threads_program ${CHUNKED_PROGRAM})
file(READ ${WORK}/utf8/${source} utf8_hex HEX)
file(WRITE ${WORK}/utf8bom/bom.hex "efbbbf${utf8_hex}")
# Write the byte-order mark and the text as bytes.
file(READ ${WORK}/utf8bom/bom.hex hex)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
file(REMOVE ${WORK}/utf8bom/bom.hex)
execute_process(COMMAND printf "${escaped}" OUTPUT_FILE ${WORK}/utf8bom/${source})

# One style and each split form.
set(forms "1\n\n" "0\n1\n\n" "0\n2\n\n" "0\n3\n\n")
set(outputs ZRW1994-2013test.rtf ZRW1994-2013test_m.txt ZRW1994-2013test_t.txt ZRW1994-2013test.xls)
foreach(index RANGE 3)
  list(GET forms ${index} answers)
  list(GET outputs ${index} output)
  foreach(variant IN LISTS variants)
    file(WRITE ${WORK}/${variant}.answers "${answers}")
    set(program ${PROGRAM})
    if(DEFINED ${variant}_program)
      set(program ${${variant}_program})
    endif()
    execute_process(COMMAND ${EMULATOR} ${program} ${${variant}_args} ${source} WORKING_DIRECTORY ${WORK}/${variant}
                    INPUT_FILE ${WORK}/${variant}.answers OUTPUT_QUIET RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${variant}: exit status ${rc} for ${output}")
    endif()
  endforeach()
  foreach(variant utf8 utf8bom utf8threads)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/cp1252/${output}
                            ${WORK}/${variant}/${output} RESULT_VARIABLE differs)
    if(differs)
      message(FATAL_ERROR "${variant}: ${output} differs from the Windows-1252 run")
    endif()
  endforeach()
endforeach()
