/*
 * Pins down the byte-level text helpers: positions, character sets, replacing, trimming, year
 * search, the Windows-1252 conversions and the lines that open and close a table block. Most tests
 * walk a table of inputs and expected results. The editing helpers change their string in place,
 * so those loops copy the row's constant text into a std::string first. Positions count from 1,
 * which leaves 0 free to mean that nothing was found.
 */
#include "parsing/text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "parsing/table_block.h"
#include "parsing/windows1252.h"

namespace quillmark {
namespace {

// Positions outside the text give '\0' or an empty result instead of an error. Mid with position 0
// and length 2 covers positions 0 and 1, and only position 1 holds a byte, hence "a".
TEST(TextPositionsTest, HelpersClampInsteadOfFailing) {
  EXPECT_EQ(CharAt("abc", 1), 'a');
  EXPECT_EQ(CharAt("abc", 3), 'c');
  EXPECT_EQ(CharAt("abc", 0), '\0');
  EXPECT_EQ(CharAt("abc", 4), '\0');
  EXPECT_EQ(Mid("abcdef", 2, 3), "bcd");
  EXPECT_EQ(Mid("abcdef", 5, 10), "ef");
  EXPECT_EQ(Mid("abcdef", 7, 1), "");
  EXPECT_EQ(Mid("abcdef", 0, 2), "a");  // the part before position 1 counts
  EXPECT_EQ(From("abcdef", 4), "def");
  EXPECT_EQ(From("abcdef", 9), "");
  EXPECT_EQ(Find("abcabc", "bc"), 2);
  // The third argument is the position where the search begins. The occurrence at 2 lies before 3,
  // so the one at 5 is found, still counted from the start of the text.
  EXPECT_EQ(Find("abcabc", "bc", 3), 5);
  EXPECT_EQ(Find("abcabc", "x"), 0);
  EXPECT_EQ(Find("abc", ""), 0);
  EXPECT_EQ(Find("", "a"), 0);

  // The edits below build on one another, so a wrong step also upsets the checks after it.
  // Inserting at 99 appends, and deleting 99 characters from position 3 stops at the end of the
  // string.
  std::string s = "abc";
  InsertAt(s, 2, "XY");
  EXPECT_EQ(s, "aXYbc");
  InsertAt(s, 99, "!");
  EXPECT_EQ(s, "aXYbc!");
  DeleteAt(s, 2, 2);
  EXPECT_EQ(s, "abc!");
  DeleteAt(s, 3, 99);
  EXPECT_EQ(s, "ab");
  SetCharAt(s, 2, 'z');
  SetCharAt(s, 3, 'q');  // outside: ignored
  EXPECT_EQ(s, "az");
}

// The codes probe the borders of the letter ranges. In Windows-1252, 215 and 247 are the
// multiplication and division signs, which sit between accented letters and must be left out.
TEST(TextCharSetsTest, UpperHalfMembership) {
  struct Case {
    int code;
    bool letter;
    bool edge;
  };
  constexpr Case kCases[] = {
      {'a', true, false},  {'Z', true, false},  {'0', false, false}, {' ', false, true},
      {'*', false, true},  {'&', false, true},  {'\'', false, true}, {190, false, false},
      {191, true, false},  {214, true, false},  {215, false, false}, {216, true, false},
      {246, true, false},  {247, false, false}, {248, true, false},  {254, true, false},
      {255, false, false}, {150, false, true},  {151, false, true},  {173, false, true},
      {149, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.code);
    // Where char is signed, codes above 127 become negative here, so Contains has to cope with
    // negative char values.
    const char byte = static_cast<char>(c.code);
    EXPECT_EQ(kLetters.Contains(byte), c.letter);
    EXPECT_EQ(kEdgeChars.Contains(byte), c.edge);
    EXPECT_EQ(kAlphaNumerics.Contains(byte), c.letter || kDigits.Contains(byte));
  }
}

struct ReplaceCase {
  std::string_view text, search, replacement, expected;
};

// After a replacement the search also sees text formed with what stood before it: "aaab" becomes
// "aab", then "ab", then "b". A replacement that contains the search text is not searched again,
// or "a" to "aa" would never finish.
TEST(ReplaceAllTest, SearchesAgainFromTheStart) {
  constexpr ReplaceCase kCases[] = {
      {"a   b", "  ", " ", "a b"},
      {"a,,,b", ",,", ",", "a,b"},
      {"x.y.z", ".", "", "xyz"},
      {"abc", "", "x", "abc"},
      {"", "a", "x", ""},
      {"abc", "d", "x", "abc"},
      // A replacement that forms a new occurrence with what stood before it.
      {"aaab", "ab", "b", "b"},
      {"a. . . b", ". ", ".", "a...b"},
      // A replacement holding its own search text goes on behind itself.
      {"aXa", "a", "aa", "aaXaa"},
  };
  for (const ReplaceCase& c : kCases) {
    SCOPED_TRACE(c.text);
    std::string text(c.text);
    ReplaceAll(text, c.search, c.replacement);
    EXPECT_EQ(text, c.expected);
  }
}

TEST(ReplaceAllTest, KeepsEverythingBehindAnOccurrence) {
  struct Case {
    std::size_t before, after;
  };
  // The sizes put the single occurrence at the front, near it and far into the text, with long
  // tails behind it. A tail cut short or a lost prefix shows up as a difference.
  constexpr Case kCases[] = {{0, 1198}, {0, 999}, {1500, 1200}, {3, 100000}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.before << "+" << c.after);
    std::string text = std::string(c.before, 'h') + "ab" + std::string(c.after, 'c');
    ReplaceAll(text, "ab", "X");
    EXPECT_EQ(text, std::string(c.before, 'h') + "X" + std::string(c.after, 'c'));
  }
  // Occurrences far apart, and runs that replacements form with what
  // follows, far behind the first occurrence.
  std::string text = "ab" + std::string(500, 'c') + "ab" + std::string(1200, 'd') + "aab" + "bb";
  // Removing "ab" from the closing "aabbb" leaves "abb", which holds a new occurrence, and
  // removing that leaves "b". The two earlier occurrences simply vanish between the runs of other
  // letters.
  ReplaceAll(text, "ab", "");
  EXPECT_EQ(text, std::string(500, 'c') + std::string(1200, 'd') + "b");
  text = std::string(3000, ' ') + "x" + std::string(3000, ' ');
  ReplaceAll(text, "  ", " ");
  EXPECT_EQ(text, " x ");
}

// Many occurrences in a long text: the work grows with the text's length
// (a rebuild per occurrence would take minutes here).
TEST(ReplaceAllTest, ManyOccurrencesInALongText) {
  // Eleven bytes repeated 200,000 times make 2.2 million bytes. The text ends in " and ", so the
  // expected text ends in a comma and a blank.
  std::string text;
  for (int k = 0; k < 200000; ++k) text += "Oak A. and ";
  ReplaceAll(text, " and ", ", ");
  std::string expected;
  for (int k = 0; k < 200000; ++k) expected += "Oak A., ";
  EXPECT_EQ(text, expected);
}

// A window is four characters wide and counts when it converts to a number from 1455 to 2099.
// Hexadecimal windows count too: $5AF is 1455 and $833 is 2099, while $5AE and $834 fall just
// outside. In "a1454b1455" the first number is one too low, so the answer is 7.
TEST(FindYearTest, FirstWindowInRange) {
  struct Case {
    std::string_view text;
    Pos expected;
  };
  constexpr Case kCases[] = {
      {"In 2005a", 4}, {"a1454b1455", 7}, {"1455", 1},  {"2099", 1}, {"2100", 0}, {"1454", 0},
      {"x7D0", 1},     {"X7d0", 1},       {"$5AF", 1},  {"$5AE", 0}, {"$834", 0}, {"$833", 1},
      {" 199", 0},     {"0199", 0},       {"+999", 0},  {"199", 0},  {"", 0},     {"20055", 1},
      {"ab 1999", 4},  {"12345", 0},      {"0x7D0", 2},  // the window «0x7D» holds only two digits;
                                                         // «x7D0» follows
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FindYear(c.text), c.expected);
  }
}

struct TrimCase {
  std::string_view text;
  bool keep_period;
  std::string_view expected;
};

// With keep_period set, a period survives only directly behind the last kept character. "Oak J.;"
// keeps it, but in "Oak J;." a semicolon stands between the letter and the period, so both go.
TEST(TrimEdgesTest, BothEndsAndOneKeptPeriod) {
  constexpr TrimCase kCases[] = {
      {"Oak J.;", true, "Oak J."},
      {"Oak J;.", true, "Oak J"},
      {"J..", true, "J."},
      {"...", true, ""},
      {" - Journal of Cells .", true, "Journal of Cells"},
      {"'Oak'", true, "Oak"},
      {"Oak J.;", false, "Oak J"},
      {"J..", false, "J"},
      {"", true, ""},
      {"a", false, "a"},
      {".", true, ""},
      {"x\x96", false, "x"},  // en dash
      {"\xad"
       "x\x97",
       false, "x"},  // soft hyphen, em dash
      {"A.B.", true, "A.B."},
  };
  for (const TrimCase& c : kCases) {
    SCOPED_TRACE(c.text);
    std::string text(c.text);
    TrimEdges(text, c.keep_period);
    EXPECT_EQ(text, c.expected);
  }
}

TEST(TrimEdgesTest, LongTextsKeptWhole) {
  std::string text = " " + std::string(1199, 'a');
  TrimEdges(text, true);
  EXPECT_EQ(text, std::string(1199, 'a'));

  // Three edge characters go at the front. At the back the blank and semicolon go, while the
  // period touching the last letter stays.
  text = " ,;" + std::string(1198, 'a') + ". ;";
  TrimEdges(text, true);
  EXPECT_EQ(text, std::string(1198, 'a') + ".");
}

// The result runs from the byte before the first digit, if there is one, to the last digit:
// "pp12x" gives "p12". Without digits a longer text becomes empty, but a text of one character
// stays as it is.
TEST(KeepDigitSpanTest, EndsAtTheLastDigit) {
  struct Case {
    std::string_view text, expected;
  };
  constexpr Case kCases[] = {
      {"2005a", "2005"},
      {"123", "123"},
      {"12a34b", "12a34"},
      {"1-2", "1-2"},
      {"ab", ""},
      {"a", "a"},
      {"7", "7"},
      {"", ""},
      // The one byte before a first digit that is not at the front stays.
      {"e1234", "e1234"},
      {"S12", "S12"},
      {"pp12x", "p12"},
      {"N3", "N3"},
      {"ab1c2d", "b1c2"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    std::string text(c.text);
    KeepDigitSpan(text);
    EXPECT_EQ(text, c.expected);
  }
}

// The result is a number, 1 or 0, and an empty marker counts as absent.
TEST(HasMarkerTest, ExactAndCaseSensitive) {
  EXPECT_EQ(HasMarker("*J", "Oak A. *JJournal"), 1);
  EXPECT_EQ(HasMarker("*J", "Oak A. *jJournal"), 0);
  EXPECT_EQ(HasMarker("*J", ""), 0);
  EXPECT_EQ(HasMarker("", "Oak"), 0);
}

TEST(TrimTest, ControlBytesAndBlanksAtBothEnds) {
  std::string text = "\t \x01 a b \r\n ";
  Trim(text);
  EXPECT_EQ(text, "a b");
  text = " \x1f ";
  Trim(text);
  EXPECT_EQ(text, "");
  // As a signed char, code 160 is -96, so a plain comparison with 32 would trim it. The comparison
  // has to use the unsigned value.
  text = "\xa0x\xa0";  // no-break space is code 160, above 32
  Trim(text);
  EXPECT_EQ(text, "\xa0x\xa0");
}

// Since the way back restores the byte, no two bytes can share a code point. That includes the
// five bytes the code page leaves unassigned.
TEST(Windows1252Test, EveryByteGoesToUnicodeAndBack) {
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t code = Windows1252ToUnicode(static_cast<unsigned char>(byte));
    EXPECT_EQ(UnicodeToWindows1252(code), byte) << byte;
  }
  EXPECT_EQ(Windows1252ToUnicode(0x80), U'\u20AC');
  EXPECT_EQ(Windows1252ToUnicode(0x96), U'\u2013');
  EXPECT_EQ(Windows1252ToUnicode(0x9F), U'\u0178');
  EXPECT_EQ(UnicodeToWindows1252(0x80), -1);  // a C1 control the code page puts elsewhere
  EXPECT_EQ(UnicodeToWindows1252(0x0100), -1);
  std::string unassigned;
  // The loop climbs through 0x80 to 0x9F, so the bytes are collected in ascending order, as the
  // expected string lists them.
  for (int byte = 0x80; byte < 0xA0; ++byte) {
    if (IsUnassignedWindows1252(static_cast<unsigned char>(byte)))
      unassigned += static_cast<char>(byte);
  }
  EXPECT_EQ(unassigned, "\x81\x8D\x8F\x90\x9D");
}

TEST(Windows1252Test, Utf8FormsOfOneToFourBytes) {
  // The four forms are appended to one string without clearing it, so this also shows that
  // AppendUtf8CodePoint keeps what is already there.
  std::string out;
  for (const char32_t c : {U'A', U'\u00E9', U'\u20AC', U'\U0001F600'}) AppendUtf8CodePoint(c, out);
  EXPECT_EQ(out, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
}

// A line of fewer than three bytes closes a block, whatever those bytes are. "A*" closes it, while
// "A**" and "***" do not.
TEST(TableBlockTest, ExactlyThreeAsterisksOpenAndAShortLineCloses) {
  EXPECT_TRUE(OpensTableBlock("***"));
  for (const std::string_view line : {"", "**", "****", "*** ", "***A"}) {
    EXPECT_FALSE(OpensTableBlock(line)) << line;
  }
  for (const std::string_view line : {"", "A", "A*"}) EXPECT_TRUE(ClosesTableBlock(line)) << line;
  for (const std::string_view line : {"A**", "***", "A*x*"}) {
    EXPECT_FALSE(ClosesTableBlock(line)) << line;
  }
  // As the source holds them: carriage returns do not count.
  EXPECT_TRUE(OpensTableBlockRaw("***\r"));
  // A carriage return is left out wherever it stands, so this line counts as three asterisks.
  // Likewise "A*\r\r" below counts as two bytes and closes a block.
  EXPECT_TRUE(OpensTableBlockRaw("*\r**"));
  EXPECT_FALSE(OpensTableBlockRaw("***\r*"));
  EXPECT_TRUE(ClosesTableBlockRaw("A*\r\r"));
  EXPECT_FALSE(ClosesTableBlockRaw("A*x\r"));
}

}  // namespace
}  // namespace quillmark
