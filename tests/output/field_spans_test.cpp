/*
 * Checks that the fields of a record are traced back to the places in the source text where they
 * stand, as byte ranges tagged with a slot. Most tests parse a line with ParseReference and hand
 * the same line and record to FindFieldSpans; others use handmade records that disagree with the
 * line or compete for the same text. TableBlockSpans gets the same kind of check on blocks with
 * one field per line. A last test feeds random lines through parser and search and checks only the
 * rules that hold for any input.
 */
#include "output/field_spans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>

#include "parsing/line_parser.h"
#include "parsing/reference_record.h"
#include "parsing/text.h"
#include "tests/output/record_builder.h"

namespace quillmark {
namespace {

// The spans as "L[text]" in line order, so a failure shows all of them.
std::string Show(std::string_view text, const std::vector<FieldSpan>& spans) {
  std::string shown;
  for (const FieldSpan& span : spans) {
    shown += LetterOf(span.slot);
    shown += '[';
    shown += text.substr(span.begin, span.end - span.begin);
    shown += ']';
  }
  return shown;
}

// The spans are offsets into line, so the search and the display must use the very text that was
// parsed.
std::string SpansOfParsedLine(std::string_view line) {
  ReferenceRecord record;
  ParseReference(line, record);
  return Show(line, FindFieldSpans(line, record));
}

// The expected string also fixes where a span stops. When names are matched word by word, the
// period after the last word stays outside, as in "Cedar, L. M". "&" is no word and does not
// interrupt a span, but "and" is one the field lacks, so the names around it become two A spans. A
// slot may thus appear more than once, and not always in one piece: "J" returns after "S" where
// the parser joined two places.
struct SpanCase {
  std::string_view name;
  std::string_view line;
  std::string_view spans;
};

// clang-format off
const SpanCase kSpanCases[] = {
    {"every field found where the parser took it",
     "Oak A., Elm B. (2001) Growth of cells. *JJournal of Cells 12:34-56",
     "A[Oak A., Elm B.]Y[2001]T[Growth of cells]J[Journal of Cells]V[12]S[34]F[56]"},
    {"numbers of the doi are not the volume or the article number",
     "Kowalski T. (1998) Spin. *JPhys. Rev. B 58 *R11854. doi:10.1103/PhysRevB.58.R11854",
     "A[Kowalski T.]Y[1998]T[Spin]J[Phys. Rev. B]V[58]R[11854]O[10.1103/PhysRevB.58.R11854]"},
    {"a volume that is part of a page number stays a whole number",
     "Ash A. 2001 Title. *JJournal 12, 112-121",
     "A[Ash A.]Y[2001]T[Title]J[Journal]V[12]S[112]F[121]"},
    {"the year also in the title: the first is the year",
     "Elm B. 1999 Review of 1999. *JJournal 5, 1-2",
     "A[Elm B.]Y[1999]T[Review of 1999]J[Journal]V[5]S[1]F[2]"},
    {"normalized names shown word by word",
     "Alder, J. K., Birch, P. & Cedar, L. M. (2001) Films. *JJournal 89, 1-9",
     "A[Alder, J. K., Birch, P. & Cedar, L. M]Y[2001]T[Films]J[Journal]V[89]S[1]F[9]"},
    {"a word the field lacks splits the highlight",
     "Lef\xE8vre, F., Dubois, A. and Ch\xE2teau, M. (2011) Oxidation. *JJournal 50, 1-9",
     "A[Lef\xE8vre, F., Dubois, A]A[Ch\xE2teau, M]Y[2011]T[Oxidation]J[Journal]V[50]S[1]F[9]"},
    {"marked fields found after their markers",
     "Duval, P. (2012) Bayes. *DHandbook *EFern\xE1ndez, L. *COxford *PAcademic Press, pp. 201-233",
     "A[Duval, P]Y[2012]T[Bayes]D[Handbook]E[Fern\xE1ndez, L]C[Oxford]P[Academic Press]"
     "S[201]F[233]"},
    {"a lower-case marker counts",
     "Ash A. 2001 Title. *jJournal *v7",
     "A[Ash A.]Y[2001]T[Title]J[Journal]V[7]"},
    {"a text with a filtered byte found word by word",
     "Grey P. (1999) Tabs \x93quoted\x94 words. *JNature 5, 1-2",
     "A[Grey P.]Y[1999]T[Tabs \x93quoted\x94 words]J[Nature]V[5]S[1]F[2]"},
    {"what the parser put together from two places is shown in both",
     "Cedar D. 2011 Title. *JJournal 12, p. 45",
     "A[Cedar D.]Y[2011]T[Title]J[Journal]S[12]J[p]F[45]"},
    {"an unsplit line has no spans", "No container, 1999", ""},
};
// clang-format on

TEST(FindFieldSpansTest, FindsEachFieldWhereItStands) {
  for (const SpanCase& c : kSpanCases) {
    EXPECT_EQ(SpansOfParsedLine(c.line), c.spans) << c.name;
  }
}

TEST(FindFieldSpansTest, HighlightsOnlyWhatStandsInTheLine) {
  const std::string_view line = "Ash A. 2001 Title. *JJournal";
  // Author, year and volume differ from the line on purpose. The volume "20" does occur in it, but
  // only as part of "2001", and a part of a number is no match.
  const ReferenceRecord record =
      MakeRecord({{'A', "Birch B."}, {'Y', "1999"}, {'J', "Journal"}, {'V', "20"}});
  EXPECT_EQ(Show(line, FindFieldSpans(line, record)), "J[Journal]");
}

TEST(FindFieldSpansTest, SpansNeverOverlap) {
  // The same text in two fields: the second one finds no free copy.
  const std::string_view line = "Ash A. 2001 Cells. *JCells";
  // Three fields want a word that stands twice. T gets the first copy, J the one behind its
  // marker, and P is left without a span.
  const ReferenceRecord record = MakeRecord({{'T', "Cells"}, {'J', "Cells"}, {'P', "Cells"}});
  EXPECT_EQ(Show(line, FindFieldSpans(line, record)), "T[Cells]J[Cells]");
}

TEST(TableBlockSpansTest, TheLastLineOfAFieldDecides) {
  // The second A line replaces the first, and the empty V line gives no span. The T line lacks its
  // closing asterisk, so its last byte is left out in the asterisk's place; the record below holds
  // the same shortened title.
  const std::string_view block = "***\nA*Old*\nY*2001*\nA*New name*\nV**\nT*Title without end\n";
  const ReferenceRecord record =
      MakeRecord({{'A', "New name"}, {'Y', "2001"}, {'T', "Title without en"}});
  EXPECT_EQ(Show(block, TableBlockSpans(block, record)), "Y[2001]A[New name]T[Title without en]");
  // Text in slot '0' means no spans at all, even though the A field matches its line.
  EXPECT_EQ(Show(block, TableBlockSpans(block, MakeRecord({{'0', "x"}, {'A', "New name"}}))), "");
}

// Words of `text`: runs of letters and digits.
std::vector<std::string_view> WordsOf(std::string_view text) {
  // The words are views into text, so the caller's string has to outlive them.
  std::vector<std::string_view> words;
  for (std::size_t i = 0; i < text.size();) {
    if (!kAlphaNumerics.Contains(text[i])) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && kAlphaNumerics.Contains(text[j])) ++j;
    words.push_back(text.substr(i, j - i));
    i = j;
  }
  return words;
}

// Lines put together from pieces that real lines and hostile ones hold:
// markers of either case, numbers, names, punctuation and filtered bytes.
TEST(FindFieldSpansTest, SpansOfAnyLineStayInsideTheLineAndTheirFields) {
  const std::string_view pieces[] = {
      "*J",    "*j",    "*D",      "*B",          "*A",    "*Y",  "*T",  "*V",       "*N",
      "*S",    "*F",    "*R",      "*E",          "*P",    "*C",  "*O",  "*U",       "*K",
      "*",     "doi:",  "http://", "(2001)",      "1999",  "12",  "112", "12:34-56", "p. ",
      "Vol. ", "e1234", "Oak, A.", "J. K. Smith", " and ", " & ", ", ",  ". ",       " ",
      "Cells", "cells", "\t",      "\x93",        "\xE9",  "-",   ";",   "()"};
  // The seed makes the engine repeat its numbers, but the standard leaves the distributions'
  // method open, so the lines drawn can differ between standard libraries.
  std::mt19937 random(20131218);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> count(1, 24);
  // One record serves every round, so each parse meets whatever the line before left in it.
  ReferenceRecord record;
  for (int round = 0; round < 20000; ++round) {
    std::string line;
    for (int n = count(random); n > 0; --n) line += pieces[piece(random)];
    ParseReference(line, record);
    const std::vector<FieldSpan> spans = FindFieldSpans(line, record);
    std::size_t end = 0;
    for (const FieldSpan& span : spans) {
      // end still holds the end of the span before, so one comparison covers both order and
      // overlap; spans may touch but not be empty. Stopping here keeps bad offsets out of the
      // substr below.
      ASSERT_TRUE(span.begin >= end && span.begin < span.end && span.end <= line.size()) << line;
      end = span.end;
      const std::string_view text =
          std::string_view(line).substr(span.begin, span.end - span.begin);
      // Markers start with an asterisk, so a span that holds one has run over into the next field.
      EXPECT_EQ(text.find('*'), std::string_view::npos) << line;
      const std::vector<std::string_view> field = WordsOf(record[span.slot]);
      // Words are compared whole and with their case: "12" cut out of "112" would fail here.
      // Punctuation between words is not compared, since it may differ between the line and the
      // field.
      for (const std::string_view word : WordsOf(text)) {
        EXPECT_NE(std::find(field.begin(), field.end(), word), field.end())
            << "span " << LetterOf(span.slot) << " [" << text << "] of " << line;
      }
    }
  }
}

}  // namespace
}  // namespace quillmark
