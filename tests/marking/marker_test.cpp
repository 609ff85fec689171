#include "marking/marker.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "marking/names.h"
#include "marking/tagger.h"
#include "parsing/line_parser.h"
#include "parsing/reference_record.h"
#include "tests/marking/marked_text.h"

namespace quillmark {
namespace {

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
       "A=Birch J.K., Maple L.M.|Y=2005|T=A survey of bark patterns|J=Forest "
       "Review|V=7|N=2|S=101|F=109|K=[2]"},
      // A book: no title «)» beside its own.
      {"Bandura, A. (1997). Self-efficacy: The exercise of control. W. H. Freeman.",
       "A=Bandura A.|Y=1997|B=Self-efficacy: The exercise of control|P=W. H. Freeman"},
      // Year-first volumes: the volume follows the semicolon.
      {"Hanahan D, Weinberg RA. Hallmarks of cancer: the next generation. Cell. "
       "2011;144(5):646-674.",
       "A=Hanahan D., Weinberg R.A.|Y=2011|T=Hallmarks of cancer: the next "
       "generation|J=Cell.|V=144|N=5|S=646|F=674"},
      {"Lander ES, Linton LM, Birren B, et al. Initial sequencing and analysis of the human "
       "genome. Nature. 2001 Feb 15;409(6822):860-921.",
       "A=Lander E.S., Linton L.M., Birren B., et al.|Y=2001|T=Initial sequencing and analysis "
       "of the human genome|J=Nature.|V=409|N=6822|S=860|F=921"},
      // A doi.org address is the DOI.
      {"Smith, J. (2015). Neurons. Neuron, 88(3), 1-10. "
       "https://doi.org/10.1016/j.neuron.2015.10.027",
       "A=Smith J.|Y=2015|T=Neurons|J=Neuron|V=88|N=3|S=1|F=10|O=10.1016/j.neuron.2015.10.027"},
      {"Smith, J. (2010). Work. Oxford Econ. Papers, 63(1), 1-20. DOI: "
       "https://doi.org/10.1093/oep/gpq002.",
       "A=Smith J.|Y=2010|T=Work|J=Oxford Econ. Papers|V=63|N=1|S=1|F=20|O=10.1093/oep/gpq002"},
      // The editors' cue words stay out of their names.
      {"Baumeister, R. F. (2005). Self and volition. In W. R. Miller & H. D. Delaney (Eds.), "
       "Judeo-Christian perspectives on psychology (pp. 57-72). Washington, DC: American "
       "Psychological Association.",
       "A=Baumeister R.F.|Y=2005|T=Self and volition|D=Judeo-Christian perspectives on "
       "psychology|E=Miller W.R., Delaney H.D.|P=American Psychological Association|C=Washington, "
       "DC|S=57|F=72|X=In"},
      // An IEEE title without its quotation marks and comma; the citation
      // number in K.
      {"[4] P. Yang and J. H. Chern, \"Design for reliability: the major challenge for VLSI,\" "
       "Proc. IEEE, vol. 81, no. 5, pp. 730-744, May 1993.",
       "A=Yang P., Chern J.H.|Y=1993|T=Design for reliability: the major challenge for "
       "VLSI|J=Proc. IEEE|V=81|N=5|S=730|F=744|K=[4]"},
      // A leading citation number in K, in its several forms.
      {"12) Smith, J. (2001). Title of it. Journal of Things, 4(2), 1-9.",
       "A=Smith J.|Y=2001|T=Title of it|J=Journal of Things|V=4|N=2|S=1|F=9|K=12)"},
      {"[Allison2006-MIT] G. Allison, E. A. Galaktionov, Thermodynamic density of states. Phys. "
       "Rev. 47, 777 (2006).",
       "A=Allison G., Galaktionov E.A.|Y=2006|T=Thermodynamic density of states|J=Phys. "
       "Rev.|V=47|S=777|K=[Allison2006-MIT]"},
      // A bracket and a place are not cut by a marker.
      {"Doe, J. (2010). Rivers of the west (Master's thesis). University of Nevada, Las Vegas.",
       "A=Doe J.|Y=2010|B=Rivers of the west|P=University of Nevada|C=Las Vegas|X=(Master's "
       "thesis)"},
      // A physics list without a title: the journal's abbreviations, the volume
      // written onto it, the last person after «&».
      {"V. Agrawal, T. Gaisser, P. Lipari & T. Stanev Phys. Rev.D53 ( 1996)1314 .",
       "A=Agrawal V., Gaisser T., Lipari P., Stanev T.|Y=1996|J=Phys. Rev.|V=D53|F=1314"},
      // German: «In:» and «(Hg.)» around the editors.
      {"Muller, H.: Die Stadt. In: Schmidt, K. (Hg.): Stadte im Wandel. Berlin: Springer 2005, "
       "S. 10-20.",
       "A=Muller H.|Y=2005|T=Die Stadt|D=Stadte im Wandel|E=Schmidt K.|P=Springer|C=Berlin|S=10|"
       "F=20|X=In"},
      // A book's editors closed by «u. a.» and a bracketed editor word.
      {"Heinzelmann, Martin u. a. (Hg.): Mirakel im Mittelalter. Stuttgart 2002.",
       "Y=2002|B=Mirakel im Mittelalter|E=Heinzelmann Martin u.a.|C=Stuttgart|X=(Hg.)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(DebugString(ParsedMarkedCopy(c.line)), c.expected);
  }
}

// A physics reference without a title keeps its journal whole; whether the
// number after the volume is the page or the issue is the model's close call.
TEST(MarkReferenceTest, KeepsAnAbbreviatedJournalWithoutTitleWhole) {
  const std::string fields = DebugString(
      ParsedMarkedCopy("[12] A. Einstein, B. Podolsky, and N. Rosen, Phys. Rev. 47, 777 (1935)."));
  EXPECT_TRUE(fields.starts_with("A=Einstein A., Podolsky B., Rosen N.|Y=1935|J=Phys. Rev.|V=47|"))
      << fields;
  EXPECT_TRUE(fields.ends_with("|K=[12]")) << fields;
}

// No date: the year when the page was read is no year, and the address stays
// whole (what kind of work the model makes of the rest may vary).
TEST(MarkReferenceTest, TakesNoYearFromTheDayAPageWasRead) {
  const std::string fields = DebugString(ParsedMarkedCopy(
      "American Psychological Association. (n.d.). Publication manual. Retrieved March 3, "
      "2020, from https://apastyle.apa.org"));
  EXPECT_EQ(fields.find("|Y="), std::string::npos) << fields;
  EXPECT_NE(fields.find("X=(n.d.)"), std::string::npos) << fields;
  EXPECT_TRUE(fields.ends_with("|U=https://apastyle.apa.org")) << fields;
}

// A cue before a web address stays out of U, so U begins with the scheme and
// no template puts its «http:» before it.
TEST(MarkReferenceTest, KeepsTheCueBeforeAnAddressOutOfTheUrl) {
  for (const char* line :
       {"Doe A. Title of a web page. 2018. Available at: https://example.com/page. Accessed 3 May "
        "2020.",
        "Doe A. Title of a web page. 2018. Retrieved from https://example.com/page"}) {
    SCOPED_TRACE(line);
    const std::string fields = DebugString(ParsedMarkedCopy(line));
    EXPECT_NE(fields.find("U=https://example.com/page"), std::string::npos) << fields;
  }
}

// Every byte stays, in order, when the names need no turning round; marking
// the marked copy again changes nothing.
TEST(MarkReferenceTest, KeepsEveryByteAndIsAFixedPoint) {
  constexpr std::string_view kLines[] = {
      "Oak, A. (2001). Growth. Journal of Cells, 12, 34-56. doi:10.1000/x.1",
      "Pine R.J., Fir S. Needle length. J Tree Biol. 2012;45:1477-81.",
      "Hazel, D. (2010). Water rights. In Poplar, M. (Ed.), Handbook of law (pp. 5-29). Hillside: "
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

// Each row: the name list as the model's span holds it, and what the marked
// copy holds instead. Lists that need nothing stay byte for byte.
// What the user would have to mend is listed as doubtful, however sure the
// model is: here two persons in one name entry.
TEST(MarkReferenceTest, ListsAFieldThatComesOutWrongAsDoubtful) {
  const MarkResult result =
      MarkReference("Smith AB Jones. Chronic leukemia. Blood 2001;5:1-2.", MarkContext{});
  ASSERT_TRUE(result.marked);
  EXPECT_NE(result.doubtful.find('A'), std::string::npos) << result.line;
  EXPECT_TRUE(result.signals.fault);
}

// A reference the model reads with confidence into the usual fields needs no
// look; one it reads as a single run of text does, whatever the margins.
TEST(MarkReferenceTest, DoubtsWhatTheModelOrTheFieldsMakeUnsure) {
  const MarkResult sure = MarkReference(
      "Oak, A., Elm, B., & Ash, C. (2001). Growth of cells in cold water. Journal of Cell "
      "Studies, 12(3), 34-56.",
      MarkContext{});
  ASSERT_TRUE(sure.marked);
  EXPECT_EQ(sure.doubtful, "") << sure.line;
  const MarkResult few = MarkReference("Oakwood hills and their rivers", MarkContext{});
  ASSERT_TRUE(few.marked);
  EXPECT_LE(few.signals.fields, 3);
  EXPECT_NE(few.doubtful, "") << few.line;
}

TEST(RewriteNamesTest, WritesEveryPersonAsTheNameNormalizationReadsIt) {
  struct Case {
    std::string_view names, expected;
  };
  constexpr Case kCases[] = {
      // Given name first: turned round.
      {"Joseph A. Schumpeter and Jane Doe", "Schumpeter, Joseph A., and Doe, Jane"},
      {"J. K. Smith, L. Brown and M. van Dyke.", "Smith, J. K., Brown, L., and van Dyke, M."},
      {"Schumpeter, Joseph A., and Jane Doe.", "Schumpeter, Joseph A., and Doe, Jane."},
      {"John Smith, Jane Doe", "Smith, John, Doe, Jane"},
      // Family name first: kept as typed, particles and double names too.
      {"Smith, J., & Brown, K. L.", "Smith, J., & Brown, K. L."},
      {"Smith, John Paul", "Smith, John Paul"},
      {"Kuhn, Thomas S.", "Kuhn, Thomas S."},
      {"Garc\xed"
       "a M\xe1rquez, G.",
       "Garc\xed"
       "a M\xe1rquez, G."},
      {"Van Halen, E.", "Van Halen, E."},
      {"Ortega y Gasset, J.", "Ortega y Gasset, J."},
      {"Hollander, E. Bartz, J. Chaplin, W.", "Hollander, E. Bartz, J. Chaplin, W."},
      {"Bogoljub CIRIC, Hong DAI", "Bogoljub CIRIC, Hong DAI"},
      // Bodies, whatever joins their words; a person whose name begins like
      // a body word is still a person.
      {"World Health Organization", "World Health Organization"},
      {"Department of Land and Natural Resources, State of Hawaii",
       "Department of Land and Natural Resources, State of Hawaii"},
      {"Gewerkschaft Erziehung und Wissenschaft", "Gewerkschaft Erziehung und Wissenschaft"},
      {"Verband der Besch\xe4"
       "ftigungs- und Arbeitstherapeuten",
       "Verband der Besch\xe4"
       "ftigungs- und Arbeitstherapeuten"},
      {"Boardman, J. y Park, K.", "Boardman, J., & Park, K."},
      // Vancouver initials get their periods, one person per entry.
      {"Lander ES, Linton LM, Birren B", "Lander E.S., Linton L.M., Birren B."},
      {"de la Macorra JC, Peters OA.", "de la Macorra J.C., Peters O.A."},
      // One person too: the list's closing period makes «SJ.» no dotted initial.
      {"Pocock SJ.", "Pocock S.J."},
      {"Smith, JA.", "Smith, J.A."},
      {"M\xfcller, Ch.", "M\xfcller, Ch."},
      {"Zijlstra GAR, Kempen GIJM, Pine R", "Zijlstra GAR., Kempen GIJM., Pine R."},
      {"Katz LM, Lightfoot R Jr, Paulus H", "Katz L.M., Lightfoot R. Jr, Paulus H."},
      {"Meek DW, Simon S, W Eckhart", "Meek D.W., Simon S., Eckhart, W."},
      {"Goldman JM Majhail NS van Klein JP", "Goldman J.M., Majhail N.S., van Klein J.P."},
      {"Van der Werf GR, Morton DC", "Van der Werf G.R., Morton D.C."},
      // A body's word alone before initials is a person; a suffix written
      // onto the initials is no family name in capitals; UTF-8 read as
      // Windows-1252 holds letters.
      {"Xu D, Bureau Y, McIntyre DC", "Xu D., Bureau Y., McIntyre D.C."},
      {"Tetzlaff J, Altman DG, Group P.", "Tetzlaff J., Altman D.G., Group P."},
      {"Hosoda Y, Melton LJIII, Ross PD", "Hosoda Y., Melton LJIII, Ross P.D."},
      {"Madden TL, Sch\xc3\xa4"
       "ffer AA, Zhang J",
       "Madden T.L., Sch\xc3\xa4"
       "ffer A.A., Zhang J."},
      // Initials without periods inside a person written given name first,
      // outside Vancouver lists; two or three at its front where another
      // person begins with an initial.
      {"Brophy, Paul C, and Rhonda N Smith", "Brophy, Paul C., and Smith, Rhonda N."},
      {"Adam DI Kramer, Jamie E Guillory", "Kramer, Adam D.I., Guillory, Jamie E."},
      {"J. J Koenderink and A. J. van Doorn.", "Koenderink, J. J., and van Doorn, A. J."},
      {"Catherine Corson, Noella J Gray", "Corson, Catherine, Gray, Noella J."},
      {"Zorn, TE, J Roper & CK Weaver", "Zorn, T.E., Roper, J., & Weaver, C.K."},
      {"DS Reimer, BD Halbrook and C Tibiletti", "Reimer, D.S., Halbrook, B.D., and Tibiletti, C."},
      {"Michael B Porter.", "Porter, Michael B."},
      {"T.R. Ten Have, L.L. Adams", "Ten Have, T.R., Adams, L.L."},
      {"Anna La Rocca and Van Morrison", "La Rocca, Anna, and Morrison, Van"},
      {"HE Ying, LI Ming", "HE Ying, LI Ming"},
      {"Smith AB Jones", "Smith AB Jones"},
      {"Lander ES, Linton LM Birren", "Lander E.S., Linton LM Birren"},
      // «et al.» is the last entry, after a comma.
      {"Goldman JM, Majhail NS, Klein JP, et al.",
       "Goldman J.M., Majhail N.S., Klein J.P., et al."},
      {"Wilson S. et al", "Wilson S., et al."},
      {"Smith, J., et al.", "Smith, J., et al."},
      {"Reiser, H. u. a", "Reiser, H., u. a."},
      {"Smith, J. [et al.].", "Smith, J., et al."},
      {"Smith J, Jones K [et al]", "Smith J., Jones K., et al."},
      // Joining words of other languages between two persons.
      {"Garc\xed"
       "a, G. y P\xe9rez, J.",
       "Garc\xed"
       "a, G., & P\xe9rez, J."},
      {"Dupont, J. et Martin, P.", "Dupont, J., & Martin, P."},
      {"M\xfcller, H. und Schmidt, K.", "M\xfcller, H., & Schmidt, K."},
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
  for (std::string_view model : {std::string_view(), std::string_view("QMM3\x01"),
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
