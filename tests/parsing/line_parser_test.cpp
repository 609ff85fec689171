#include "parsing/line_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "parsing/reference_record.h"

namespace quillmark {
namespace {

struct LineCase {
  std::string_view line, expected;
};

std::string Parsed(std::string_view line) {
  ReferenceRecord record;
  ParseReference(line, record);
  return DebugString(record);
}

void ExpectParsed(const LineCase& c) {
  SCOPED_TRACE(c.line);
  EXPECT_EQ(Parsed(c.line), c.expected);
}

TEST(ParseReferenceTest, TypicalReferences) {
  constexpr LineCase kCases[] = {
      // Year in parentheses after the names; numbers at the end.
      {"Oak A., Elm B. (2001) Growth of cells. *JJournal of Cells 12:34-56",
       "A=Oak A., Elm B.|Y=2001|T=Growth of cells|J=Journal of Cells|V=12|S=34|F=56"},
      // A book takes no numbers from the end; the title after the year is
      // only the period.
      {"Oak A. 1999. *BThe book of cells. City Press",
       "A=Oak A.|Y=1999|B=The book of cells. City Press"},
      // Lower-case container marker, "Vol.", "p." and a DOI.
      {"Oak A. (2005) Title here. *jJournal of Things, Vol. 7, p. 101-109. doi:10.1000/abc.123",
       "A=Oak A.|Y=2005|T=Title here|J=Journal of Things|V=7|S=101|F=109|O=10.1000/abc.123"},
      // The year only at the end: no title marker; the names run up to the
      // container and take the title's words as initials.
      {"Oak A. Title. *JJournal of Cells 12:34-56, 2001",
       "A=Oak A.Title.|Y=2001|J=Journal of Cells|V=12|S=34|F=56"},
      // «pp. » goes with the start page.
      {"Oak A. 2001. Chapter. *DIn: Ash C. (ed.) Book. City Press, pp. 5-9",
       "A=Oak A.|Y=2001|T=Chapter|D=In: Ash C. (ed.) Book. City Press|S=5|F=9"},
      // Every field marked by hand, lower case included.
      {"Oak A. *y2001 *tTitle *jJournal *v7 *n2 *s10 *f19 *eAsh C, Elm D *pPress *cCity *lx4",
       "A=Oak A.|Y=2001|T=Title|J=Journal|E=Ash C., Elm|P=Press|C=City|V=7|N=2|S=10|F=19|L=x4"},
  };
  for (const LineCase& c : kCases) ExpectParsed(c);
}

TEST(ParseReferenceTest, RejectedLinesKeepTheFilteredLine) {
  constexpr LineCase kCases[] = {
      {"", "0=*"},
      {"Oak A. (2001) Title. Journal 12", "0=Oak A. (2001) Title. Journal 12*"},
      // Two kinds of container; the marker letters stay as typed.
      {"Oak A. *jJournal *bBook", "0=Oak A. *jJournal *bBook*"},
      {"Oak\tA. doi:1 *jJ *dD", "0=OakA. doi:1 *jJ *dD*"},
  };
  for (const LineCase& c : kCases) ExpectParsed(c);
}

TEST(ParseReferenceTest, FilterDropsBytesOutsideTheKeptSets) {
  // Tab, DEL, 133 (ellipsis), 160 (no-break space), 215 and 255 go; the en
  // dash, 191 and the accented letters stay.
  constexpr LineCase kCases[] = {
      {"M\xfcller\x7f J\xd7. (2001) Caf\xe9\x96"
       "b\tar\x85\xa0\xff. \xbf *JJ",
       "A=M\xfcller J.|Y=2001|T=Caf\xe9\x96"
       "bar. \xbf|J=J"},
  };
  for (const LineCase& c : kCases) ExpectParsed(c);
}

TEST(ParseReferenceTest, RecognisedTexts) {
  constexpr LineCase kCases[] = {
      {"Oak A. (2001) T. *JJ DoI:10.1/x", "A=Oak A.|Y=2001|T=T|J=J|O=10.1/x"},
      {"Oak A. (2001) T. *JJ http://x.org", "A=Oak A.|Y=2001|T=T|J=J|U=//x.org"},
      {"Oak A. (2001) T. *JJ Available at: HTTP://x.org", "A=Oak A.|Y=2001|T=T|J=J|U=x.org"},
      {"Oak A. (2001) T. *JJ https://x.org", "A=Oak A.|Y=2001|T=T|J=J https://x.org"},
      // The early fields run to the next asterisk and hide their digits.
      {"Oak A. (2001) T. *JJ 4 *Kkey 2 *Uwww 3", "A=Oak A.|Y=2001|T=T|J=J|F=4|K=key 2|U=www 3"},
      // A "doi:" inside marked text is rewritten first and ends that text.
      {"Oak A. (2001) T. *JJ *Uwww doi:10.1/x", "A=Oak A.|Y=2001|T=T|J=J|O=10.1/x|U=www"},
  };
  for (const LineCase& c : kCases) ExpectParsed(c);
}

TEST(ParseReferenceTest, YearAndTitle) {
  constexpr LineCase kCases[] = {
      {"Oak A. 2001a. Title. *JJ", "A=Oak A.|Y=2001|T=a. Title|J=J"},
      // A year that only the fallback finds keeps its parentheses.
      {"Oak A. Title. *JJournal 12:34-56 (2001)",
       "A=Oak A.Title.|Y=2001|J=Journal :- (|V=12|S=34|F=56"},
      // No year: nothing is marked.
      {"Oak A. Title. *JJournal 12", "A=Oak A.Title.|J=Journal|F=12"},
      // A hexadecimal window is a year as well, but the year number ends at
      // its first letter, and the rest is a number with a letter in front.
      {"Oak A. x7D0 T. *JJ", "A=Oak A.|Y=x7|T=T|J=J|F=D0"},
      // Text before a given "*A" belongs to no field, but its year is found.
      {"Pre 1999 *AOak A. *JJ", "A=Oak A.|Y=1999|J=J"},
      // A year in parentheses at the very start loses both, and the text
      // behind it becomes the title even before a given "*A".
      {"(2001) Oak *AOak A. *JJ", "A=Oak A.|Y=2001|T=Oak|J=J"},
      // No digit anywhere after "*Y": the line ends after that marker.
      {"Oak A. *Yn.d. *TTitle. *JJournal", "A=Oak A."},
  };
  for (const LineCase& c : kCases) ExpectParsed(c);
}

// A "*Y" the line already holds, as in a marked paragraph read back: the
// title marker follows the digits behind it, however they are spaced.
TEST(ParseReferenceTest, TitleFollowsTheDigitsOfAGivenYearMarker) {
  constexpr LineCase kCases[] = {
      {"Smith J. *Y 2001 *J Journal", "A=Smith J.|Y=2001|J=Journal"},
      {"Smith J. *Y 2001 *T Title *J Journal *V 12 *S 34 *F 56",
       "A=Smith J.|Y=2001|T=Title|J=Journal|V=12|S=34|F=56"},
      {"Oak *Y2001 Title *JJ", "A=Oak|Y=2001|T=Title|J=J"},
      {"Oak *Y  1999a Title *JJ", "A=Oak|Y=1999|T=a Title|J=J"},
      // No digit before the next asterisk: four bytes behind the marker.
      {"Oak *Yn.d.Title *JJournal 12", "A=Oak|Y=12|T=Title|J=Journal"},
      // A year behind the container gets no title.
      {"Oak A. *JJournal *Y 2001", "A=Oak A.|Y=2001|J=Journal"},
  };
  for (const LineCase& c : kCases) ExpectParsed(c);
}

TEST(ParseReferenceTest, NumbersFromMarkersAndFromTheEnd) {
  constexpr LineCase kCases[] = {
      {"Oak A. (2001) T. *JJournal 12, p. 45", "A=Oak A.|Y=2001|T=T|J=Journal , p.|S=12|F=45"},
      {"Oak A. (2001) T. *JJournal 12, e1234", "A=Oak A.|Y=2001|T=T|J=Journal|S=12|F=e1234"},
      // With a range the pages stay; the volume is still taken.
      {"Oak A. (2001) T. *JJournal 12 *R e17", "A=Oak A.|Y=2001|T=T|J=Journal|V=12|R=e17"},
      {"Oak A. (2001) T. *BBook 12:34-56", "A=Oak A.|Y=2001|T=T|B=Book 12:34-56"},
      {"Oak A. (2001) T. *BBook *V3", "A=Oak A.|Y=2001|T=T|B=Book|V=3"},
      // A marked number without digits of its own takes the next number.
      {"Oak A. (2001) T. *JJournal *Vxx *N3", "A=Oak A.|Y=2001|T=T|J=Journal|V=N3"},
      // A marked number wins over the end of the line.
      {"Oak A. (2001) T. *JJournal 5-9 *F 7", "A=Oak A.|Y=2001|T=T|J=Journal|V=5|S=9|F=7"},
  };
  for (const LineCase& c : kCases) ExpectParsed(c);
}

TEST(ParseReferenceTest, MarkersTakenOnce) {
  constexpr LineCase kCases[] = {
      {"Oak A. (2001) T. *JJournal *JOther 5", "A=Oak A.|Y=2001|T=T|J=Journal|F=5"},
      {"Oak A. (2001) T. *JJournal *PPress *POther", "A=Oak A.|Y=2001|T=T|J=Journal|P=Press"},
      {"Oak A. (2001) T. *J*PPress", "A=Oak A.|Y=2001|T=T|P=Press"},
      {"Oak A. (2001) T. *J", "A=Oak A.|Y=2001|T=T"},
  };
  for (const LineCase& c : kCases) ExpectParsed(c);
}

TEST(ParseReferenceTest, RecordIsRefilledNotCarriedOver) {
  ReferenceRecord record;
  ParseReference("Oak A. (2001) T. *JJournal 12:34-56", record);
  ParseReference("Elm B. *BBook", record);
  EXPECT_EQ(DebugString(record), "A=Elm B.|B=Book");
  ParseReference("no container", record);
  EXPECT_EQ(DebugString(record), "0=no container*");
  ParseReference("Elm B. *DIn", record);
  EXPECT_EQ(DebugString(record), "A=Elm B.|D=In");
}

TEST(ParseReferenceTest, FallbackTailKeeps999Bytes) {
  // The tail runs from the blank before «2001» to the final asterisk:
  // 14 bytes around the filler.
  struct Case {
    std::size_t filler;
    std::string_view press;
  };
  constexpr Case kCases[] = {{985, "Press"}, {986, "Press"}, {987, "Pres"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.filler);
    const std::string line = "Oak *JJournal 2001" + std::string(c.filler, 'x') + " *PPress*";
    EXPECT_EQ(Parsed(line), "A=Oak|Y=2001|J=Journal|P=" + std::string(c.press));
  }
}

TEST(ParseReferenceTest, HugeLines) {
  // 100,000 names: the name list is cut to the 999 bytes after its marker.
  std::string line;
  for (int k = 0; k < 100000; ++k) line += "Oak A., ";
  line += "(2001) T. *JJ";
  std::string names;
  for (int k = 0; k < 124; ++k) names += "Oak A., ";
  EXPECT_EQ(Parsed(line), "A=" + names + "Oak A.|Y=2001|T=T|J=J");

  // 10 MB of container text: the field stops after 999 bytes, the end of the
  // line still gives its numbers.
  line = "Oak A. (2001) T. *JJournal " + std::string(10'000'000, 'a') + " 12:34-56";
  ReferenceRecord record;
  ParseReference(line, record);
  EXPECT_EQ(record[kJournal], "Journal " + std::string(991, 'a'));
  EXPECT_EQ(record[kVolume], "12");
  EXPECT_EQ(record[kStartPage], "34");
  EXPECT_EQ(record[kFinalPage], "56");
}

struct TakeCase {
  std::string_view working, marker, field_before, working_after, field_after;
};

void ExpectTaken(const TakeCase& c, void (*take)(std::string&, std::string_view, std::string&)) {
  SCOPED_TRACE(testing::Message() << c.working << " / " << c.marker);
  std::string working(c.working);
  std::string field(c.field_before);
  take(working, c.marker, field);
  EXPECT_EQ(working, c.working_after);
  EXPECT_EQ(field, c.field_after);
}

TEST(TakeMarkedTextTest, UpToTheNextAsterisk) {
  constexpr TakeCase kCases[] = {
      {"*AOak *WJ*", "*W", "", "*AOak *", "J"}, {"*AOak *WJ \t *", "*W", "", "*AOak *", "J"},
      {"*A  Oak *", "*A", "", "*", "  Oak"},    {"x *P", "*P", "old", "x ", ""},
      {"x *P*y", "*P", "old", "x *y", ""},      {"x", "*P", "old", "x", "old"},
      {"*Pa*Pb*", "*P", "", "*Pb*", "a"},
  };
  for (const TakeCase& c : kCases) ExpectTaken(c, TakeMarkedText);
}

TEST(TakeMarkedTextTest, LooksAt999BytesAfterTheMarker) {
  struct Case {
    std::string working, working_after;
    std::size_t field_size;
  };
  const Case kCases[] = {
      {"*P" + std::string(998, 'a') + "*z", "*z", 998},
      // The asterisk is the 1,000th byte: not looked at, the text ends anyway.
      {"*P" + std::string(999, 'a') + "*z", "*z", 999},
      // A longer text is cut; the bytes beyond stay in the line.
      {"*P" + std::string(1000, 'a') + "*z", "a*z", 999},
      {"*P" + std::string(1200, 'a'), std::string(201, 'a'), 999},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.working.size());
    std::string working = c.working;
    std::string field;
    TakeMarkedText(working, "*P", field);
    EXPECT_EQ(working, c.working_after);
    EXPECT_EQ(field, std::string(c.field_size, 'a'));
  }
}

TEST(TakeMarkedNumberTest, FirstNumberAfterTheMarker) {
  constexpr TakeCase kCases[] = {
      {"*Y2001*", "*Y", "", "*Y*", "2001"},     {"*V vol 12a*", "*V", "", "*V vol a*", "12"},
      {"*Ve1234*", "*V", "", "*V*", "e1234"},  // the marker letter is never taken
      {"*Vxx *N3*", "*V", "", "*Vxx **", "N3"}, {"*Yn.d. *TTitle*", "*Y", "old", "*", ""},
      {"ab *Yn.d.*", "*Y", "old", "ab *", ""},  {"x*", "*Y", "old", "x*", "old"},
  };
  for (const TakeCase& c : kCases) ExpectTaken(c, TakeMarkedNumber);
}

TEST(TakeTrailingNumberTest, LastNumberNearTheEnd) {
  // Here `marker` is the prefix.
  constexpr TakeCase kCases[] = {
      {"*WJournal 12:34-56*", "", "", "*WJournal 12:34-*", "56"},
      {"*WJ, p. 45*", "p.", "", "*WJ,*", "45"},
      {"*WJ pp. 45*", "p.", "", "*WJ *", "45"},
      {"*WJ p.45*", "p.", "", "*W*", "45"},  // all four bytes before go, not just the prefix
      {"*WJ, Vol. 7, *", "Vol.", "", "*WJ,, *", "7"},
      {"*WJ, vol. 7, *", "Vol.", "", "*WJ, vol. , *", "7"},
      {"*WJ, e1234*", "", "", "*WJ, *", "e1234"},
      {"*WJ 12*", "", "9", "*WJ 12*", "9"},
      {"p.5", "p.", "", "p.", "5"},  // too close to the front for the prefix
      // A digit at position 1 never belongs to the number.
      {"12.", "", "", "1.", "2"},
      {"5..", "", "", "5..", ""},
      // Only the last 12 bytes are looked at.
      {"J 7...........", "", "", "J ...........", "7"},
      {"J 7............", "", "", "J 7............", ""},
  };
  for (const TakeCase& c : kCases) ExpectTaken(c, TakeTrailingNumber);
}

}  // namespace
}  // namespace quillmark
