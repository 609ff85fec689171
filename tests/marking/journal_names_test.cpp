#include "marking/journal_names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark {
namespace {

using Code = JournalNameCode;

// The place of each token in a known name: '.' none, 'S' alone, 'B' first,
// 'I' inside, 'E' last.
std::string Places(std::string_view line) {
  std::vector<Token> tokens;
  Tokenize(line, tokens);
  std::vector<std::uint8_t> codes;
  FindJournalNames(line, tokens, codes);
  std::string out;
  for (std::uint8_t c : codes) out += ".SBIE"[c & Code::kPlace];
  return out;
}

TEST(JournalNamesTest, FindsFullAndAbbreviatedNamesAsTyped) {
  struct Case {
    std::string_view line;
    std::string_view places;
  };
  const Case kCases[] = {
      // ISO abbreviation, with and without periods, in a line.
      {"Oak A. Title. Phys. Rev. Lett. 86, 1000.", "...BIE.."},
      {"Oak A. Title. Phys Rev Lett 2001;86:1000.", "...BIE."},
      // Full title: case, the small words (no name begins with one) and a
      // closing comma.
      {"THE JOURNAL OF THE AMERICAN CHEMICAL SOCIETY, 12", ".BIIIIE."},
      {"Journal of American Chemical Society 12", "BIIIE."},
      // Accents and punctuation inside a token do not matter.
      {"Ann. G\xE9ophys. 3", "BE."},
      {"J.Am.Chem.Soc. 12", "S."},
      // The longest name wins: «Phys. Rev.» is a name, «Phys. Rev. B» a longer one.
      {"Phys. Rev. B 53", "BIE."},
      // A name may end inside a token, with the volume written onto it.
      {"Stanev Phys. Rev.D53 ( 1996)1314 .", ".BE..."},
      // Folded as the list's writer folds: «ä», «ü», «é», a curly apostrophe.
      {"Beitr\xE4ge zur Physik der Atmosph\xE4re", "BIIIE"},
      {"BERICHTE DER BUNSENGESELLSCHAFT F\xDCR PHYSIKALISCHE CHEMIE", "BIIIIE"},
      {"Comptes rendus de l\x92"
       "Acad\xE9mie des Sciences",
       "BIIIIE"},
      // No name: words that only begin one.
      {"Journal of Irreproducible Results", "...."},
  };
  for (const Case& c : kCases) EXPECT_EQ(Places(c.line), c.places) << c.line;
}

TEST(JournalNamesTest, TellsTheFormLengthAndAbbreviatedWords) {
  const std::string line = "Oak A. Phys. Rev. Lett. 86";
  std::vector<Token> tokens;
  Tokenize(line, tokens);
  std::vector<std::uint8_t> codes;
  FindJournalNames(line, tokens, codes);
  ASSERT_EQ(codes.size(), 6u);
  EXPECT_EQ(codes[0], 0);
  EXPECT_NE(codes[2] & Code::kAbbreviation, 0);
  EXPECT_EQ(codes[2] & Code::kFullTitle, 0);
  EXPECT_EQ((codes[3] & Code::kLength) >> Code::kLengthShift, 2);  // three tokens
  EXPECT_NE(codes[2] & Code::kAbbreviatedWord, 0);  // «Phys.»: no full title has it
  EXPECT_EQ(codes[5], 0);
}

TEST(JournalNamesTest, JournalWordsFoldsAsTheListDoes) {
  struct Case {
    std::string_view text;
    std::string_view words;
  };
  const Case kCases[] = {
      {"Zeitschrift f\xFCr \xC4sthetik", "zeitschrift fur asthetik"},
      {"Proc. R. Soc. Lond. A", "proc r soc lond"},  // «a» is a small word
      {"Science & Engineering", "science engineering"},
      {"(Wiley-Liss),", "wiley liss"},
      {"\x93Quoted\x94 \xC6on", "quoted aon"},
      {"--", ""},
  };
  std::string out;
  for (const Case& c : kCases) {
    JournalWords(c.text, out);
    EXPECT_EQ(out, c.words) << c.text;
  }
}

}  // namespace
}  // namespace quillmark
