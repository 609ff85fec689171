#include "marking/marker.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "marking/names.h"
#include "marking/tagger.h"
#include "parsing/line_parser.h"
#include "parsing/reference_record.h"

namespace quillmark {
namespace {

// The line without any asterisk-and-letter pair: what the user had typed.
std::string WithoutMarkers(std::string_view marked) {
  std::string out;
  for (std::size_t i = 0; i < marked.size(); ++i) {
    if (marked[i] == '*' && i + 1 < marked.size() && SlotOf(marked[i + 1]) != 0) {
      ++i;
      continue;
    }
    out += marked[i];
  }
  return out;
}

ReferenceRecord ParsedMarkedCopy(std::string_view line) {
  ReferenceRecord record;
  ParseReference(MarkReference(line, MarkContext{}).line, record);
  return record;
}

TEST(MarkReferenceTest, LeavesLinesThatAreNoUnmarkedReference) {
  constexpr std::string_view kLines[] = {
      "",
      "ab",
      "Oak A. (2001) Title. *JJournal 12:3-4",  // the user's markers win
      "Oak A. (2001) Title. *jJournal 12:3-4",  // in either case
      "*** *AOak A. *Y2001 *TTitle *JJournal",  // a marked paragraph
      "***",                                    // a reference-table start
  };
  for (std::string_view line : kLines) {
    SCOPED_TRACE(line);
    const MarkResult result = MarkReference(line, MarkContext{});
    EXPECT_FALSE(result.marked);
    EXPECT_EQ(result.line, line);
    EXPECT_EQ(result.doubtful, "");
  }
}

TEST(MarkReferenceTest, HoldsMarkerSeesAnAsteriskBeforeAFieldLetter) {
  EXPECT_TRUE(HoldsMarker("x *jy"));
  EXPECT_TRUE(HoldsMarker("*A"));
  EXPECT_FALSE(HoldsMarker("x * y *1 *w"));
  EXPECT_FALSE(HoldsMarker("trailing *"));
}

// Typical layouts: the parser reads the marked copy field by field.
TEST(MarkReferenceTest, MarkedCopyParsesIntoTheFields) {
  struct Case {
    std::string_view line, expected;
  };
  constexpr Case kCases[] = {
      {"Oak, A., Elm, B., & Ash, C. (2001). Growth of cells in cold water. Journal of Cell "
       "Studies, 12(3), 34-56.",
       "A=Oak A., Elm B., Ash C.|Y=2001|T=Growth of cells in cold water|J=Journal of Cell "
       "Studies|V=12|N=3|S=34|F=56"},
      {"Juniper, V. 2003. Paths through the hills. Hilltown University Press, Hilltown.",
       "A=Juniper V.|Y=2003|B=Paths through the hills|P=Hilltown University Press|C=Hilltown"},
      {"[2] J. K. Birch and L. M. Maple, \"A survey of bark patterns,\" Forest Review, vol. 7, "
       "no. 2, pp. 101-109, 2005.",
       "A=Birch J.K., Maple L.M.|Y=2005|T=\"A survey of bark patterns,\"|J=Forest "
       "Review|V=7|N=2|S=101|F=109|K=[2]"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(DebugString(ParsedMarkedCopy(c.line)), c.expected);
  }
}

// Every byte stays, in order, when the names need no turning round; marking
// the marked copy again changes nothing.
TEST(MarkReferenceTest, KeepsEveryByteAndIsAFixedPoint) {
  constexpr std::string_view kLines[] = {
      "Oak, A. (2001). Growth. Journal of Cells, 12, 34-56. doi:10.1000/x.1",
      "Pine R, Fir S. Needle length. J Tree Biol. 2012;45:1477-81.",
      "Hazel, D. (2010). Water rights. In M. Poplar (Ed.), Handbook of law (pp. 5-29). Hillside: "
      "Meadow Books.",
      "Yew, T. (2019). Leaves. Retrieved from http://example.org/leaves",
      "no year, no names, nothing but words",
      "\x93\xe9\xf1\x94 1234 5678 ;;; ((( )))",
  };
  for (std::string_view line : kLines) {
    SCOPED_TRACE(line);
    const MarkResult first = MarkReference(line, MarkContext{});
    EXPECT_TRUE(first.marked);
    EXPECT_EQ(WithoutMarkers(first.line), line);
    EXPECT_EQ(MarkReference(first.line, MarkContext{}).line, first.line);
  }
}

TEST(RewriteNamesTest, TurnsGivenNameFirstListsRound) {
  struct Case {
    std::string_view names, expected;
  };
  constexpr Case kCases[] = {
      {"Joseph A. Schumpeter and Jane Doe", "Schumpeter, Joseph A., and Doe, Jane"},
      {"J. K. Smith, L. Brown and M. van Dyke.", "Smith, J. K., Brown, L., and van Dyke, M.."},
      // Chicago: the first entry already family first.
      {"Schumpeter, Joseph A., and Jane Doe.", "Schumpeter, Joseph A., and Doe, Jane."},
      // Family first already: byte for byte as it was.
      {"Smith, J., & Brown, K. L.", "Smith, J., & Brown, K. L."},
      {"Smith, John Paul", "Smith, John Paul"},
      {"de la Macorra JC, Peters OA.", "de la Macorra JC, Peters OA."},
      {"World Health Organization", "World Health Organization"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.names);
    EXPECT_EQ(RewriteNames(c.names), c.expected);
  }
}

TEST(TaggerTest, UnreadableModelGivesATaggerWithoutWeights) {
  LineFeatures features;
  features.ids = {1, 2, 3};
  features.offsets = {0, 2, 3};
  for (std::string_view model : {std::string_view(), std::string_view("QMM2\x01"),
                                 std::string_view("XXXX\x0e\0\0\0\0\0\0\0", 12)}) {
    const Tagger tagger(model);
    std::vector<Label> labels;
    std::vector<int> margins;
    tagger.Tag(features, labels, margins);
    EXPECT_EQ(labels.size(), 2u);
    EXPECT_EQ(margins.size(), 2u);
    EXPECT_EQ(tagger.size(), 0u);
  }
}

}  // namespace
}  // namespace quillmark
