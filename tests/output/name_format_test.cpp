#include "output/name_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace quillmark {
namespace {

// Initials ". ", surname ", ", pair " and ", first ", ", inner ", ", last
// ", and "; the first entry surname first, the others initials first.
constexpr std::string_view kLongForm = "100 . !, ! and !, !, !, and !";
// Every entry initials first, as in the science styles.
constexpr std::string_view kFirstNameFirst = "000 . ! !, !, !, !, !";
// No initials separator, every entry surname first, all lists joined by ", ".
constexpr std::string_view kShortForm = "111 ! !, !, !, !, !";
// First entry surname first ("x"), inner entries too (a blank), last "0".
constexpr std::string_view kMixedFlags = "x 0 . !, ! and !, !, !, and !";

struct FormatCase {
  std::string_view names;
  std::string_view format;
  std::string_view expected;
};

std::string Format(std::string_view names, std::string_view format) {
  std::string text(names);
  FormatNames(text, format);
  return text;
}

void CheckCases(const FormatCase* begin, const FormatCase* end) {
  for (const FormatCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(std::string(c->names) + " | " + std::string(c->format));
    EXPECT_EQ(Format(c->names, c->format), c->expected);
  }
}

// clang-format off
constexpr FormatCase kWorkedExamples[] = {
    {"Alder J.K.", kLongForm, "Alder, J. K."},
    {"Alder J.K., Birch P.", kLongForm, "Alder, J. K. and P. Birch"},
    {"Alder J.K., Birch P., Cedar L.M.", kLongForm, "Alder, J. K., P. Birch, and L. M. Cedar"},
    {"Alder J.K., Birch P., Cedar L.M., Dogwood A.", kLongForm,
     "Alder, J. K., P. Birch, L. M. Cedar, and A. Dogwood"},
    {"van Elm J., Consortium", kLongForm, "van Elm, J. and  Consortium"},
    {"Alder J.K.", kShortForm, "Alder JK"},
    {"Alder J.K., Birch P.", kShortForm, "Alder JK, Birch P"},
    {"Alder J.K., Birch P., Cedar L.M.", kShortForm, "Alder JK, Birch P, Cedar LM"},
    {"Alder J.K., Birch P., Cedar L.M., Dogwood A.", kShortForm,
     "Alder JK, Birch P, Cedar LM, Dogwood A"},
    {"van Elm J., Consortium", kShortForm, "van Elm J,  Consortium"},
};
// clang-format on

TEST(FormatNamesTest, WorkedExamples) {
  CheckCases(std::begin(kWorkedExamples), std::end(kWorkedExamples));
}

// clang-format off
constexpr FormatCase kRuleCases[] = {
    // An empty list stays empty and never reads the format.
    {"", kLongForm, ""},
    {"", "", ""},
    // The second of two entries takes the last flag, the middle of three the
    // inner one; any flag but "0" puts the surname first.
    {"Alder J.K., Birch P.", kMixedFlags, "Alder, J. K. and P. Birch"},
    {"Alder J.K., Birch P., Cedar L.M.", kMixedFlags, "Alder, J. K., Birch, P., and L. M. Cedar"},
    // Initials without periods get no separator; a standing "*" counts as one.
    {"Alder JK", kLongForm, "Alder, JK"},
    {"Alder J*K.", kLongForm, "Alder, J. K."},
    {"Dupont J.-P.", kShortForm, "Dupont J-P"},
    // Before the hyphen of a double initial the separator has no blank.
    {"Dupont J.-P.", kLongForm, "Dupont, J.-P."},
    {"Dupont J.-P., Roy M.-A.", kLongForm, "Dupont, J.-P. and M.-A. Roy"},
    {"Dupont J.-P.", "111 .  !, !!!!", "Dupont, J.-P."},
    {"Dupont J*-P.", kLongForm, "Dupont, J.-P."},
    // The last blank divides; blanks around the parts are trimmed.
    {"de la Mare W.", kShortForm, "de la Mare W"},
    {"Oak  A. ", kLongForm, "Oak, A."},
    // A comma at either end is not counted and stays in its entry.
    {"Alder J., Consortium,", kLongForm, "Alder, J. and  Consortium,"},
    {",Alder J.", kShortForm, ",Alder J"},
    // The other separator texts are copied literally, "." and "*" included.
    {"Alder J., Birch P.", "111 !, ! *. !!!!", "Alder, J *. Birch, P"},
};
// clang-format on

TEST(FormatNamesTest, OrderSeparatorsAndEntries) {
  CheckCases(std::begin(kRuleCases), std::end(kRuleCases));
}

// «et al.» is written as it stands in any position; closing a list of two
// or more it follows the inner separator. Near misses are names as before.
// clang-format off
constexpr std::string_view kApaForm = "111 . !, !, & !, !, !, & !";
constexpr FormatCase kEtAlCases[] = {
    {"Smith J., et al.", kApaForm, "Smith, J., et al."},
    {"Smith J., et al., Brown K.", kApaForm, "Smith, J., et al., & Brown, K."},
    {"Smith J., Oak A., et al.", kApaForm, "Smith, J., Oak, A., et al."},
    {"Smith J., Oak A., Elm B., et al.", kLongForm, "Smith, J., A. Oak, B. Elm, et al."},
    {"Smith J., et al.", kLongForm, "Smith, J., et al."},
    {"et al., Smith J.", kLongForm, "et al. and J. Smith"},
    {"et al.", kLongForm, "et al."},
    {"Smith J.,\t et al. \t", kShortForm, "Smith J, et al."},
    // Not exactly «et al.»: formatted as a surname with initials.
    {"Smith J., Et al.", kApaForm, "Smith, J., & Et, al."},
    {"Smith J., et al", kApaForm, "Smith, J., & et, al"},
    {"Smith J., et alii", kApaForm, "Smith, J., & et, alii"},
    {"Smith J., et. al.", kApaForm, "Smith, J., & et., al."},
};
// clang-format on

TEST(FormatNamesTest, EtAlStandsAsWritten) {
  CheckCases(std::begin(kEtAlCases), std::end(kEtAlCases));
}

// The period that closes a list behind a written-out name is the list's, not
// an initial's: the style's punctuation follows the name itself.
// clang-format off
constexpr std::string_view kMhraForm = "100 . !, ! and !, !, !, and !";
constexpr FormatCase kClosingPeriodCases[] = {
    {"Tillion Germaine.", kMhraForm, "Tillion, Germaine"},
    {"Hawthorne Nathaniel. ", kApaForm, "Hawthorne, Nathaniel"},
    {"Aristotle.", kLongForm, "Aristotle"},
    {"Tillion Germaine.", kFirstNameFirst, "Germaine Tillion"},
    {"Pernaux J.-M., Jot Jean-Marc.", kApaForm, "Pernaux, J.-M., & Jot, Jean-Marc"},
    {"Oak A., M\xfcller J\xfcrgen.", kApaForm, "Oak, A., & M\xfcller, J\xfcrgen"},
    // Initials, abbreviations and inner entries keep their periods.
    {"Smith J.", kApaForm, "Smith, J."},
    {"Smith Chr.", kApaForm, "Smith, Chr."},
    {"Smith Wm.", kApaForm, "Smith, Wm."},
    {"Smith J., Jr.", kApaForm, "Smith, J., Jr."},
    {"Acme Inc.", kApaForm, "Acme Inc."},
    {"Smith MVB.", kApaForm, "Smith, MVB."},
    {"Smith J.Germaine.", kApaForm, "Smith, J. Germaine."},
    {"Oak Ann., Elm B.", kApaForm, "Oak, Ann., & Elm, B."},
};
// clang-format on

// A body is no surname with a given name: it is written as it stands, in
// every position and order.
// clang-format off
constexpr FormatCase kBodyCases[] = {
    {"World Health Organization", kApaForm, "World Health Organization"},
    {"World Health Organization.", kFirstNameFirst, "World Health Organization"},
    {"Bureau of Labor Statistics", kMhraForm, "Bureau of Labor Statistics"},
    {"Smith J., CONVEX Computer Corporation", kApaForm, "Smith, J., &  CONVEX Computer Corporation"},
    {"DC Preservation Network, Oak A.", kFirstNameFirst, "DC Preservation Network, A. Oak"},
    // Not a body: the word is part of a longer one, or not capitalised.
    {"Officer Tom", kApaForm, "Officer, Tom"},
    {"Grand group", kApaForm, "Grand, group"},
};
// clang-format on

// A surname-less entry has no surname separator; «Jr.» and its kin after a
// name belong to it and follow the inner separator.
// clang-format off
constexpr std::string_view kAcsForm = "111 . !, !; !; !; !; !";
constexpr FormatCase kSuffixCases[] = {
    {"Pettingill O.S.,  Jr.", kApaForm, "Pettingill, O. S., Jr."},
    {"Pettingill O.S.,  Jr.", kAcsForm, "Pettingill, O. S.; Jr."},
    {"Davis W.E., Jr., Poole A.", kApaForm, "Davis, W. E., Jr., & Poole, A."},
    {"King M.L., III", kLongForm, "King, M. L., III"},
    {"Smith J.,  K.", kApaForm, "Smith, J., & K."},
    {"Smith J.,  K.", kFirstNameFirst, "J. Smith, K."},
    {"Jr.", kApaForm, "Jr."},
};
// clang-format on

TEST(FormatNamesTest, SurnameLessEntriesAndSuffixes) {
  CheckCases(std::begin(kSuffixCases), std::end(kSuffixCases));
}

TEST(FormatNamesTest, BodiesStandAsWritten) {
  CheckCases(std::begin(kBodyCases), std::end(kBodyCases));
}

TEST(FormatNamesTest, ClosingPeriodBehindAWrittenOutName) {
  CheckCases(std::begin(kClosingPeriodCases), std::end(kClosingPeriodCases));
}

// Formats and lists outside what a normalized list and a complete format
// hold: each gives a result and never reads past a text.
// clang-format off
constexpr FormatCase kFaultyInputCases[] = {
    // An asterisk in the initials separator is literal text.
    {"Alder J.K.", "111 *!, !!!!!", "Alder, J*K*"},
    {"Alder J.K.", "111 *.!, !!!!!", "Alder, J*.K*."},
    // Missing separator texts are empty; one without its "!" runs to the end.
    {"Alder J.K., Birch P.", "", "AlderJKBirchP"},
    {"Alder J.K., Birch P.", "100", "AlderJKP Birch"},
    {"Alder J.K., Birch P.", "100 . !, ", "Alder, J. K.P. Birch"},
    // Entries of fewer than two bytes are copied as they stand.
    {"A", kLongForm, "A"},
    {",", kLongForm, ","},
    {"a,,b", kLongForm, "a, , and b"},
    {"Alder J.,,", kShortForm, "Alder J, ,"},
    {"Alder J., x", kLongForm, "Alder, J. and  x"},
};
// clang-format on

TEST(FormatNamesTest, FaultyFormatsAndShortEntries) {
  CheckCases(std::begin(kFaultyInputCases), std::end(kFaultyInputCases));
}

std::string RepeatEntries(std::string_view entry, int count) {
  std::string names;
  for (int i = 0; i < count; ++i) {
    if (i > 0) names += ", ";
    names += entry;
  }
  return names;
}

// A list of any length keeps every entry, with the separators its count asks for.
TEST(FormatNamesTest, LongListKeepsEveryEntry) {
  std::string names = RepeatEntries("Oak A.", 299) + ", Zed Q.";
  FormatNames(names, kLongForm);
  EXPECT_EQ(names.substr(0, 17), "Oak, A., A. Oak, ");
  // 299 separators and the comma of the first entry's surname separator.
  EXPECT_EQ(std::count(names.begin(), names.end(), ','), 300);
  EXPECT_TRUE(names.ends_with(", A. Oak, and Q. Zed")) << names.substr(names.size() - 40);
}

TEST(FormatNamesTest, HugeListsStayBounded) {
  std::string names = RepeatEntries("Oak A.", 100000);
  FormatNames(names, kShortForm);
  EXPECT_EQ(names.substr(0, 12), "Oak A, Oak A");
  EXPECT_EQ(std::count(names.begin(), names.end(), ','), 99999);
  EXPECT_EQ(names.size(), 100000u * std::string("Oak A, ").size() - 2);

  // A single entry with huge initials keeps all of them.
  std::string one = "Oak " + std::string(100000, 'A');
  FormatNames(one, kShortForm);
  EXPECT_EQ(one, "Oak " + std::string(100000, 'A'));
  // Every period of long initials gets the separator, the last ones too.
  std::string periods = "Oak ";
  for (int k = 0; k < 600; ++k) periods += "A.";
  FormatNames(periods, kShortForm);
  EXPECT_EQ(periods, "Oak " + std::string(600, 'A'));
}

}  // namespace
}  // namespace quillmark
