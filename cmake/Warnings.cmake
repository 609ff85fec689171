# One interface target that carries the project's warning flags; linked by our
# own targets only, never by third-party code.
add_library(quillmark_warnings INTERFACE)
target_compile_options(quillmark_warnings INTERFACE
  $<$<CXX_COMPILER_ID:MSVC>:/W4 $<$<BOOL:${QUILLMARK_WERROR}>:/WX>>
  $<$<NOT:$<CXX_COMPILER_ID:MSVC>>:-Wall -Wextra -Wpedantic -Wshadow
                                   $<$<BOOL:${QUILLMARK_WERROR}>:-Werror>>)

# GCC 12 reports false -Wrestrict overlaps inside libstdc++'s own string code
# at -O3 (GCC bug 105329); the warning says nothing about our code there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(quillmark_warnings INTERFACE -Wno-restrict)
endif()
