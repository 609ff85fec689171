#include "marking/word_lists.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace quillmark {
namespace {

using Code = DictionaryCode;

TEST(WordListsTest, TellsDictionaryWordsNamesAndTokensWithoutWords) {
  constexpr std::uint8_t kWord = Code::kLetters | Code::kEnglishSmall;
  constexpr std::uint8_t kName = Code::kLetters | Code::kEnglishCapital;
  struct Case {
    std::string_view token;
    std::uint8_t facts;
  };
  const Case kCases[] = {
      // Title words, whatever their case and punctuation; every part of a
      // hyphenated word must be one.
      {"Self-efficacy:", kWord},
      {"EXERCISE", kWord},
      {"\x93University", kWord},
      {"Self-Bandura", Code::kLetters},
      // Names the English list writes with a capital.
      {"London,", kName},
      {"Kuhn,", kName},
      // Spanish, compared without accents; a word of both lists has both.
      {"soledad.", Code::kLetters | Code::kSpanish},
      {"Garc\xED"
       "a",
       Code::kLetters | Code::kEnglishCapital | Code::kSpanish},
      // Unknown words: a family name, German words.
      {"Bandura,", Code::kLetters},
      {"Gesellschaft", Code::kLetters},
      {"Verlag:", Code::kLetters},
      // No word: digits, initials, punctuation; digits do not spoil a word
      // beside them.
      {"1997).", 0},
      {"J.", 0},
      {"--", 0},
      {"(1997)structure", kWord},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(static_cast<int>(DictionaryFacts(c.token)), static_cast<int>(c.facts)) << c.token;
  }
}

}  // namespace
}  // namespace quillmark
