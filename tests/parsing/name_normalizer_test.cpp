#include "parsing/name_normalizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace quillmark {
namespace {

struct NameCase {
  std::string_view raw, normalized;
};

void ExpectNormalized(const NameCase& c) {
  SCOPED_TRACE(c.raw);
  std::string text(c.raw);
  NormalizeNames(text);
  EXPECT_EQ(text, c.normalized);
}

TEST(NormalizeNamesTest, JoinersBecomeCommas) {
  constexpr NameCase kCases[] = {
      {"Smith, J. & Brown, K.L.", "Smith J., Brown K.L."},
      {"van der Berg, A. B., Miller, C.", "van der Berg A.B., Miller C."},
      {"Smith J.K.; Brown L.M.", "Smith J.K., Brown L.M."},
      {"Smith, J., & Brown, K.", "Smith J., Brown K."},
      {"Smith J.K. and Brown L.", "Smith J.K., Brown L."},
      {"Smith J.,   Brown K.", "Smith J., Brown K."},
      {"Smith J., , Brown K.", "Smith J., Brown K."},  // the empty word between commas vanishes
      // Joining words are matched case-sensitively.
      {"Smith J. AND Brown K.", "Smith AND Brown J.K."},
      {"Smith J.K.", "Smith J.K."},
  };
  for (const NameCase& c : kCases) ExpectNormalized(c);
}

TEST(NormalizeNamesTest, SingleLetterInitialsBeforeACommaGetTheirPeriod) {
  constexpr NameCase kCases[] = {
      {"Smith J, Brown K.", "Smith J., Brown K."},
      {"Smith J , Brown K.", "Smith J Brown K."},  // a blank before the comma blocks both
      {"J, Smith K.", "J Smith K."},               // position 1 has no delimiter before it
      {"M\xfcller J, \xc5"
       "berg K.",
       "M\xfcller J., \xc5"
       "berg K."},
  };
  for (const NameCase& c : kCases) ExpectNormalized(c);
}

TEST(NormalizeNamesTest, EntriesAndWords) {
  constexpr NameCase kCases[] = {
      {"", ""},
      {"Smith", "Smith"},
      {"Smith J.", "Smith J."},
      {"J.K.", "J.K."},
      {"J. Smith, K. L. Brown", "Smith J., Brown K.L."},
      // A comma ends an entry only once it has initials.
      {"Smith, Brown K.", "Smith Brown K."},
      {"Smith J. Brown K.", "Smith Brown J.K."},
      {"St. John A.", "John St.A."},
      // Entries without a surname keep the blank before their initials.
      {"A.,B.,C.", "A.,  B.,  C."},
      {"Smith J., K.", "Smith J.,  K."},
      // The first "*" ends the list.
      {"Smith J.*Brown K.", "Smith J."},
      {"Smith J., Brown K.L.", "Smith J., Brown K.L."},  // normalized stays normalized
  };
  for (const NameCase& c : kCases) ExpectNormalized(c);
}

TEST(NormalizeNamesTest, TheLastWordIsKept) {
  // A one-character last word is an initial without its period; a longer one
  // joins the surname. Either way the result normalizes to itself.
  constexpr NameCase kCases[] = {
      {"Smith J, Brown K", "Smith J., Brown K."},
      {"Smith J , Brown K", "Smith J Brown K."},
      {"J, Smith K", "J Smith K."},
      {"Smith J. Brown K", "Smith Brown J.K."},
      {"Oak A., van Dyke", "Oak A., van Dyke"},
      {"Doe, Jane", "Doe Jane"},
      {"Smith, Brown", "Smith Brown"},
      {"World Health Organization", "World Health Organization"},
      {"Smith J., Brown K. (eds)", "Smith J., Brown (eds) K."},
      {"Smith J*Brown K.", "Smith J."},  // the word before the first "*" is the last
      {"Nov\xe1k \x8a", "Nov\xe1k \x8a."},
      {"Oak A., Ash C. (", "Oak A., Ash C."},  // a lone bracket is no initial
      {"Calvin, J. M., (", "Calvin J.M."},     // nor a name after a comma
      {"Pettingill, O. S., Jr. (", "Pettingill O.S.,  Jr."},
      // Without a surname yet, the last word is the surname, as before.
      {"J", "J"},
      {"Smith J., K", "Smith J., K"},
  };
  for (const NameCase& c : kCases) {
    ExpectNormalized(c);
    std::string again(c.normalized);
    NormalizeNames(again);
    EXPECT_EQ(again, c.normalized) << "normalizing " << c.normalized << " again";
  }
}

TEST(NormalizeNamesTest, ListsWhoseLastWordIsAnInitialOrNoWordStayAsTheyWere) {
  constexpr NameCase kCases[] = {
      {"Smith, J. & Brown, K.L.", "Smith J., Brown K.L."},
      {"Alder J.K., Birch P., Cedar L.M.", "Alder J.K., Birch P., Cedar L.M."},
      {"Smith J. & Brown K. and Cedar L.M.", "Smith J., Brown K., Cedar L.M."},
      {"Smith J., et al.", "Smith J., et al."},
      // «et al.» is an entry of its own, a comma before it or not.
      {"Hinshaw et al.", "Hinshaw, et al."},
      {"Sumner, J. et al.", "Sumner J., et al."},
      {"Smith J. & Brown K. et al.", "Smith J., Brown K., et al."},
      {"Oak, A., Ash, C. et al. (", "Oak A., Ash C., et al."},
      {"Smith J. et alii", "Smith et alii J."},  // not «et al.»
      {"Consortium", "Consortium"},
      {"", ""},
      {", Smith J.,", "Smith J."},
      {"Smith J.;", "Smith J."},
      {".Smith J..", "Smith J."},
      {"Smith J. &", "Smith J."},
      {" , ; .", ""},
      {"*", ""},
      {"Smith J.* Brown K", "Smith J."},
      {"Oak A., Birch B.*", "Oak A., Birch B."},
      {"Smith J., Brown K.L.*Cedar", "Smith J., Brown K.L."},
  };
  for (const NameCase& c : kCases) ExpectNormalized(c);
}

TEST(NormalizeNamesTest, HugeListsKeepEveryEntry) {
  // No joiner to replace, so nothing is cut and all 100,000 entries stay.
  std::string text;
  for (int k = 0; k < 100000; ++k) text += "Oak A.,";
  NormalizeNames(text);
  EXPECT_EQ(std::count(text.begin(), text.end(), ','), 99999);
  EXPECT_EQ(text.substr(0, 16), "Oak A., Oak A., ");
  EXPECT_EQ(text.substr(text.size() - 8), ", Oak A.");

  // One 10 MB word is a surname of its own.
  text.assign(10'000'000, 'a');
  NormalizeNames(text);
  EXPECT_EQ(text.size(), 10'000'000U);
}

}  // namespace
}  // namespace quillmark
