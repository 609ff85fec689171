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
    // Of a run that no pair removes, one byte goes in each pass.
    {"Title:,;.", "Title:.\\par"},
    // Only the pairs tidy the inside of a line.
    {"a,.b.", "a,.b.\\par"},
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
