#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "control/abbreviation_table.h"
#include "output/export_entry.h"
#include "output/export_formats.h"
#include "output/export_keys.h"
#include "parsing/reference_record.h"
#include "tests/output/record_builder.h"

namespace quillmark {
namespace {

TEST(ExportTextTest, HashEscapesBecomeCharactersInUtf8) {
  struct Case {
    std::string_view text;  // Windows-1252
    std::string_view utf8;
  };
  const Case cases[] = {
      {"M#uller #A#O#U#a#o", "M\u00fcller \u00c4\u00d6\u00dc\u00e4\u00f6"},
      {"34#-56", "34\u201356"},
      {"H#<2#=O and 10#>-3#=", "H2O and 10-3"},
      {"#x and #N", "* and #"},
      {"#NA #NN #NNx", "\u00c4 # #x"},  // "#N" makes a "#" that later escapes take up
      {"##<<", ""},                     // removing an escape can form another
      {"#X #n # #", "#X #n # #"},       // no escapes
      {"\x80 \x96 \xE9 \x81", "\u20ac \u2013 \u00e9 \u0081"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExportText(c.text), c.utf8) << c.text;
}

TEST(ExportNamesTest, NormalizedListsSplitIntoFamilyAndInitials) {
  struct Case {
    std::string_view normalized;
    std::string expected;  // family|given per name, names joined by " / "
  };
  const Case cases[] = {
      {"Smith J.K., Brown K.", "Smith|J.K. / Brown|K."},
      {"van der Berg A.B., de la Cruz R.", "van der Berg|A.B. / de la Cruz|R."},
      {"Smith J., Brown", "Smith|J. / Brown|"},
      {"World Health", "World Health|"},
      {"J.K.,  B.", "J.K.| / B.|"},  // entries with empty surnames
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string got;
    for (const ExportName& name : SplitNames(c.normalized)) {
      if (!got.empty()) got += " / ";
      got += name.family + "|" + name.given;
    }
    EXPECT_EQ(got, c.expected) << c.normalized;
  }
}

AbbreviationTable Abbreviations() {
  AbbreviationTable table;
  table.Add("Journal of Cells=J. Cells");
  table.Add("Cells=Cells");
  return table;
}

TEST(ExportEntryTest, KindsFromTheContainer) {
  struct Case {
    ReferenceRecord record;
    ExportKind kind;
    std::string_view title;
    std::string_view container;
  };
  const Case cases[] = {
      {MakeRecord({{'T', "T"}, {'J', "Journal of Cells"}}), ExportKind::kArticle, "T",
       "Journal of Cells"},
      {MakeRecord({{'T', "T"}, {'D', "Proc. of the 5th Meeting"}}), ExportKind::kPaper, "T",
       "Proc. of the 5th Meeting"},
      {MakeRecord({{'T', "T"}, {'D', "Annual CONFERENCE on X"}}), ExportKind::kPaper, "T",
       "Annual CONFERENCE on X"},
      {MakeRecord({{'T', "T"}, {'D', "Handbook of Methods"}}), ExportKind::kChapter, "T",
       "Handbook of Methods"},
      {MakeRecord({{'B', "Principles"}}), ExportKind::kBook, "Principles", ""},
      {MakeRecord({{'T', "Volume 2"}, {'B', "Principles"}}), ExportKind::kBook, "Volume 2",
       "Principles"},
      {MakeRecord({{'0', "Some line without a container*"}}), ExportKind::kGeneric,
       "Some line without a container", ""},
      {MakeRecord({{'A', "Oak A."}, {'T', "T"}}), ExportKind::kGeneric, "T", ""},
  };
  for (const Case& c : cases) {
    const ExportEntry entry = MakeExportEntry(c.record, Abbreviations());
    EXPECT_EQ(entry.kind, c.kind) << DebugString(c.record);
    EXPECT_EQ(entry.title, c.title) << DebugString(c.record);
    EXPECT_EQ(entry.container, c.container) << DebugString(c.record);
  }
}

TEST(ExportEntryTest, FieldsAbbreviationPagesAndAddresses) {
  const ExportEntry article = MakeExportEntry(MakeRecord({{'A', "van der Berg A.B., M#uller H.-J."},
                                                          {'Y', "2003"},
                                                          {'J', "Journal of Cells"},
                                                          {'V', "12"},
                                                          {'N', "3"},
                                                          {'S', "34"},
                                                          {'F', "56"},
                                                          {'O', "10.1/x"},
                                                          {'U', "//example.org/a"}}),
                                              Abbreviations());
  ASSERT_EQ(article.authors.size(), 2u);
  EXPECT_EQ(article.authors[0].family, "van der Berg");
  EXPECT_EQ(article.authors[0].given, "A. B.");
  EXPECT_EQ(article.authors[1].family, "M\u00fcller");
  EXPECT_EQ(article.authors[1].given, "H.-J.");
  EXPECT_EQ(article.container_short, "J. Cells");
  EXPECT_EQ(article.start_page + "-" + article.final_page, "34-56");
  EXPECT_EQ(article.issue, "3");
  EXPECT_EQ(article.url, "http://example.org/a");
  EXPECT_EQ(article.key_base, "vanderberg2003");

  // An abbreviation equal to the name is none; an article number replaces the pages.
  const ExportEntry numbered = MakeExportEntry(MakeRecord({{'A', "#Ostergaard M."},
                                                           {'J', "Cells"},
                                                           {'R', "e1234"},
                                                           {'S', "1"},
                                                           {'U', "www.example.org"}}),
                                               Abbreviations());
  EXPECT_EQ(numbered.container_short, "");
  EXPECT_EQ(numbered.article_number, "e1234");
  EXPECT_EQ(numbered.start_page, "");
  EXPECT_EQ(numbered.url, "http://www.example.org");
  EXPECT_EQ(numbered.key_base, "ostergaard");
  EXPECT_EQ(MakeExportEntry(MakeRecord({{'0', "x*"}}), Abbreviations()).key_base, "ref");
}

TEST(ExportKeysTest, UniqueAndInOrder) {
  ExportKeys keys;
  std::vector<std::string> got;
  for (const char* base : {"smith2001", "smith2001", "smith2001a", "smith2001", "ref"}) {
    got.push_back(keys.Take(base));
  }
  EXPECT_EQ(got, (std::vector<std::string>{"smith2001", "smith2001a", "smith2001aa", "smith2001b",
                                           "ref"}));
  ExportKeys many;
  std::string last;
  for (int i = 0; i < 30; ++i) last = many.Take("ref");
  EXPECT_EQ(last, "refac");  // "ref", then "a" .. "z" (26 more), "aa", "ab", "ac"
}

// Bases that read as other bases plus letters ("smith" and "smitha", no
// year) must never give a key twice. Checked against the plain rule (every
// key given kept in a set) on random sequences of such bases.
TEST(ExportKeysTest, SameAsKeepingEveryKeyGiven) {
  const std::vector<std::string> bases = {"smith", "smitha", "smithb", "smithaa", "s",
                                          "sa",    "ref",    "refa",   "x2001",   "x2001a"};
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    ExportKeys keys;
    std::set<std::string> given;
    std::map<std::string, std::size_t> next;  // suffix number per base
    for (int i = 0; i < 400; ++i) {
      const std::string& base = bases[random() % bases.size()];
      std::string expected = base;
      for (std::size_t& n = next[base]; given.count(expected) != 0; ++n) {
        expected = base;
        std::string suffix;
        for (std::size_t k = n + 1; k > 0; k = (k - 1) / 26) {
          suffix.insert(suffix.begin(), static_cast<char>('a' + (k - 1) % 26));
        }
        expected += suffix;
      }
      given.insert(expected);
      ASSERT_EQ(keys.Take(base), expected) << "round " << round << ", key " << i;
    }
  }
}

ExportEntry AwkwardEntry() {
  ExportEntry e;
  e.kind = ExportKind::kArticle;
  e.authors = {{"van der Berg", "A. B."}, {"World Health", ""}};
  e.year = "2003";
  e.title = "50% & {x} #1 $5 a_b ~ ^ \\ a--b \"q\"\tend";
  e.container = "Journal of Cells";
  e.container_short = "J. Cells";
  e.volume = "12";
  e.start_page = "34";
  e.final_page = "56";
  e.url = "http://x.org/a_b{1}";
  return e;
}

TEST(ExportFormatsTest, OneEntryInEachFormat) {
  std::string json;
  AppendEntry(ExportFormat::kCslJson, AwkwardEntry(), "vanderberg2003", json);
  EXPECT_EQ(json,
            "\r\n  {"
            "\r\n    \"id\": \"vanderberg2003\","
            "\r\n    \"type\": \"article-journal\","
            "\r\n    \"author\": [{\"family\": \"van der Berg\", \"given\": \"A. B.\"}, "
            "{\"family\": \"World Health\"}],"
            "\r\n    \"issued\": {\"date-parts\": [[2003]]},"
            "\r\n    \"title\": \"50% & {x} #1 $5 a_b ~ ^ \\\\ a--b \\\"q\\\"\\u0009end\","
            "\r\n    \"container-title\": \"Journal of Cells\","
            "\r\n    \"container-title-short\": \"J. Cells\","
            "\r\n    \"volume\": \"12\","
            "\r\n    \"page\": \"34\u201356\","
            "\r\n    \"URL\": \"http://x.org/a_b{1}\""
            "\r\n  }");

  std::string bib;
  AppendEntry(ExportFormat::kBibtex, AwkwardEntry(), "vanderberg2003", bib);
  EXPECT_EQ(bib,
            "@article{vanderberg2003,\r\n"
            "  author = {van der Berg, A. B. and {World Health}},\r\n"
            "  year = {2003},\r\n"
            "  title = {{50\\% \\& \\{x\\} \\#1 \\$5 a\\_b \\textasciitilde{} \\textasciicircum{} "
            "\\textbackslash{} a-{}-b \"q\" end}},\r\n"
            "  journal = {{Journal of Cells}},\r\n"
            "  shortjournal = {{J. Cells}},\r\n"
            "  volume = {12},\r\n"
            "  pages = {34--56},\r\n"
            "  url = {http://x.org/a_b%7B1%7D}\r\n"
            "}\r\n");

  std::string ris;
  AppendEntry(ExportFormat::kRis, AwkwardEntry(), "vanderberg2003", ris);
  EXPECT_EQ(ris,
            "TY  - JOUR\r\n"
            "ID  - vanderberg2003\r\n"
            "AU  - van der Berg, A. B.\r\n"
            "AU  - World Health\r\n"
            "PY  - 2003\r\n"
            "TI  - 50% & {x} #1 $5 a_b ~ ^ \\ a--b \"q\" end\r\n"
            "JF  - Journal of Cells\r\n"
            "J2  - J. Cells\r\n"
            "VL  - 12\r\n"
            "SP  - 34\r\n"
            "EP  - 56\r\n"
            "UR  - http://x.org/a_b{1}\r\n"
            "ER  - \r\n");
}

TEST(ExportFormatsTest, BibtexKeepsAWordAndInsideOneName) {
  ExportEntry e;
  e.kind = ExportKind::kBook;
  e.title = "T";
  e.authors = {{"Research AND Development", "A."}};
  std::string bib;
  AppendEntry(ExportFormat::kBibtex, e, "k", bib);
  EXPECT_NE(bib.find("author = {{Research AND Development}, A.}"), std::string::npos) << bib;
}

}  // namespace
}  // namespace quillmark
