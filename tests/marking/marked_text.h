#ifndef QUILLMARK_TESTS_MARKING_MARKED_TEXT_H_
#define QUILLMARK_TESTS_MARKING_MARKED_TEXT_H_

#include <string>
#include <string_view>

#include "parsing/reference_record.h"

namespace quillmark {

/// The line without any asterisk-and-field-letter pair: what the user had
/// typed before the markers went in.
inline std::string WithoutMarkers(std::string_view marked) {
  std::string out;
  for (std::size_t i = 0; i < marked.size(); ++i) {
    if (marked[i] == '*' && i + 1 < marked.size() && SlotOf(marked[i + 1]) != 0) {
      ++i;
      continue;
    }
    out += marked[i];
  }
  return out;
}

}  // namespace quillmark

#endif  // QUILLMARK_TESTS_MARKING_MARKED_TEXT_H_
