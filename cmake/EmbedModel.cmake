# Writes the marker's model file (INPUT) as a C++ source (OUTPUT) that holds its
# bytes in an array and defines quillmark::BuiltInModel(). Run in script mode by
# the build, so a cross build needs no tool of the target system.
#
#   cmake -DINPUT=model.qmm -DOUTPUT=model_data.cpp -P EmbedModel.cmake

file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" length)
math(EXPR size "${length} / 2")
# "0xab," a byte, 16 bytes a line.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REPEAT "0x[0-9a-f][0-9a-f]," 16 line)
string(REGEX REPLACE "(${line})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
"// The marker's model, ${size} bytes of ${INPUT}, written by cmake/EmbedModel.cmake.
#include \"marking/model_data.h\"

namespace quillmark {

namespace {

const unsigned char kModel[${size} + 1] = {
${bytes}0};

}  // namespace

std::string_view BuiltInModel() {
  return {reinterpret_cast<const char*>(kModel), ${size}};
}

}  // namespace quillmark
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
