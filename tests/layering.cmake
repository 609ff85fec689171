# The rooms' arrows point down only, and only platform/ talks to the
# operating system: every include of a program source names a room that the
# including room may use, and no operating-system header stands outside
# platform/. Arguments: -DROOT=<the repository>

cmake_minimum_required(VERSION 3.25)

# The rooms each room may include (itself aside).
set(uses_parsing "")
set(uses_control parsing)
set(uses_marking parsing)
set(uses_output parsing control)
set(uses_platform parsing)
set(uses_engine parsing control marking output platform)
set(uses_runflow parsing control marking output platform engine)
set(rooms parsing control marking output platform engine runflow)
set(os_headers "windows\\.h|unistd\\.h|fcntl\\.h|sys/[a-z_]+\\.h|signal\\.h|io\\.h|pthread\\.h|shellapi\\.h|dirent\\.h|termios\\.h")

set(faults "")
foreach(room IN LISTS rooms)
  file(GLOB sources ${ROOT}/${room}/*.cpp ${ROOT}/${room}/*.h)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} includes REGEX "^#include [<\"]")
    foreach(line IN LISTS includes)
      if(line MATCHES "^#include \"([a-z_]+)/")
        set(used ${CMAKE_MATCH_1})
        if(NOT used STREQUAL room AND NOT used IN_LIST uses_${room})
          string(APPEND faults "  ${room}/ may not use ${used}/: ${source}: ${line}\n")
        endif()
      elseif(line MATCHES "^#include <(${os_headers})>" AND NOT room STREQUAL "platform")
        string(APPEND faults "  an operating-system header outside platform/: ${source}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Includes against the layout:\n${faults}")
endif()
