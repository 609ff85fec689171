#include "marking/list_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "marking/marker.h"
#include "parsing/line_parser.h"
#include "parsing/reference_record.h"
#include "tests/marking/list_fixture.h"

namespace quillmark {
namespace {

constexpr std::uint32_t Seam(char t2, char t1, char lead) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(t2)) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(t1)) << 8) |
         static_cast<unsigned char>(lead);
}

// A seam is the punctuation that ends one token and begins the next.
TEST(ListLayoutTest, SeamIsThePunctuationBetweenTwoTokens) {
  struct Case {
    std::string_view left, right;
    std::uint32_t seam;
  };
  const Case cases[] = {
      {"(1997).", "Self-efficacy", Seam(')', '.', 0)},
      {"Smith,", "J.", Seam(0, ',', 0)},
      {"Smith", "(2001)", Seam(0, 0, '(')},
      {"Press", "Hill", 0},
      {"1999", "Press", 0},
      {"\xE9t\xE9", "caf\xE9", 0},  // Windows-1252 letters are no punctuation
      {"art.", "\x93Title", Seam(0, '.', '\x93')},
      {"vol.),", "x", Seam(')', ',', 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(SeamOf(c.left, c.right), c.seam) << c.left << c.right;
}

// The tagger's transitions tell seams apart by what ends the left token; a
// blank between words is class 0, as is the line start.
TEST(ListLayoutTest, SeamClassesTellTheEndsOfFieldsApart) {
  struct Case {
    std::string_view left, right;
    int seam_class;
  };
  const Case cases[] = {
      {"Press", "Hill", 0},   {"Smith", "(2001)", 0},   {"Smith,", "J.", 1},
      {"J.,", "&", 2},        {"Mind.", "Oxford", 3},   {"pp.", "\x96", 3},
      {"control:", "The", 4}, {"1990;", "12(3)", 5},    {"1999)", "Press", 6},
      {"[1]", "Smith", 6},    {"(1997).", "Self", 7},   {"(2001),", "\x93Title", 8},
      {"(Eds.):", "Book", 9}, {"Title,\x94", "in", 10}, {"\xABTitre\xBB", "in", 10},
      {"&", "Maple,", 11},    {"\x96", "Hill", 12},     {"1990-", "91", 12},
      {"Hill/", "Wang", 13},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SeamClassOf(SeamOf(c.left, c.right)), c.seam_class) << c.left << " " << c.right;
  const std::string_view line = "Birch, J. (1997). Self-efficacy.";
  std::vector<Token> tokens;
  Tokenize(line, tokens);
  std::vector<std::uint8_t> classes;
  FindSeamClasses(line, tokens, classes);
  EXPECT_EQ(classes, (std::vector<std::uint8_t>{0, 1, 3, 7}));
}

LineLayout Line(std::vector<Label> labels, std::vector<std::uint32_t> seams, int margin) {
  LineLayout line;
  line.margins.assign(labels.size(), margin);
  line.labels = std::move(labels);
  line.seams = std::move(seams);
  line.FindSureSeams();
  return line;
}

int Sign(int score) { return (score > 0) - (score < 0); }

// The layout speaks for what its sure seams show often, against what they
// never show, and not at all of pairs or seams it has not counted or of
// numbers.
TEST(ListLayoutTest, ScoresWhatSureSeamsShow) {
  constexpr Label A = Label::kAuthor, T = Label::kTitle, J = Label::kJournal, V = Label::kVolume,
                  P = Label::kPublisher;
  const std::uint32_t period = Seam(0, '.', 0), comma = Seam(0, ',', 0), colon = Seam(0, ':', 0);
  // Names, title, journal, volume: the title ends in a period, the journal
  // in a comma; the title runs on over blanks.
  const LineLayout sure = Line({A, A, T, T, J, V}, {comma, period, 0, period, comma}, 30000);
  const LineLayout unsure = Line({A, A, T, T, J, V}, {colon, colon, colon, colon, colon}, 2000);
  ListLayout layout;
  layout.Count(unsure, 1);  // unsure seams count nothing
  EXPECT_EQ(layout.SeamScore(T, J, colon), 0);
  for (int i = 0; i < 3; ++i) layout.Count(sure, 1);
  struct Case {
    Label a, b;
    std::uint32_t seam;
    int sign;
  };
  const Case cases[] = {
      {T, J, period, 1},                     // the title ends at a period
      {T, J, comma, -1},                     // never at a comma
      {T, J, 0, -1},                         // nor between two words
      {T, T, period, -1},                    // and does not run on over a period
      {T, T, 0, 1},                          // but over blanks
      {A, T, period, 1},  {T, J, colon, 0},  // a seam not counted
      {T, P, period, 0},                     // a pair not counted
      {J, V, comma, 0},                      // numbers keep their own rules
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sign(layout.SeamScore(c.a, c.b, c.seam)), c.sign)
        << static_cast<int>(c.a) << "->" << static_cast<int>(c.b) << " " << c.seam;
  }
  // Taken away again, the lines leave nothing.
  for (int i = 0; i < 3; ++i) layout.Count(sure, -1);
  EXPECT_EQ(layout.SeamScore(T, J, period), 0);
  EXPECT_EQ(layout.lines(), 1);
}

const std::vector<std::string_view> kStretch(std::begin(test::kOneStyleList),
                                             std::end(test::kOneStyleList));

std::string Field(const std::string& marked, int slot) {
  ReferenceRecord record;
  ParseReference(marked, record);
  return std::string(record[slot]);
}

// The doubtful book's publisher begins after the title's period, as the
// list's publishers do; a stretch of too few lines is marked as each line
// would be alone.
TEST(MarkListTest, TheListsLayoutSettlesADoubtfulBoundary) {
  std::vector<MarkResult> together;
  MarkList(kStretch, together);
  ASSERT_EQ(together.size(), kStretch.size());
  const MarkResult alone = MarkReference(kStretch[2], MarkContext{});
  EXPECT_EQ(Field(alone.line, SlotOf('P')), "SETES EDITIONS");
  EXPECT_EQ(Field(together[2].line, SlotOf('P')), "U.S. SETES EDITIONS");
  EXPECT_EQ(Field(together[2].line, SlotOf('C')), "Grand Rapids");
  for (const MarkResult& result : together) {
    EXPECT_TRUE(result.marked);
    EXPECT_EQ(MarkReference(result.line, MarkContext{}).line, result.line);  // a fixed point
  }
  const std::vector<std::string_view> few(kStretch.begin() + 1, kStretch.begin() + 4);
  std::vector<MarkResult> results;
  MarkList(few, results);
  for (std::size_t i = 0; i < few.size(); ++i)
    EXPECT_EQ(results[i].line, MarkReference(few[i], MarkContext{}).line);
}

}  // namespace
}  // namespace quillmark
