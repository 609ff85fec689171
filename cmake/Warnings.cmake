# One interface target that carries the project's warning flags; linked by our
# own targets only, never by third-party code.
add_library(quillmark_warnings INTERFACE)
target_compile_options(quillmark_warnings INTERFACE
  $<$<CXX_COMPILER_ID:MSVC>:/W4 $<$<BOOL:${QUILLMARK_WERROR}>:/WX>>
  $<$<NOT:$<CXX_COMPILER_ID:MSVC>>:-Wall -Wextra -Wpedantic -Wshadow
                                   $<$<BOOL:${QUILLMARK_WERROR}>:-Werror>>)
