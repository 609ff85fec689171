/*
 * Feeds small lists to WrappedListJoiner::JoinAll and checks which neighbouring lines become one
 * reference, which stay apart and how a hyphen at a line's end is treated. Texts reduces the
 * results to their text, so that a whole list is compared at once; the kind, the first and last
 * input line and the joins are then checked on single results. Each test builds its own input and
 * calls JoinAll without an object, so nothing passes from one test to the next.
 */
#include "marking/wrapped_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmark {
namespace {

// Keeps one text for each result in the same order, blank ones too, so a comparison also fails on
// a lost, added or moved line.
std::vector<std::string> Texts(const std::vector<ListLine>& lines) {
  std::vector<std::string> texts;
  for (const ListLine& line : lines) texts.push_back(line.text);
  return texts;
}

// The heading and the lone page number 12 come out as results of their own, while the three blank
// lines vanish, so the thirteen input lines give five results.
TEST(WrappedListJoinerTest, JoinsAHangingIndentListWithNumbersHeadingsAndPageNumbers) {
  const std::vector<std::string> list = {
      "References",
      "",
      "[1] Smith, J., Brown, K., and Jones, A. (2003). The determi-",
      "    nation of things in a rather long title. J. Foo 12, 1-10.",
      "[2] Hodgkin, A. L. and Huxley, A. F. (1952). A quantitative",
      "    description of membrane current and its application to",
      "    conduction in nerve. J. Physiol. 117, 500-544.",
      "",
      "12",
      "",
      "[3] Brown, K. and Smith-",
      "    Jones, B. (2001). A 2-",
      "    phase study of things. Nature 3, 4-5.",
  };
  const std::vector<ListLine> out = WrappedListJoiner::JoinAll(list);
  EXPECT_EQ(Texts(out), (std::vector<std::string>{
                            "References",
                            "[1] Smith, J., Brown, K., and Jones, A. (2003). The determination "
                            "of things in a rather long title. J. Foo 12, 1-10.",
                            "[2] Hodgkin, A. L. and Huxley, A. F. (1952). A quantitative "
                            "description of membrane current and its application to conduction "
                            "in nerve. J. Physiol. 117, 500-544.",
                            "12",
                            "[3] Brown, K. and Smith-Jones, B. (2001). A 2-phase study of "
                            "things. Nature 3, 4-5.",
                        }));
  // The checks below reach out[4], so the test has to stop here if the count is wrong; after a
  // mere EXPECT it would run on and read past the end.
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[0].kind, ListLine::Kind::kKept);
  EXPECT_EQ(out[3].kind, ListLine::Kind::kKept);
  EXPECT_EQ(out[2].kind, ListLine::Kind::kReference);
  // Line numbers count from one and include blank lines: the second reference stands at indexes 4
  // to 6 of the input, hence first 5 and last 7.
  EXPECT_EQ(out[2].first, 5u);
  EXPECT_EQ(out[2].last, 7u);
  ASSERT_EQ(out[1].joins.size(), 1u);
  // A join is recorded under the number of the line that was added, not of the one that ends in
  // the hyphen: «nation of things» has index 3, so 4.
  EXPECT_EQ(out[1].joins[0].line, 4u);
  EXPECT_EQ(out[1].joins[0].hyphen, LineJoin::Hyphen::kRemoved);
  // Both hyphens belong to their words: in Smith-Jones a capital follows, in 2-phase a digit
  // stands before. Neither join puts in a space.
  ASSERT_EQ(out[4].joins.size(), 2u);
  EXPECT_EQ(out[4].joins[0].hyphen, LineJoin::Hyphen::kKept);
  EXPECT_EQ(out[4].joins[1].hyphen, LineJoin::Hyphen::kKept);
}

// Headings with accents, read in Windows-1252 as every list is, stand alone.
TEST(WrappedListJoinerTest, KeepsAccentedHeadingsOnTheirOwnLines) {
  // The literals are split after an accented byte because a hex escape takes in every hex digit
  // behind it: in one piece, \xE9 and the f after it would be read as one number too large for a
  // char.
  for (const char* heading : {"R\xE9"
                              "f\xE9"
                              "rences",
                              "Bibliograf\xED"
                              "a:",
                              "Referencias bibliogr\xE1"
                              "ficas"}) {
    SCOPED_TRACE(heading);
    const std::vector<std::string> list = {
        heading,
        "[1] Smith, J., Brown, K., and Jones, A. (2003). The determi-",
        "    nation of things in a rather long title. J. Foo 12, 1-10.",
        "[2] Hodgkin, A. L. and Huxley, A. F. (1952). A quantitative",
        "    description of membrane current. J. Physiol. 117, 500-544.",
    };
    const std::vector<ListLine> out = WrappedListJoiner::JoinAll(list);
    // The heading and two joined references; a heading drawn into the first reference would leave
    // only two results.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].text, heading);
    EXPECT_EQ(out[0].kind, ListLine::Kind::kKept);
  }
}

TEST(WrappedListJoinerTest, LeavesAListOfOneReferencePerLineAsItIs) {
  const std::vector<std::string> list = {
      "Oak, A. (2001). A title without a final period. Journal of Things 12, 3-4",
      "",
      "Birch, B. and Elm, C. (1999). Another title. In: Proceedings of a meeting, 12-20",
      "van der Berg, D. (2010) Lower case names first. Publisher, Place",
      "Maple, E. 2005. Ends in a comma,",
      "Ash, F. (2012). Short.",
  };
  const std::vector<ListLine> out = WrappedListJoiner::JoinAll(list);
  // The blank line is expected back too, unlike in the joined list of the first test. A missing
  // full stop, a small first letter or a comma at the end is not enough to join lines here.
  EXPECT_EQ(Texts(out), list);
  for (const ListLine& line : out) {
    EXPECT_EQ(line.kind, ListLine::Kind::kAsIs);
    EXPECT_EQ(line.first, line.last);
  }
}

TEST(WrappedListJoinerTest, NeverJoinsLinesWithMarkersOrTableBlocks) {
  const std::vector<std::string> list = {
      "Smith, J., Brown, K., and Jones, A. (2003). The determination of",
      "things in a long title. J. Foo 12, 1-10.",
      "*AOak, A. *Y2001 *TTitle of the work, *JJournal",
      "of things, 12, 1-2.",
      "***",
      "A Oak, A.",
      "T Title",
      "",
      "Brown, K. (2001). A study of things that goes on and on and",
      "on. Nature 3, 4-5.",
  };
  const std::vector<ListLine> out = WrappedListJoiner::JoinAll(list);
  // The marked line and the one after it stay apart although the sentence plainly runs on, and the
  // block from *** keeps its lines and the blank one behind it. The plain references before and
  // after are still joined, so markers do not switch joining off for the whole list.
  EXPECT_EQ(Texts(out), (std::vector<std::string>{
                            "Smith, J., Brown, K., and Jones, A. (2003). The determination of "
                            "things in a long title. J. Foo 12, 1-10.",
                            "*AOak, A. *Y2001 *TTitle of the work, *JJournal",
                            "of things, 12, 1-2.",
                            "***",
                            "A Oak, A.",
                            "T Title",
                            "",
                            "Brown, K. (2001). A study of things that goes on and on and on. "
                            "Nature 3, 4-5.",
                        }));
}

TEST(WrappedListJoinerTest, AReferenceThatWouldPassTheLimitStaysUnjoined) {
  std::vector<std::string> list = {"Smith, J. (2003). The start of a very long paragraph and"};
  const std::string piece = "more and more words that never come to an end in this text and";
  // list.size() counts the opening line too, so there is one piece fewer than that. When the loop
  // ends, the pieces alone hold at least kMaxJoined plus the length of one piece, which is over
  // the limit whatever spaces a join would add.
  while (list.size() * piece.size() < WrappedListJoiner::kMaxJoined + 2 * piece.size()) {
    list.push_back(piece);
  }
  list.push_back("the end of the paragraph, Journal 12, 1-10.");
  list.push_back("Brown, K. (2001). A study of things that goes on and on and");
  list.push_back("on. Nature 3, 4-5.");
  const std::vector<ListLine> out = WrappedListJoiner::JoinAll(list);
  // Only the last two lines become one result, so the count falls by one. The long paragraph is
  // not cut into joined parts that would fit; it stays line by line.
  ASSERT_EQ(out.size(), list.size() - 1);
  for (std::size_t i = 0; i + 1 < out.size(); ++i) EXPECT_EQ(out[i].text, list[i]);
  // Counted from one, the next to last input line has the number list.size() - 1.
  EXPECT_EQ(out.back().first, list.size() - 1);
}

}  // namespace
}  // namespace quillmark
