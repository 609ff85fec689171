#include "output/rtf.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "control/control_file.h"
#include "output/name_format.h"
#include "output/template_render.h"
#include "parsing/reference_record.h"

namespace quillmark {
namespace {

TEST(RtfDocumentTest, HeaderAndTrailer) {
  EXPECT_EQ(kRtfHeader.size(), 124u);
  EXPECT_EQ(kRtfHeader.substr(0, 23), "{\\rtf1\\ansi\\ansicpg1252");
  EXPECT_EQ(kRtfHeader.back(), ' ');
  EXPECT_EQ(kRtfTrailer, "\\par}");
}

struct FinishCase {
  std::string_view rendered;
  std::string_view finished;
};

std::string Finish(std::string_view rendered) {
  std::string line(rendered);
  FinishRtfLine(line);
  return line;
}

// clang-format off
constexpr FinishCase kFinishCases[] = {
    {"Alder, J. K. and P. Birch (2001). A study of things. \\i J. Chem.\\i0  \\b 12\\b0 , 34#-56.",
     "Alder, J. K. and P. Birch (2001). A study of things. \\i J. Chem.\\i0  \\b 12\\b0, "
     "34\\endash 56.\\par"},
    {"Title,.", "Title.\\par"},
    {"Text ;.", "Text.\\par"},
    {"Title:,.", "Title.\\par"},
    {"A..", "A.\\par"},
    {"Vol. 3,, p. 5 .", "Vol. 3, p. 5.\\par"},
    {"Some unsplit text* *", "Some unsplit text*\\par"},
    {"H#<2#=O.", "H\\sub 2\\nosupersub O.\\par"},
    {"M#uller.", "M\\'fcller.\\par"},
    {"x#N-y.", "x\\endash y.\\par"},
    {"#NNx.", "#x.\\par"},
    // Runs collapse completely.
    {"a... b.", "a. b.\\par"},
    {"a. . . b.", "a. b.\\par"},
    {"x ,, y.", "x, y.\\par"},
    // A colon or semicolon before other punctuation goes; of a run that no
    // pair removes, one byte goes in each pass.
    {"Title:,;.", "Title.\\par"},
    {"Title-,&.", "Title-.\\par"},
    {"Sydney, Australia:, pp. 62.", "Sydney, Australia, pp. 62.\\par"},
    {"Boston, MA:. Available at: http://x.org.", "Boston, MA. Available at: http://x.org.\\par"},
    {"New York:; 2001.", "New York; 2001.\\par"},
    {"Press;. doi:10.1/x.", "Press. doi:10.1/x.\\par"},
    {"Wiley;, 2001.", "Wiley;, 2001.\\par"},
    {"Curr. Biol..;2009:1-6.", "Curr. Biol.;2009:1-6.\\par"},
    {"Inc.: a title.", "Inc.: a title.\\par"},
    // Only the pairs tidy the inside of a line.
    {"a,.b.", "a,.b.\\par"},
    // A title ending in "?" or "!" takes no period or comma behind it, also
    // behind the end of its emphasis (whose blank then still ends the control
    // word); other punctuation stays.
    {"Bat?. Philos. Rev.", "Bat? Philos. Rev.\\par"},
    {"\x93Speak?,\x94 in Marxism.", "\x93Speak?\x94 in Marxism.\\par"},
    {"\\i Speak?\\i0 . Wiley.", "\\i Speak?\\i0  Wiley.\\par"},
    {"\\i Yes!\\i0 , 3, 5.", "\\i Yes!\\i0  3, 5.\\par"},
    {"Why?; 2001: 3.", "Why?; 2001: 3.\\par"},
    {"x.org/?a=1.", "x.org/?a=1.\\par"},
    {"Fact or fiction?.", "Fact or fiction?\\par"},
    // A field ending in a period takes none behind the end of its emphasis;
    // a comma there stays.
    {"\\i IEEE Trans. Fuzzy Syst.\\i0 .", "\\i IEEE Trans. Fuzzy Syst.\\i0\\par"},
    {"\\b Title etc.\\b0 . Wiley.", "\\b Title etc.\\b0  Wiley.\\par"},
    {"\\i Commun.\\i0 , 12.", "\\i Commun.\\i0, 12.\\par"},
};

constexpr FinishCase kEscapeCases[] = {
    {"#x#N#-#A#O#U#a#o#u#<#>#=", "*#\\endash \\'c4\\'d6\\'dc\\'e4\\'f6\\'fc\\sub \\super \\nosupersub\\par"},
    // Case matters; other characters after "#" are no escapes.
    {"#X#n#b#.", "#X#n#b#.\\par"},
    // The "#" that "#N" yields forms escapes with what follows, except "x".
    {"#NA.", "\\'c4.\\par"},
    {"#NN.", "#.\\par"},
    {"#Nx.", "#x.\\par"},
    // Escapes are converted after the clean-up, so their blanks survive it.
    {"1#<,2.", "1\\sub ,2.\\par"},
    // A typed backslash reaches the document unchanged.
    {"\\i x.", "\\i x.\\par"},
};

constexpr FinishCase kShortAndBlankCases[] = {
    // Too short for the byte before the last: the line is finished as it stands.
    {".", ".\\par"},
    {" *", "*\\par"},
    {"", "\\par"},
    {"x", "x\\par"},
    // Control bytes and blanks go at both ends.
    {"\t \x01Title.\r\n ", "Title.\\par"},
    {" \t ", "\\par"},
};
// clang-format on

void CheckCases(const FinishCase* begin, const FinishCase* end) {
  for (const FinishCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->rendered);
    EXPECT_EQ(Finish(c->rendered), c->finished);
  }
}

TEST(FinishRtfLineTest, CleanUp) { CheckCases(std::begin(kFinishCases), std::end(kFinishCases)); }

TEST(FinishRtfLineTest, HashEscapes) {
  CheckCases(std::begin(kEscapeCases), std::end(kEscapeCases));
}

TEST(FinishRtfLineTest, ShortAndBlankLines) {
  CheckCases(std::begin(kShortAndBlankCases), std::end(kShortAndBlankCases));
}

TEST(FinishRtfLineTest, LongLineOfEscapes) {
  std::string line;
  for (int i = 0; i < 20000; ++i) line += "#a";
  line += '.';
  FinishRtfLine(line);
  // Every escape of the line is converted; nothing is cut.
  std::string expected;
  for (int i = 0; i < 20000; ++i) expected += "\\'e4";
  EXPECT_EQ(line, expected + ".\\par");

  // One escape at the front of a long line: its end stays (the DOI and the
  // final period), and so does the clean-up far behind it.
  line = "M#uller " + std::string(1500, 'x') + " ,, doi 10.1/x .";
  FinishRtfLine(line);
  EXPECT_EQ(line, "M\\'fcller " + std::string(1500, 'x') + ", doi 10.1/x.\\par");
}

struct BalanceCase {
  std::string_view paragraph, balanced;
};

// Each case is a finished paragraph; "\par" is written out in both texts.
TEST(BalanceRtfParagraphTest, BalancedParagraphsStayByteForByte) {
  constexpr std::string_view kUnchanged[] = {
      R"(plain text.\par)",
      R"(\i E. coli\i0  in {\i vitro}.\par)",
      R"({a{b}c}{}.\par)",
      R"(a \{ b \} c.\par)",         // control symbols, no group
      R"(ends in a symbol \\\par)",  // "\\" is a pair, not a lone backslash
      R"(\endash \'e4 \~ \-.\par)",
      R"(\par)",
      "",
  };
  for (std::string_view paragraph : kUnchanged) {
    SCOPED_TRACE(paragraph);
    std::string text(paragraph);
    BalanceRtfParagraph(text);
    EXPECT_EQ(text, paragraph);
  }
}

TEST(BalanceRtfParagraphTest, StrayBracesAndAFinalBackslashBecomeText) {
  constexpr BalanceCase kCases[] = {
      {R"(A set } closed early.\par)", R"(A set \} closed early.\par)"},
      {R"(An { open group.\par)", R"(An \{ open group.\par)"},
      {R"(C:\temp\new data\\par)", R"(C:\temp\new data\\\par)"},  // the last "\" would eat "\par"
      {R"(three \\\\\par)", R"(three \\\\\par)"},                 // two pairs
      {R"(odd \\\\par)", R"(odd \\\\\par)"},                      // a pair and a lone one
      // The innermost open group is closed first; only what is left over
      // is marked.
      {R"({a{b}.\par)", R"(\{a{b}.\par)"},
      {R"({a}}{b.\par)", R"({a}\}\{b.\par)"},
      {R"(}{.\par)", R"(\}\{.\par)"},
      {R"(\{ } {\}.\par)", R"(\{ \} \{\}.\par)"},
      {R"(\\{x.\par)", R"(\\\{x.\par)"},  // "\\" then an open "{"
      {R"({\i E. coli.\par)", R"(\{\i E. coli.\par)"},
  };
  for (const BalanceCase& c : kCases) {
    SCOPED_TRACE(c.paragraph);
    std::string text(c.paragraph);
    BalanceRtfParagraph(text);
    EXPECT_EQ(text, c.balanced);
    // Balanced once, a paragraph stays as it is.
    BalanceRtfParagraph(text);
    EXPECT_EQ(text, c.balanced);
  }
}

// The three output stages together turn the example record into its paragraph.
TEST(FinishRtfLineTest, FormatRenderFinish) {
  ReferenceRecord record;
  record[kNames] = "Alder J.K., Birch P.";
  record[kYear] = "2001";
  record[kTitle] = "A study of things";
  record[kJournal] = "J. Chem.";
  record[kVolume] = "12";
  record[kStartPage] = "34";
  record[kFinalPage] = "56";
  StyleEntry entry;
  entry.lines[StyleEntry::kNamesFormat] = "100 . !, ! and !, !, !, and !";
  entry.lines[StyleEntry::kJournalTemplate] = "J*A! (*Y).! *T.! *Ji! *Vb!, *S!#-*F!";

  FormatNames(record[kNames], entry.lines[StyleEntry::kNamesFormat]);
  std::string line;
  RenderTemplate(record, entry, line);
  FinishRtfLine(line);
  EXPECT_EQ(line,
            "Alder, J. K. and P. Birch (2001). A study of things. \\i J. Chem.\\i0  \\b 12\\b0, "
            "34\\endash 56.\\par");
}

}  // namespace
}  // namespace quillmark
