#include "marking/word_lists.h"

#include <cstddef>

#include "marking/hashed_table.h"
#include "marking/word_lists_data.h"

namespace quillmark {

namespace {

// The table built into the program (tools/word_lists.py), read in place.
const hashed_table::Table& BuiltInWords() {
  static const hashed_table::Table table(BuiltInWordLists(), "QWL1");
  return table;
}

}  // namespace

std::uint8_t DictionaryFacts(std::string_view token) {
  const hashed_table::Table& table = BuiltInWords();
  thread_local hashed_table::Recent recent;
  std::uint32_t facts = hashed_table::kFacts;
  bool letters = false;
  std::size_t i = 0;
  while (i < token.size()) {
    // One run of folded letters and digits; a run with a digit or of one
    // letter is no word.
    std::uint64_t h = hashed_table::kFnvOffset;
    std::size_t length = 0;
    bool digit = false;
    for (; i < token.size(); ++i) {
      const char c = hashed_table::kFold[static_cast<unsigned char>(token[i])];
      if (c == ' ' || c == '&') break;
      digit = digit || (c >= '0' && c <= '9');
      h = (h ^ static_cast<unsigned char>(c)) * hashed_table::kFnvPrime;
      ++length;
    }
    if (length >= 2 && !digit) {
      letters = true;
      facts &= recent.Facts(table, h);
    }
    ++i;
  }
  if (!letters) return 0;
  return static_cast<std::uint8_t>(DictionaryCode::kLetters | (facts & 7));
}

}  // namespace quillmark
