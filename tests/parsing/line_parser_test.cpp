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
       "A=Oak A.|Y=2001|T=Title|J=Journal|E=Ash C., Elm D.|P=Press|C=City|V=7|N=2|S=10|F=19|L=x4"},
  };
  for (const LineCase& c : kCases) ExpectParsed(c);
}

TEST(ParseReferenceTest, RejectedLinesKeepTheFilteredLine) {
  constexpr LineCase kCases[] = {
      {"", "0=*"},
      {"Oak A. (2001) Title. Journal 12", "0=Oak A. (2001) Title. Journal 12*"},
      // Two kinds of container; the marker letters stay as typed.
      {"Oak A. *jJournal *bBook", "0=Oak A. *jJournal *bBook*"},
      {"Oak\tA. doi:1 *jJ *dD", "0=Oak A. doi:1 *jJ *dD*"},
  };
  for (const LineCase& c : kCases) ExpectParsed(c);
}

TEST(ParseReferenceTest, FilterDropsBytesOutsideTheKeptSets) {
  // DEL, 133 (ellipsis) and the other signs go; a tab and 160 (no-break
  // space) become a blank; the en dash, 191, the accented letters and the
  // signs € £ § ª ° ± ² ³ µ · ¹ º × ÿ stay.
  constexpr LineCase kCases[] = {
      {"M\xfcller\x7f J\xd7. (2001) Caf\xe9\x96"
       "b\tar\x85\xa0\xff. \xbf *JJ",
       "A=M\xfcller J\xd7.|Y=2001|T=Caf\xe9\x96"
       "b ar \xff. \xbf|J=J"},
      {"Oak A. (2001) \xa3"
       "10, \xa7 823 at 20 \xb0"
       "C, 5 \xb5m, m\xb2, m\xb3, 3 \xd7 4, 1\xaa ed., n\xba 2, \xb1"
       "1, Col\xb7legi, \x80"
       "5, x\xb9 in all. *JJ",
       "A=Oak A.|Y=2001|T=\xa3"
       "10, \xa7 823 at 20 \xb0"
       "C, 5 \xb5m, m\xb2, m\xb3, 3 \xd7 4, 1\xaa ed., n\xba 2, \xb1"
       "1, Col\xb7legi, \x80"
       "5, x\xb9 in all|J=J"},
      // Signs outside the list still go: ¢ ¤ ¦ ¨ © ¬ ® ¯ ´ ¶ ¸ » ¼ ÷ † ….
      {"Oak A. (2001) a\xa2\xa4\xa6\xa8\xa9\xac\xae\xaf\xb4\xb6\xb8\xbb\xbc\xf7\x86\x85"
       "b. *JJ",
       "A=Oak A.|Y=2001|T=ab|J=J"},
      {"Oak\tA. (2001)\xa0T. *JJ", "A=Oak A.|Y=2001|T=T|J=J"},
      // The letters among the punctuation codes stay (Š Œ Ž š œ ž Ÿ); their
      // neighbours 139, 141, 143, 155 and 157 go.
      {"\x8ei\x9e"
       "ek, S. (2001) \x8cuvres \x8a\x9a\x9c\x9f\x8b\x8d\x8f\x9b\x9d. *JJ",
       "A=\x8ei\x9e"
       "ek S.|Y=2001|T=\x8cuvres \x8a\x9a\x9c\x9f|J=J"},
  };
  for (const LineCase& c : kCases) ExpectParsed(c);
}

TEST(ParseReferenceTest, FilterKeepsApostrophesInsideWords) {
  // ‘ and ’ stay when the bytes on both sides of them, as typed, are letters
  // (Š Œ Ž š œ ž Ÿ ÿ included); quotes around words and «1990’s» lose them.
  constexpr LineCase kCases[] = {
      {"Oak A. (2001) children\x92s word learning. *JJ",
       "A=Oak A.|Y=2001|T=children\x92s word learning|J=J"},
      {"Oak A. (2001) L\x92\x8cuvre, O\x91Neil, \xff\x92\x9f, \xe9\x92\xe9. *JJ",
       "A=Oak A.|Y=2001|T=L\x92\x8cuvre, O\x91Neil, \xff\x92\x9f, \xe9\x92\xe9|J=J"},
      {"Oak A. (2001) \x91quoted\x92 words, the 1990\x92s, x\x92 y, x \x92y. *JJ",
       "A=Oak A.|Y=2001|T=quoted words, the 1990s, x y, x y|J=J"},
      // The neighbours are the bytes as typed: a dropped byte beside the
      // apostrophe, a second apostrophe or a line edge lets it go.
      {"Oak A. (2001) a\x92\x85"
       "b, a\x92\x92"
       "b. *JJ \x92",
       "A=Oak A.|Y=2001|T=ab, ab|J=J"},
      {"\x92Oak A. (2001) T. *JJ", "A=Oak A.|Y=2001|T=T|J=J"},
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
      // No digit anywhere after "*Y": the year is empty, the rest is read.
      {"Oak A. *Yn.d. *TTitle. *JJournal", "A=Oak A.|T=Title|J=Journal"},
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

// Lines that used to lose part of the reference, each beside a line of the
// same kind whose result stays as it was.
TEST(ParseReferenceTest, NoFieldCutOrDropped) {
  std::string authors;
  std::string normalized;
  for (int k = 1; k <= 60; ++k) {
    const std::string name = "Author" + std::string(k < 10 ? "00" : "0") + std::to_string(k);
    authors += name + " J., ";
    normalized += name + " J., ";
  }
  normalized.resize(normalized.size() - 2);
  const std::string sixty = authors + "(2001) Title. *JJournal 12:34-56";
  EXPECT_EQ(Parsed(sixty), "A=" + normalized + "|Y=2001|T=Title|J=Journal|V=12|S=34|F=56");

  constexpr LineCase kCases[] = {
      // A marked number without any digit behind it is empty; the fields
      // after it are read.
      {"Oak A. *V *JJournal of Cells", "A=Oak A.|J=Journal of Cells"},
      {"Oak A. *Yn.d. *TTitle. *JJournal", "A=Oak A.|T=Title|J=Journal"},
      {"Oak A. *V3 *JJournal of Cells", "A=Oak A.|J=Journal of Cells|V=3"},
      // A given "*Y" without digits before the next marker: "*T" goes right
      // before that marker, not into it.
      {"Smith J. *Y *JJournal of Physics 12, 3-4", "A=Smith J.|Y=12|J=Journal of Physics|S=3|F=4"},
      {"Smith J. *Yn.d.Title *JJ", "A=Smith J.|T=Title|J=J"},
      // The "p." label goes with its own word only.
      {"Oak A. (2001) T. *JNature p.45-50", "A=Oak A.|Y=2001|T=T|J=Nature|S=45|F=50"},
      {"Oak A. (2001) T. *JNature, p. 45-50", "A=Oak A.|Y=2001|T=T|J=Nature|S=45|F=50"},
      {"Oak A. (2001) T. *JNature, pp. 45-50", "A=Oak A.|Y=2001|T=T|J=Nature|S=45|F=50"},
      {"Oak A. (2001) T. *JNature, Vol. 7, 45-50", "A=Oak A.|Y=2001|T=T|J=Nature|V=7|S=45|F=50"},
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

TEST(ParseReferenceTest, FallbackTailRunsToTheEndOfTheLine) {
  // The tail runs from the blank before «2001» to the final asterisk.
  for (const std::size_t filler : {985, 987, 5000}) {
    SCOPED_TRACE(filler);
    const std::string line = "Oak *JJournal 2001" + std::string(filler, 'x') + " *PPress*";
    EXPECT_EQ(Parsed(line), "A=Oak|Y=2001|J=Journal|P=Press");
  }
}

TEST(ParseReferenceTest, HugeLines) {
  // 100,000 names: the name list keeps every one.
  std::string line;
  std::string names;
  for (int k = 0; k < 100000; ++k) {
    line += "Oak A., ";
    names += "Oak A., ";
  }
  line += "(2001) T. *JJ";
  names.resize(names.size() - 2);
  EXPECT_EQ(Parsed(line), "A=" + names + "|Y=2001|T=T|J=J");

  // 10 MB of container text: the field keeps it all, and the end of the
  // line still gives its numbers.
  line = "Oak A. (2001) T. *JJournal " + std::string(10'000'000, 'a') + " 12:34-56";
  ReferenceRecord record;
  ParseReference(line, record);
  EXPECT_EQ(record[kJournal], "Journal " + std::string(10'000'000, 'a'));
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

TEST(TakeMarkedTextTest, TakesTheWholeTextHoweverLong) {
  struct Case {
    std::string working, working_after;
    std::size_t field_size;
  };
  const Case kCases[] = {
      {"*P" + std::string(998, 'a') + "*z", "*z", 998},
      {"*P" + std::string(1000, 'a') + "*z", "*z", 1000},
      {"*P" + std::string(1200, 'a'), "", 1200},
      {"x*P" + std::string(5000, 'a') + "  *", "x*", 5000},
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
      {"*Y2001*", "*Y", "", "*Y*", "2001"},
      {"*V vol 12a*", "*V", "", "*V vol a*", "12"},
      {"*Ve1234*", "*V", "", "*V*", "e1234"},  // the marker letter is never taken
      {"*Vxx *N3*", "*V", "", "*Vxx **", "N3"},
      {"x*", "*Y", "old", "x*", "old"},
      // No digit anywhere after the marker: the marker and its own text go,
      // the next asterisk and what follows it stay.
      {"*Yn.d. *TTitle*", "*Y", "old", "*TTitle*", ""},
      {"ab *Yn.d.*", "*Y", "old", "ab *", ""},
      {"ab *V*WJ*", "*V", "old", "ab *WJ*", ""},
      {"ab *Vx", "*V", "old", "ab ", ""},
  };
  for (const TakeCase& c : kCases) ExpectTaken(c, TakeMarkedNumber);
}

TEST(TakeTrailingNumberTest, LastNumberNearTheEnd) {
  // Here `marker` is the prefix.
  constexpr TakeCase kCases[] = {
      {"*WJournal 12:34-56*", "", "", "*WJournal 12:34-*", "56"},
      {"*WJ, p. 45*", "p.", "", "*WJ,*", "45"},
      {"*WJ pp. 45*", "p.", "", "*WJ *", "45"},
      // The prefix goes with its word and the blanks before it; the bytes of
      // an earlier word in the window stay.
      {"*WJ p.45*", "p.", "", "*WJ*", "45"},
      {"*WNature p.45-*", "p.", "", "*WNature-*", "45"},
      {"*WNaturep.45-*", "p.", "", "*WNatu-*", "45"},  // one word: the window goes
      {"*WJ,p.45*", "p.", "", "*WJ,*", "45"},
      {"*WNature, Vol.7*", "Vol.", "", "*WNature,*", "7"},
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
