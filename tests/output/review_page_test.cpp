/*
 * Checks how references become the HTML review page, from single bytes up to whole entries.
 * AppendHtml and AppendHtmlUtf8 turn text into escaped UTF-8, LookReasons returns a bit mask of
 * why a person should look at a reference, and ReviewPage.Add collects entries that Entries and
 * Head then give back. The page tests add their references first and read the page afterwards,
 * since the list in the head and the counters depend on what was added. They search for pieces of
 * HTML, so markup between those pieces can change without failing a test.
 */
#include "output/review_page.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "control/abbreviation_table.h"
#include "output/html_text.h"
#include "parsing/reference_record.h"
#include "tests/output/record_builder.h"

namespace quillmark {
namespace {

// Input bytes are Windows-1252 and come out as UTF-8. The five bytes that have no character there
// each become U+FFFD, and tab, NUL and DEL become visible control pictures, while a newline stays
// as it is. The case with NUL passes its length, 4, because a plain literal would end the view
// after the tab.
TEST(HtmlTextTest, ConvertsAndEscapes) {
  struct Case {
    std::string_view bytes;
    std::string_view html;
  };
  // clang-format off
  const Case cases[] = {
      {"a&b<c>\"d'e", "a&amp;b&lt;c&gt;&quot;d&#39;e"},
      {"\xE9\xF8\xA0", "\xC3\xA9\xC3\xB8\xC2\xA0"},                          // é ø no-break space
      {"\x80\x93\x94\x9F", "\xE2\x82\xAC\xE2\x80\x9C\xE2\x80\x9D\xC5\xB8"},  // € “ ” Ÿ
      {"\x81\x8D\x8F\x90\x9D", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {std::string_view("\t\0\x7F\n", 4), "\xE2\x90\x89\xE2\x90\x80\xE2\x90\xA1\n"},
  };
  // clang-format on
  for (const Case& c : cases) {
    std::string out;
    AppendHtml(c.bytes, out);
    EXPECT_EQ(out, c.html) << c.bytes;
  }
  // This text is UTF-8 already, so the two bytes of é pass through and just the markup characters
  // are escaped. Read as Windows-1252, they would come out as two characters.
  std::string utf8;
  AppendHtmlUtf8("\xC3\xA9<&>", utf8);
  EXPECT_EQ(utf8, "\xC3\xA9&lt;&amp;&gt;");
}

TEST(LookReasonsTest, NamesWhatIsMissingOrLeftOver) {
  struct Case {
    ReferenceRecord record;
    std::string_view doubtful;
    unsigned reasons;
  };
  // The reasons are compared as a whole mask, so an extra bit fails as well as a missing one. An
  // unsplit record reports kNotSplit alone, without the year and names it also lacks. Digits in a
  // title are no reason by themselves: "H2O and CO2 at 3 sites" passes, "COVID-19 wards" does not.
  const Case cases[] = {
      {MakeRecord({{'0', "no marker*"}}), "", kNotSplit},
      {MakeRecord({{'A', "Ash A."}, {'Y', "2001"}, {'T', "H2O and CO2 at 3 sites"}}), "", 0},
      {MakeRecord({{'A', "Ash A."}, {'Y', "2001"}, {'T', "Title 12, 34-56"}}), "", kNumbersInTitle},
      {MakeRecord({{'A', "Ash A."}, {'Y', "2001"}, {'T', "COVID-19 wards"}}), "", kNumbersInTitle},
      {MakeRecord({{'T', "Title"}, {'J', "Journal"}}), "", kNoYear | kNoNames},
      {MakeRecord({{'A', "Ash A."}, {'Y', "2001"}}), "TV", kDoubtfulMarks},
  };
  for (const Case& c : cases) {
    ReviewReference reference{"typed", false, "", c.doubtful, &c.record};
    EXPECT_EQ(LookReasons(reference), c.reasons) << DebugString(c.record);
  }
  // A marking proposal's missing year and names count only beside its doubt.
  const ReferenceRecord no_year = MakeRecord({{'T', "Title 12, 34-56"}, {'J', "Journal"}});
  // The numbers in the title are held back in the same way: the same record and proposal give 0
  // here and four reasons once "J" is in doubt.
  EXPECT_EQ(LookReasons({"typed", false, "*TTitle 12, 34-56 *JJournal", "", &no_year}), 0u);
  EXPECT_EQ(LookReasons({"typed", false, "*TTitle 12, 34-56 *JJournal", "J", &no_year}),
            kNoYear | kNoNames | kNumbersInTitle | kDoubtfulMarks);
}

TEST(ReviewPageTest, EntryHoldsTheFieldsAndTheHighlightedLine) {
  AbbreviationTable abbreviations;
  abbreviations.Add("Journal of Cells=J. Cells");
  ReviewPage page("refs.txt", "Quillmark.txt", abbreviations, false);
  const ReferenceRecord record = MakeRecord(
      {{'A', "Oak A."}, {'T', "<Cells> & \"more\""}, {'J', "Journal of Cells"}, {'V', "12"}});
  // Only the journal carries a marker in this line. The title is typed without one, so its
  // highlight has to come from finding the field's text in the line.
  const std::string_view line = "Oak A. <Cells> & \"more\". *JJournal of Cells 12";
  page.Add({line, false, "", "", &record});
  const ReferenceRecord unsplit = MakeRecord({{'0', "Oak A. no marker*"}});
  page.Add({"Oak A. no marker", false, "", "", &unsplit});

  const std::string& entries = page.Entries();
  // The title must be escaped both in its table cell and in its highlight. The journal cell keeps
  // the full name and carries the abbreviation in an attribute.
  for (
      const std::string_view part : {
          R"(<article class="entry look" id="ref-1" data-ref="1">)",
          R"(<td data-field="A">Oak A.</td>)",
          R"(<td data-field="T">&lt;Cells&gt; &amp; &quot;more&quot;</td>)",
          R"(<td data-field="J" data-abbr="J. Cells" title="abbreviated by the control file">)"
          "Journal of Cells</td>",
          R"(<span class="hl fT" data-span="T" title="T: title">&lt;Cells&gt; &amp; &quot;more&quot;</span>)",
          R"(<span class="mk">*J</span><span class="hl fJ" data-span="J")",
          R"(<article class="entry look" id="ref-2" data-ref="2">)",
      }) {
    EXPECT_NE(entries.find(part), std::string::npos) << part;
  }
  // Slot 0 gets no table cell, even for the second reference, whose text is all in that slot.
  EXPECT_EQ(entries.find("data-field=\"0\""), std::string::npos);
  EXPECT_EQ(page.reference_count(), 2u);
  // The first reference counts because it has no year, the second because it was not split.
  EXPECT_EQ(page.look_count(), 2u);

  const std::string head = page.Head();
  EXPECT_NE(head.find("<title>Review of refs.txt (control file Quillmark.txt)</title>"),
            std::string::npos);
  EXPECT_NE(
      head.find(
          R"(<li data-look="1"><a href="#ref-1">Reference 1</a>: <span class="why">no year</span>)"),
      std::string::npos);
  EXPECT_NE(head.find(R"(<li data-look="2"><a href="#ref-2">)"), std::string::npos);
}

TEST(ReviewPageTest, ProposalShownUnderTheTypedLine) {
  AbbreviationTable abbreviations;
  ReviewPage page("refs.txt", "Quillmark.txt", abbreviations, true);
  const ReferenceRecord record =
      MakeRecord({{'A', "Oak A."}, {'Y', "2001"}, {'T', "Cells"}, {'J', "Nature"}});
  page.Add({"Oak A. 2001 Cells. Nature", false, "Oak A. *Y2001 *TCells. *JNature", "J", &record});
  const std::string& entries = page.Entries();
  EXPECT_NE(entries.find("<p class=\"typed\"><span class=\"label\">as typed</span>Oak A. 2001 "
                         "Cells. Nature</p>"),
            std::string::npos);
  // The highlights follow the markers of the proposal, and a field listed as doubtful gets the
  // extra class "doubt" on its highlight.
  EXPECT_NE(entries.find("<span class=\"mk\">*J</span><span class=\"hl fJ doubt\" "
                         "data-span=\"J\" title=\"J: journal\">Nature</span>"),
            std::string::npos);
  EXPECT_NE(page.Head().find("marking unsure of J"), std::string::npos);
}

// A proposal given in the characters of the marked copy shows them, each
// highlight over the same field as in the line as read.
TEST(ReviewPageTest, ProposalShownInTheCopysCharacters) {
  AbbreviationTable abbreviations;
  ReviewPage page("refs.txt", "Quillmark.txt", abbreviations, true);
  const ReferenceRecord record = MakeRecord({{'A', "Oak ?."}, {'T', "?-cells"}, {'J', "Nature"}});
  const std::string_view proposed = "*AOak ?. *T?-cells *JNature";
  const std::string utf8 = "*AOak \xC5\x81. *T\xCE\xB1-cells *JNature";
  // starts[i] is the offset in utf8 of byte i of the proposal. Each "?" stands for a two-byte
  // character, so the first one, at 6, moves the period behind it from 7 to 8. The loop runs one
  // step past the text to add the end offset, 29 for 27 bytes, and tests i before it reads
  // proposed[i].
  std::vector<std::size_t> starts;
  for (std::size_t i = 0, at = 0; i <= proposed.size(); ++i) {
    starts.push_back(at);
    at += i < proposed.size() && proposed[i] == '?' ? 2 : 1;
  }
  ReviewReference reference{"Oak ?. ?-cells Nature", false, proposed, "", &record};
  reference.proposed_utf8 = utf8;
  reference.proposed_starts = &starts;
  page.Add(reference);
  const std::string& entries = page.Entries();
  EXPECT_NE(entries.find("title=\"A: names\">Oak \xC5\x81.</span>"), std::string::npos);
  EXPECT_NE(entries.find("<span class=\"mk\">*T</span><span class=\"hl fT\" data-span=\"T\" "
                         "title=\"T: title\">\xCE\xB1-cells</span>"),
            std::string::npos);
  // The typed line still shows the question marks, as the UTF-8 copy belongs to the proposal
  // alone.
  EXPECT_NE(entries.find("as typed</span>Oak ?. ?-cells Nature"), std::string::npos);
}

// A reference joined from wrapped lines shows where it came from; unsure
// joins and hyphens put it under "needs a look", also when it stays unsplit.
TEST(ReviewPageTest, JoinedReferenceShowsItsSourceLinesAndUnsureJoins) {
  AbbreviationTable abbreviations;
  ReviewPage page("refs.txt", "Quillmark.txt", abbreviations, true);
  const ReferenceRecord record =
      MakeRecord({{'A', "Oak A."}, {'Y', "2001"}, {'T', "Cells"}, {'J', "Nature"}});
  ReviewReference sure{"Oak A. 2001 Cells. Nature", false, "", "", &record};
  sure.first_line = 3;
  sure.last_line = 4;
  EXPECT_EQ(LookReasons(sure), 0u);
  page.Add(sure);
  ReviewReference unsure = sure;
  unsure.first_line = 5;
  unsure.last_line = 8;
  // Unsure joins and unsure hyphens share the one bit kUnsureJoin; the text in the head tells them
  // apart.
  unsure.unsure_joins = {6, 8};
  unsure.unsure_hyphens = {7};
  EXPECT_EQ(LookReasons(unsure), static_cast<unsigned>(kUnsureJoin));
  page.Add(unsure);
  const ReferenceRecord unsplit = MakeRecord({{'0', "Oak A. no marker*"}});
  ReviewReference unsplit_join{"Oak A. no marker", false, "", "", &unsplit};
  unsplit_join.unsure_joins = {10};
  EXPECT_EQ(LookReasons(unsplit_join), kNotSplit | kUnsureJoin);

  // The literal is split before the 4 because a hexadecimal escape takes in every hexadecimal
  // digit that follows, so "\x934" would be read as one escape.
  EXPECT_NE(page.Entries().find(
                "<p class=\"lines\" data-lines=\"3-4\">joined from source lines 3\xE2\x80\x93"
                "4</p>"),
            std::string::npos);
  const std::string head = page.Head();
  // The first reference was joined without doubt, so it shows its source lines in its entry but is
  // not listed in the head.
  EXPECT_EQ(head.find("data-look=\"1\""), std::string::npos);
  EXPECT_NE(head.find("<span class=\"why\">unsure join of lines 6, 8; unsure line-end hyphen "
                      "before line 7</span>"),
            std::string::npos);
}

}  // namespace
}  // namespace quillmark
