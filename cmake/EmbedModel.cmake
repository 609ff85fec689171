# Writes a data file (INPUT) as a C++ source (OUTPUT) that holds its bytes in an
# array and defines quillmark::FUNCTION(), declared in HEADER. Run in script mode
# by the build (quillmark_embed in CMakeLists.txt), so a cross build needs no
# tool of the target system.
#
#   cmake -DINPUT=model.qmm -DOUTPUT=model_data.cpp -DFUNCTION=F -DHEADER=H -P EmbedModel.cmake

foreach(name INPUT OUTPUT FUNCTION HEADER)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "EmbedModel.cmake needs -D${name}=...")
  endif()
endforeach()

file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" length)
math(EXPR size "${length} / 2")
# "0xab," a byte, 16 bytes a line.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REPEAT "0x[0-9a-f][0-9a-f]," 16 line)
string(REGEX REPLACE "(${line})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
"// ${size} bytes of ${INPUT}, written by cmake/EmbedModel.cmake.
#include \"${HEADER}\"

namespace quillmark {

namespace {

const unsigned char kBytes[${size} + 1] = {
${bytes}0};

}  // namespace

std::string_view ${FUNCTION}() {
  return {reinterpret_cast<const char*>(kBytes), ${size}};
}

}  // namespace quillmark
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
