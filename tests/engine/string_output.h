#ifndef QUILLMARK_TESTS_ENGINE_STRING_OUTPUT_H_
#define QUILLMARK_TESTS_ENGINE_STRING_OUTPUT_H_

#include <string>
#include <string_view>

#include "platform/output_file.h"

namespace quillmark {

/// An OutputFile that keeps everything written to it in `written`.
class StringOutput : public OutputFile {
 public:
  void Write(std::string_view bytes) override { written.append(bytes); }
  void Close() override {}
  std::string written;
};

}  // namespace quillmark

#endif  // QUILLMARK_TESTS_ENGINE_STRING_OUTPUT_H_
