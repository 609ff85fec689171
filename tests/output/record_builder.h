#ifndef QUILLMARK_TESTS_OUTPUT_RECORD_BUILDER_H_
#define QUILLMARK_TESTS_OUTPUT_RECORD_BUILDER_H_

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "parsing/reference_record.h"

namespace quillmark {

/// (field letter, text) pairs; any character that is no field letter ("0")
/// names slot 0.
using Fields = std::initializer_list<std::pair<char, std::string_view>>;

/// A record holding exactly `fields`.
inline ReferenceRecord MakeRecord(Fields fields) {
  ReferenceRecord record;
  for (const auto& [letter, text] : fields) record.field(letter) = std::string(text);
  return record;
}

}  // namespace quillmark

#endif  // QUILLMARK_TESTS_OUTPUT_RECORD_BUILDER_H_
