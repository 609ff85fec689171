#include "output/template_render.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "control/control_file.h"
#include "parsing/reference_record.h"
#include "tests/output/record_builder.h"

namespace quillmark {
namespace {

StyleEntry MakeEntry(std::string_view journal, std::string_view in_book, std::string_view book) {
  StyleEntry entry;
  entry.lines[StyleEntry::kJournalTemplate] = std::string(journal);
  entry.lines[StyleEntry::kInBookTemplate] = std::string(in_book);
  entry.lines[StyleEntry::kBookTemplate] = std::string(book);
  return entry;
}

std::string Render(const ReferenceRecord& record, const StyleEntry& entry) {
  std::string line = "previous contents";
  RenderTemplate(record, entry, line);
  return line;
}

constexpr std::string_view kExampleTemplate = "J*A! (*Y).! *T.! *Ji! *Vb!, *S!#-*F!";

TEST(RenderTemplateTest, WorkedExample) {
  ReferenceRecord record = MakeRecord({{'J', "J. Chem."},
                                       {'A', "Alder, J. K. and P. Birch"},
                                       {'Y', "2001"},
                                       {'T', "A study of things"},
                                       {'V', "12"},
                                       {'S', "34"},
                                       {'F', "56"}});
  const StyleEntry entry = MakeEntry(kExampleTemplate, "", "");
  EXPECT_EQ(Render(record, entry),
            "Alder, J. K. and P. Birch (2001). A study of things. \\i J. Chem.\\i0  \\b 12\\b0 , "
            "34#-56.");

  record[kStartPage].clear();
  EXPECT_EQ(Render(record, entry),
            "Alder, J. K. and P. Birch (2001). A study of things. \\i J. Chem.\\i0  \\b 12\\b0 "
            "#-56.");
}

struct SelectCase {
  Fields fields;
  std::string_view expected;
};

TEST(RenderTemplateTest, ContainerFieldSelectsTemplate) {
  const StyleEntry entry = MakeEntry("j*J!", "d*D!", "b*B!");
  const SelectCase cases[] = {
      {{{'J', "jv"}, {'D', "dv"}, {'B', "bv"}}, "jv."},
      {{{'D', "dv"}, {'B', "bv"}}, "dv."},
      {{{'B', "bv"}}, "bv."},
      // Without a container field: slot 0, a blank and "*", no period.
      {{{'0', "Some unsplit text*"}, {'T', "t"}}, "Some unsplit text* *"},
      {{}, " *"},
  };
  for (const SelectCase& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(Render(MakeRecord(c.fields), entry), c.expected);
  }
}

// Only the selected template is read: faulty lines 5 and 6 do no harm.
TEST(RenderTemplateTest, UnselectedTemplatesAreNotRead) {
  const StyleEntry entry = MakeEntry("j*J!", "", "x");
  EXPECT_EQ(Render(MakeRecord({{'J', "jv"}}), entry), "jv.");
}

struct SegmentCase {
  std::string_view journal_template;
  Fields fields;  // field J is added, so the journal template is used
  std::string_view expected;
};

// clang-format off
const SegmentCase kSegmentCases[] = {
    // The first byte of a template never reaches the output.
    {"Q*T!", {{'T', "Title"}}, "Title."},
    // An empty field drops out with its prefix and suffix.
    {"x(*Y)!*T!", {{'T', "Title"}}, "Title."},
    {"x(*Y)! *S!", {}, "."},
    // A lower-case letter or a non-letter names slot 0, empty when split.
    {"x*a!*T!*7!", {{'T', "Title"}}, "Title."},
    // Only lower-case "b" and "i" right after the letter are emphasis codes.
    {"x*VB!", {{'V', "3"}}, "3B."},
    {"x*Vbis!", {{'V', "3"}}, "\\b 3\\b0 is."},
    {"x*Ti, !", {{'T', "Title"}}, "\\i Title\\i0 , ."},
    // Only the first asterisk of a segment marks a field.
    {"x*S-*F!", {{'S', "34"}, {'F', "56"}}, "34-*F."},
    // A segment without "*" begins with its field letter.
    {"xT!, Vol. *V!", {{'T', "Title"}, {'V', "3"}}, "Title, Vol. 3."},
    {"xT!pp. !", {{'T', "Title"}}, "Title."},
    // Values go in exactly as they stand.
    {"x<*T>!", {{'T', " {\\b x} "}}, "< {\\b x} >."},
    // "!" alone and "*!" name slot 0.
    {"x!*T!*!", {{'T', "Title"}}, "Title."},
};
// clang-format on

// Each case's fields rendered by its journal template, J set so that the
// journal template is the one chosen.
template <std::size_t N>
void CheckSegmentCases(const SegmentCase (&cases)[N]) {
  for (const SegmentCase& c : cases) {
    SCOPED_TRACE(c.journal_template);
    ReferenceRecord record = MakeRecord(c.fields);
    record[kJournal] = "J";
    EXPECT_EQ(Render(record, MakeEntry(c.journal_template, "", "")), c.expected);
  }
}

TEST(RenderTemplateTest, Segments) { CheckSegmentCases(kSegmentCases); }

// A URL typed with its scheme loses the "http:" that ends the prefix before
// it; the parser's own «//x», other fields and texts that are neither keep
// the prefix as it is.
// clang-format off
const SegmentCase kUrlPrefixCases[] = {
    {"x. http:*U!", {{'U', "https://x.org"}}, ". https://x.org."},
    {"x. HTTP:*U!", {{'U', "ftp://x.org"}}, ". ftp://x.org."},
    {"x<Http:*Ui>!", {{'U', "svn+ssh.1-a://x"}}, "<\\i svn+ssh.1-a://x\\i0 >."},
    {"xhttp:*U!", {{'U', "http://x.org"}}, "http://x.org."},
    {"x. http:*U!", {{'U', "//x.org"}}, ". http://x.org."},
    // A URL that begins with its host gets the "//" the prefix expects.
    {"x. http:*U!", {{'U', "www.x.org"}}, ". http://www.x.org."},
    {"x. Available at: http:*U!", {{'U', "x.org/a:b"}}, ". Available at: http://x.org/a:b."},
    {"x. http:*U!", {{'U', "x.org:80/a"}}, ". http:x.org:80/a."},
    {"x. http:*U!", {{'U', "(x.org)"}}, ". http:(x.org)."},
    {"x. http:*U!", {{'U', "1ab://x"}}, ". http:1ab://x."},
    {"x. http:*U!", {{'U', "a b://x"}}, ". http:a b://x."},
    {"x. http:*U!", {{'U', "https:/x"}}, ". http:https:/x."},
    {"x. https:*U!", {{'U', "https://x"}}, ". https:https://x."},
    {"x. http:*O!", {{'O', "https://x"}}, ". http:https://x."},
    {"x. <*U!", {{'U', "https://x"}}, ". <https://x."},
};
// clang-format on

TEST(RenderTemplateTest, UrlWithSchemeDropsHttpPrefix) { CheckSegmentCases(kUrlPrefixCases); }

// A segment left out for its empty field passes the separator its prefix
// opens with to the next segment that renders with a lone blank before its
// field; a prefix of its own, or nothing rendered after it, keeps the text as
// it was.
// clang-format off
const SegmentCase kLeftOutSeparatorCases[] = {
    {"x*D!. *C:! *P!; *Y.!", {{'D', "Handbook"}, {'P', "Wiley"}, {'Y', "2006"}}, "Handbook. Wiley; 2006.."},
    {"x*D!. *C:! *P!; *Y.!", {{'D', "Handbook"}, {'C', "NY"}, {'P', "Wiley"}}, "Handbook. NY: Wiley."},
    {"x*D!, *S!#-*F!. *C:! *P!", {{'D', "Book"}, {'P', "Wiley"}}, "Book. Wiley."},
    {"x*D!, *S!#-*F!. *C:! *P!", {{'D', "Book"}, {'S', "3"}, {'F', "9"}, {'P', "Wiley"}},
     "Book, 3#-9. Wiley."},
    {"x*B!, *P! (*Y).!", {{'B', "Solid State"}, {'Y', "1976"}}, "Solid State (1976).."},
    {"x*D!. *C:!", {{'D', "Book"}}, "Book."},
    {"x*D!. *C:! *P!", {{'D', "Book"}, {'C', "NY"}}, "Book. NY:."},
};

// A container that kept its cue «in» takes a capital behind a sentence's
// end, not behind a comma, and no other field or word does.
const SegmentCase kCueCases[] = {
    {"x*T.! *D!", {{'T', "Title"}, {'D', "in Proc. IEEE"}}, "Title. In Proc. IEEE."},
    {"x\x93*T.\x94! *Di!", {{'T', "Title"}, {'D', "in: Archiv"}}, "\x93Title.\x94 \\i In: Archiv\\i0 ."},
    {"x*T?! *D!", {{'T', "Why"}, {'D', "in Book"}}, "Why? In Book."},
    {"x*D!", {{'D', "in Proc."}}, "In Proc.."},
    {"x\x93*T,\x94! *D!", {{'T', "Title"}, {'D', "in Proc."}}, "\x93Title,\x94 in Proc.."},
    {"x*T.! *D!", {{'T', "Title"}, {'D', "into the wild"}}, "Title. into the wild."},
    {"x*T.! *P!", {{'T', "Title"}, {'P', "in press"}}, "Title. in press."},
    {"x\x93*T,\x94! *D!", {{'T', "Title"}, {'D', "In Proc. IEEE"}}, "\x93Title,\x94 in Proc. IEEE."},
    {"x\x91*T\x92,! *Di!", {{'T', "Title"}, {'D', "In: Archiv"}}, "\x91Title\x92, \\i in: Archiv\\i0 ."},
    {"x*T.! *D!", {{'T', "Title"}, {'D', "In Proc."}}, "Title. In Proc.."},
    {"x*T,! *D!", {{'T', "Title"}, {'D', "Into the wild"}}, "Title, Into the wild."},
    {"x*T,! *P!", {{'T', "Title"}, {'P', "In press"}}, "Title, In press."},
};
// clang-format on

TEST(RenderTemplateTest, CueOfAContainerFollowsTheSentence) { CheckSegmentCases(kCueCases); }

TEST(RenderTemplateTest, LeftOutFieldKeepsItsSeparator) {
  CheckSegmentCases(kLeftOutSeparatorCases);
}

// The editor word is what the part-of-a-larger-work template writes behind
// the editors, without the separator that ends its segment.
TEST(RenderTemplateTest, EditorWordOfTheStyle) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"D*A! (*Y).! *T.! In *E (Eds.),! *D!", " (Eds.)"},
      {"D*A.! \x93*T.\x94! In *E, ed.,! *D!", ", ed."},
      {"D*A.! *T.! In: *E, editors.! *D!", ", editors."},
      {"D*A,! in *Ei (ed.),! *D!", " (ed.)"},
      {"D*A.! \x93*T.\x94! *D!, edited by *E!, *P!", ", editor"},
      {"D*A,! \x91*T\x92,! *D!, ed. by *E!, *C:! *P!", ", ed."},
      {"D*A.! *T.! *D!, by *E!", ""},
      {"D*A.! *T.! In: *E", ""},
      {"D*A.! *T.! *D!", ""},
  };
  for (const auto& [in_book, word] : cases) {
    SCOPED_TRACE(in_book);
    EXPECT_EQ(EditorWord(MakeEntry("", in_book, "")), word);
  }
}

// The editor words behind field E follow the number of editors; the
// template's own number stays where it is not known, and other words and
// other fields keep theirs.
TEST(RenderTemplateTest, EditorWordsTakeTheNumberOfEditors) {
  struct Case {
    std::string_view in_book;
    EditorNumber editors;
    std::string_view expected;
  };
  const Case cases[] = {
      {"D*E (Eds.),! *D!", EditorNumber::kOne, "Ed (Ed.), Book."},
      {"D*E (Eds.),! *D!", EditorNumber::kSeveral, "Ed (Eds.), Book."},
      {"D*E (ed.)! *D!", EditorNumber::kSeveral, "Ed (eds.) Book."},
      {"D*E, editors.! *D!", EditorNumber::kOne, "Ed, editor. Book."},
      {"D*E, Ed.,! *D!", EditorNumber::kSeveral, "Ed, Eds., Book."},
      {"D*E, Edited.,! *D (eds.)!", EditorNumber::kOne, "Ed, Edited., Book (eds.)."},
      {"D*E (Eds.),! *D!", EditorNumber::kAsWritten, "Ed (Eds.), Book."},
  };
  const ReferenceRecord record = MakeRecord({{'D', "Book"}, {'E', "Ed"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in_book);
    std::string line;
    RenderTemplate(record, MakeEntry("", c.in_book, ""), line, c.editors);
    EXPECT_EQ(line, c.expected);
  }
  EXPECT_EQ(EditorWord(MakeEntry("", "D*E (Eds.),! *D!", ""), EditorNumber::kOne), " (Ed.)");
  EXPECT_EQ(EditorWord(MakeEntry("", "D*D!, edited by *E!", ""), EditorNumber::kSeveral),
            ", editors");
  EXPECT_EQ(EditorWord(MakeEntry("", "D*D!, ed. by *E!", ""), EditorNumber::kSeveral), ", eds.");
  EXPECT_EQ(EditorNumberOf("Lerner R.M."), EditorNumber::kOne);
  EXPECT_EQ(EditorNumberOf("Lerner R.M., Damon W."), EditorNumber::kSeveral);
  EXPECT_EQ(EditorNumberOf("Lerner R.M., et al."), EditorNumber::kSeveral);
  EXPECT_EQ(EditorNumberOf(""), EditorNumber::kAsWritten);
  EXPECT_EQ(EditorNumberOf("Kocka J\xfcrgen"), EditorNumber::kOne);
  EXPECT_EQ(EditorNumberOf("Garc\xed"
                           "a M\xe1"
                           "rquez G."),
            EditorNumber::kOne);
  EXPECT_EQ(EditorNumberOf("Cole Peter Morgan Jerry L."), EditorNumber::kAsWritten);
  EXPECT_EQ(EditorNumberOf("Mommsen Hans u.a."), EditorNumber::kSeveral);
}

TEST(RenderTemplateTest, EditedBookIsAWholeWorkWithEditorsOnly) {
  EXPECT_TRUE(IsEditedBook(MakeRecord({{'B', "Book"}, {'E', "Ranger T."}})));
  EXPECT_FALSE(IsEditedBook(MakeRecord({{'B', "Book"}, {'E', "Ranger T."}, {'A', "Alder J."}})));
  EXPECT_FALSE(IsEditedBook(MakeRecord({{'D', "Book"}, {'E', "Ranger T."}})));
  EXPECT_FALSE(IsEditedBook(MakeRecord({{'J', "J"}, {'B', "Book"}, {'E', "Ranger T."}})));
  EXPECT_FALSE(IsEditedBook(MakeRecord({{'B', "Book"}})));
}

// Templates that break the rules still render without reading past their end.
// clang-format off
const SegmentCase kFaultyTemplateCases[] = {
    // A last segment without "!" ends with the line, its last byte included.
    {"x*T! (*Y)", {{'T', "Title"}, {'Y', "2001"}}, "Title (2001)."},
    {"x*T", {{'T', "Title"}}, "Title."},
    {"x*Tb", {{'T', "Title"}}, "\\b Title\\b0 ."},
    // Shorter than two bytes: no segment at all.
    {"x", {{'T', "Title"}}, "."},
    {"", {{'T', "Title"}}, "."},
    // "*!" with text in slot 0: no emphasis code or suffix beyond the segment,
    // so the "b" of the next segment stays its prefix.
    {"x[*!b*T!", {{'0', "zero"}, {'T', "Title"}}, "[zerobTitle."},
    {"x*!", {{'0', "zero"}}, "zero."},
    {"x!", {{'0', "zero"}}, "zero."},
};
// clang-format on

TEST(RenderTemplateTest, FaultyTemplates) { CheckSegmentCases(kFaultyTemplateCases); }

TEST(RenderTemplateTest, ManySegments) {
  std::string many = "x";
  for (int i = 0; i < 10000; ++i) many += "*V!(*Y)!";
  ReferenceRecord record = MakeRecord({{'J', "j"}, {'V', "3"}});
  EXPECT_EQ(Render(record, MakeEntry(many, "", "")), std::string(10000, '3') + ".");
}

}  // namespace
}  // namespace quillmark
