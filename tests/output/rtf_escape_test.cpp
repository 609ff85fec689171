/*
 * Checks which backslashes of a source text reach the RTF output as formatting and which are
 * doubled so that they print as text. EscapeSourceBackslashes changes its argument in place,
 * either a single string or every slot of a record.
 */
#include "output/rtf_escape.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "parsing/reference_record.h"

namespace quillmark {
namespace {

struct EscapeCase {
  std::string_view source, escaped;
};

// Works on a copy, so the cases can stay constant views and be compared with the result.
std::string Escaped(std::string_view source) {
  std::string text(source);
  EscapeSourceBackslashes(text);
  return text;
}

TEST(EscapeSourceBackslashesTest, FormattingTypedOnPurposeStays) {
  constexpr std::string_view kKept[] = {
      R"(\i E. coli\i0  grows)",
      R"({\i E. coli} grows)",
      R"(\b 12\b0, \ul a\ul0 \ul b\ulnone)",
      R"(H\sub 2\nosupersub O, 10\super 3\nosupersub)",
      R"(\scaps Oak\scaps0)",
      R"(5\endash 9\emdash x)",
      R"(\lquote a\rquote  \ldblquote b\rdblquote)",
      R"(M\'fcller \'C4 \'e4)",
      R"(a\~b\-c\_d \{e\} f\\g)",
      R"(\i)",           // at the very end
      R"(\i.\i0,\b-1)",  // ended by a sign or punctuation
      "no backslash at all",
      "",
  };
  for (std::string_view source : kKept) {
    SCOPED_TRACE(source);
    EXPECT_EQ(Escaped(source), source);
  }
}

// Only the backslash is doubled; braces beside it stay as they are. In the case with three
// backslashes before "x", the first two form a pair and stay, and the third is doubled, which
// makes four. Before "b" the third one starts a kept word, so nothing changes.
TEST(EscapeSourceBackslashesTest, EveryOtherBackslashIsDoubled) {
  constexpr EscapeCase kCases[] = {
      {R"(C:\temp\new data)", R"(C:\\temp\\new data)"},
      {R"({\field{\*\fldinst HYPERLINK "http://x"}{\fldrslt Click}})",
       R"({\\field{\\*\\fldinst HYPERLINK "http://x"}{\\fldrslt Click}})"},
      {R"(a\page b\par c\object)", R"(a\\page b\\par c\\object)"},
      // A kept word must end where its letters and digits end.
      {R"(\italic \i2 \b00 \subx \I \B)", R"(\\italic \\i2 \\b00 \\subx \\I \\B)"},
      // Hexadecimal symbols need two hexadecimal digits.
      {R"(\'e \'zz \'4)", R"(\\'e \\'zz \\'4)"},
      // Pairs are read from the left: the third backslash is alone.
      {R"(a\\\b)", R"(a\\\b)"},
      {R"(a\\\x)", R"(a\\\\x)"},
      {R"(end\)", R"(end\\)"},
      {R"(\ \	\1)", R"(\\ \\	\\1)"},
  };
  for (const EscapeCase& c : kCases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(Escaped(c.source), c.escaped);
  }
}

TEST(EscapeSourceBackslashesTest, EverySlotOfTheRecord) {
  ReferenceRecord record;
  // The loop starts at slot 0, so the text of an unsplit reference is covered too. Each text holds
  // one backslash to double and one to keep.
  for (int slot = 0; slot < kSlotCount; ++slot) record[slot] = R"(\x\i)";
  EscapeSourceBackslashes(record);
  for (int slot = 0; slot < kSlotCount; ++slot) EXPECT_EQ(record[slot], R"(\\x\i)") << slot;
}

}  // namespace
}  // namespace quillmark
