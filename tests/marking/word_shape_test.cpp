/*
 * Checks the character flags, collapsed shape, lower case and word class of single tokens against
 * tables of expected values, with accented letters and quotes given as single bytes.
 */
#include "marking/word_shape.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace quillmark {
namespace {

TEST(WordShapeTest, CharFlagsShapeAndLowerCaseOfTokens) {
  struct Case {
    std::string_view token;
    int flags;
    std::string_view shape;
    std::string_view lower;
  };
  // clang-format off
  constexpr Case kCases[] = {
      {"(2011).", 1 | 1 << 5 | 1 << 9, "(9).", "(2011)."},
      {"2011", 1 | 1 << 1, "9", "2011"},
      {"SMITH", 1 << 2 | 1 << 3, "A", "smith"},
      {"Smith-Jones,", 1 << 2 | 1 << 6 | 1 << 10, "Aa-Aa,", "smith-jones,"},
      {"\x93Title\x94", 1 << 8, "\x93" "Aa\x94", "\x93title\x94"},
      {"a/b:", 1 << 7 | 1 << 11, "a/a:", "a/b:"},
      {"\xc9TUDES;", 1 << 2 | 1 << 3 | 1 << 11, "A;", "\xe9tudes;"},
      {"", 0, "", ""},
      {"Aaaa1111....----((((", 1 | 1 << 2 | 1 << 5 | 1 << 6, "Aa9.-(", "aaaa1111....----(((("},
      {"a1b2c3d4e5f6g7", 1, "a9a9a9a9a9a9", "a1b2c3d4e5f6g7"},  // at most 12 bytes of shape
  };
  // clang-format on
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.token);
    EXPECT_EQ(CharFlags(c.token), c.flags);
    std::string out;
    CollapsedShape(c.token, out);
    EXPECT_EQ(out, c.shape);
    // Reuses the string that still holds the shape, so LowerCase has to replace its contents, not
    // append to them.
    LowerCase(c.token, out);
    EXPECT_EQ(out, c.lower);
  }
}

// Class 0 means the word is not listed. Matching is exact: "and" has class 9, while "an", "andy"
// and "And" have 0, so a capitalized word must be lowercased before the look-up.
TEST(WordShapeTest, WordClassKnowsTheListsWordsAndNoOthers) {
  struct Case {
    std::string_view word;
    int word_class;
  };
  // One literal is split after \xe9 because the d that follows would be read as another hex digit.
  constexpr Case kCases[] = {
      {"and", 9},
      {"ao\xfbt", 1},
      {"\xe9ids", 0},
      {"\xe9"
       "ds",
       3},
      {"zugriff", 12},
      {"abgerufen", 12},
      {"doi", 11},
      {"van", 13},
      {"p", 4},
      {"proceedings", 10},
      {"", 0},
      {"an", 0},
      {"andy", 0},
      {"a", 0},
      {"And", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(WordClass(c.word), c.word_class);
  }
}

}  // namespace
}  // namespace quillmark
