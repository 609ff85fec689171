/*
 * Checks how a parsed reference becomes one entry of a bibliography export, from raw field text to
 * CSL JSON, BibTeX and RIS. MakeRecord fills a record by slot letter, MakeExportEntry turns the
 * record and an abbreviation table into an ExportEntry, and AppendEntry adds that entry to a
 * string under a key the caller passes. ExportText and SplitNames are also tested on their own.
 * Styles travel inside the text as \x01 marks until AppendEntry puts the markup of its format in
 * their place. ExportKeys keeps state between calls, so the order of its Take calls is part of the
 * expected result.
 */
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
  // The order in which escapes are applied shows in the results. In "##<<" the inner "#<" goes
  // first, then the outer "#" and "<" meet and go too, so nothing is left. "#NA" becomes "#A" and
  // from there the umlaut, but "#NNx" ends as "#x" and not as "*": the "#x" escape is not applied
  // to a "#" that "#N" has made.
  const Case cases[] = {
      {"M#uller #A#O#U#a#o", "M\u00fcller \u00c4\u00d6\u00dc\u00e4\u00f6"},
      {"34#-56", "34\u201356"},
      {"H#<2#=O and 10#>-3#=", "H2O and 10-3"},
      {"#x and #N", "* and #"},
      {"#NA #NN #NNx", "\u00c4 # #x"},  // "#N" makes a "#" that later escapes take up
      {"##<<", ""},                     // removing an escape can form another
      {"#X #n # #", "#X #n # #"},       // no escapes
      {"\x80 \x96 \xE9", "\u20ac \u2013 \u00e9"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExportText(c.text), c.utf8) << c.text;
}

// No control character reaches an export: control bytes and the five
// unassigned bytes become a blank; the formatting commands a reference may
// carry are read as the document reads them (marks "\x01" + '@' + styles),
// every other backslash stays text.
TEST(ExportTextTest, ControlBytesAndFormattingCommands) {
  // A command word eats one blank behind it, so "\i0  cells" keeps one of its two blanks, while a
  // hex escape such as "\'e4" keeps the blank that follows. Control bytes are replaced one for one
  // and not merged: the five unassigned bytes between "d" and "e" give five blanks. A command that
  // changes nothing, like the "\i0" after "\scaps0", leaves no mark.
  struct Case {
    std::string_view text;  // Windows-1252
    std::string_view utf8;
  };
  // The byte after \x01 is '@' plus a sum of style bits: italic 1 ('A'), bold 2 ('B'), superscript
  // 4 ('D'), subscript 8 ('H'), small caps 16. Bold with subscript is 2 + 8, so 'J'; subscript
  // with small caps is 8 + 16, so 'X'. Subscript replaces superscript, otherwise 4 + 8 would give
  // 'L'. The literals are broken after \x01 where a hex digit follows, because C++ would read
  // "\x01A" as the single byte 0x1A.
  const Case cases[] = {
      {"a\x01"
       "b\tc\x7f"
       "d\x81\x8d\x8f\x90\x9d"
       "e",
       "a b c d     e"},
      {"\\i in vitro\\i0  cells",
       "\x01"
       "Ain vitro\x01@ cells"},
      {"\\b H\\sub 2\\nosupersub O\\b0",
       "\x01"
       "BH\x01J2\x01"
       "BO\x01@"},
      {"\\super a\\sub b\\scaps c\\scaps0\\i0",
       "\x01"
       "Da\x01Hb\x01Xc\x01H"},
      {"\\ul under\\ul0 \\ulnone x", "underx"},
      {"1\\endash 2\\emdash\\lquote a\\rquote\\ldblquote b\\rdblquote",
       "1\u20132\u2014\u2018a\u2019\u201cb\u201d"},
      {"\\'e4 \\'E9\\'81\\'09|\\~|a\\-b|\\_|\\{\\}\\\\", "\u00e4 \u00e9  | |ab|-|{}\\"},
      // Formatting alone is no text.
      {"\\i \\b0", ""},
      // Not one of those commands: the backslash stays, as in the document.
      {"C:\\temp \\par \\i2 \\italic \\'g1 \\", "C:\\temp \\par \\i2 \\italic \\'g1 \\"},
      // Hash escapes first: "#N" gives "#", which no command reads.
      {"\\i M#uller\\i0",
       "\x01"
       "AM\u00fcller\x01@"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExportText(c.text), c.utf8) << c.text;
}

TEST(ExportNamesTest, NormalizedListsSplitIntoFamilyAndInitials) {
  struct Case {
    std::string_view normalized;
    std::string expected;  // family|given per name, names joined by " / "
  };
  // A name taken as a whole stands in family and leaves given empty, which shows as a bar with
  // nothing behind it. A body drops the closing period, while "Hawthorne Nathaniel." is divided
  // and keeps it in the given name. Initials without a surname move to family, as "J.K." does.
  const Case cases[] = {
      {"Smith J.K., Brown K.", "Smith|J.K. / Brown|K."},
      {"van der Berg A.B., de la Cruz R.", "van der Berg|A.B. / de la Cruz|R."},
      {"Smith J., Brown", "Smith|J. / Brown|"},
      {"World Health", "World Health|"},
      // A body is one whole name, without the list's closing period.
      {"World Health Organization.", "World Health Organization|"},
      {"Smith J., Bureau of Labor Statistics.", "Smith|J. / Bureau of Labor Statistics|"},
      {"Hawthorne Nathaniel.", "Hawthorne|Nathaniel."},
      {"J.K.,  B.", "J.K.| / B.|"},  // entries with empty surnames
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string got;
    for (const ExportName& name : SplitNames(c.normalized)) {
      // The bar is added even when given is empty, so got is non-empty after the first name and
      // the separator falls between names only.
      if (!got.empty()) got += " / ";
      got += name.family + "|" + name.given;
    }
    EXPECT_EQ(got, c.expected) << c.normalized;
  }
}

// Each line is "full name=short name". The second maps a name to itself, for the case where the
// short form must be dropped. Callers pass the result as a temporary that ends with the statement
// and read the entry later, so an entry must not hold views into the table.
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
  // The slot that holds the container decides first: J makes an article, and D a paper or a
  // chapter depending on its words, matched in either case as "CONFERENCE" shows. A book alone in
  // B supplies the title and leaves the container empty; with a T beside it, the book becomes the
  // container. A record with none of these is generic, and the text of slot '0' then serves as
  // title without its trailing asterisk.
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
      // A title beside the book: a part of that book.
      {MakeRecord({{'T', "Volume 2"}, {'B', "Principles"}}), ExportKind::kChapter, "Volume 2",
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
  // This record fills nearly every slot, so one entry shows what is changed on the way: initials
  // are spaced out ("A.B." becomes "A. B."), though not before a hyphen ("H.-J."), escapes are
  // resolved, and an address that starts with "//" gets its scheme.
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
  // The lines below index both authors, so a wrong count has to end the test here.
  ASSERT_EQ(article.authors.size(), 2u);
  EXPECT_EQ(article.authors[0].family, "van der Berg");
  EXPECT_EQ(article.authors[0].given, "A. B.");
  EXPECT_EQ(article.authors[1].family, "M\u00fcller");
  EXPECT_EQ(article.authors[1].given, "H.-J.");
  EXPECT_EQ(article.container_short, "J. Cells");
  EXPECT_EQ(article.start_page + "-" + article.final_page, "34-56");
  EXPECT_EQ(article.issue, "3");
  EXPECT_EQ(article.url, "http://example.org/a");
  // The key base is the first author's family name in lower case without its blanks, followed by
  // the year: "van der Berg" and 2003 give "vanderberg2003".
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
  // Slot S holds "1", yet start_page stays empty because slot R is filled as well.
  EXPECT_EQ(numbered.start_page, "");
  EXPECT_EQ(numbered.url, "http://www.example.org");
  // The escaped umlaut comes out as a plain "o", so the base holds ASCII letters only, and without
  // a year it ends after the name.
  EXPECT_EQ(numbered.key_base, "ostergaard");
  // With neither author nor year there is nothing to build from, and the base falls back to "ref".
  EXPECT_EQ(MakeExportEntry(MakeRecord({{'0', "x*"}}), Abbreviations()).key_base, "ref");
}

// The cue «In» before a container is no part of its name; a journal loses
// a capital one only with a colon.
TEST(ExportEntryTest, ContainerWithoutItsCue) {
  // The cue must be a whole word with a name behind it. "Innovation Studies" is therefore
  // untouched, and "In" or "In:" alone stays, since removing it would leave no container. Blanks
  // after the cue go with it. For slot J "in Tyche" loses its cue but "In Vivo" does not, because
  // there the capital word may belong to the journal's name.
  const struct {
    char slot;
    std::string_view container;
    std::string_view exported;
  } cases[] = {
      {'D', "In Proceedings of the Workshop", "Proceedings of the Workshop"},
      {'D', "In: Handbook of Cells", "Handbook of Cells"},
      {'D', "in  The Book", "The Book"},
      {'J', "In: Journal of Physics Conference Series", "Journal of Physics Conference Series"},
      {'J', "In Vivo", "In Vivo"},
      {'J', "in Tyche", "Tyche"},
      {'D', "Innovation Studies", "Innovation Studies"},
      {'D', "In", "In"},
      {'D', "In:", "In:"},
  };
  for (const auto& c : cases) {
    const ExportEntry e = MakeExportEntry(
        MakeRecord({{'A', "Oak A."}, {'T', "T"}, {c.slot, std::string(c.container)}}),
        Abbreviations());
    EXPECT_EQ(e.container, c.exported) << c.container;
  }
}

TEST(ExportKeysTest, UniqueAndInOrder) {
  ExportKeys keys;
  std::vector<std::string> got;
  for (const char* base : {"smith2001", "smith2001", "smith2001a", "smith2001", "ref"}) {
    got.push_back(keys.Take(base));
  }
  // The second "smith2001" finds its base taken and gets "a". The base "smith2001a" is thereby
  // taken too and becomes "smith2001aa". The fourth call tries "smith2001" and "smith2001a", both
  // given, and ends at "smith2001b".
  EXPECT_EQ(got, (std::vector<std::string>{"smith2001", "smith2001a", "smith2001aa", "smith2001b",
                                           "ref"}));
  // A fresh object is needed: the one above has already given "ref", so thirty more keys from it
  // would end at "refad".
  ExportKeys many;
  std::string last;
  for (int i = 0; i < 30; ++i) last = many.Take("ref");
  EXPECT_EQ(last, "refac");  // "ref", then "a" .. "z" (26 more), "aa", "ab", "ac"
}

// Bases that read as other bases plus letters ("smith" and "smitha", no
// year) must never give a key twice. Checked against the plain rule (every
// key given kept in a set) on random sequences of such bases.
TEST(ExportKeysTest, SameAsKeepingEveryKeyGiven) {
  // Several bases equal another base plus a suffix. "smitha" can be asked for directly or arise
  // from the second "smith", so suffix counters kept apart for each base would not be enough to
  // keep keys unique.
  const std::vector<std::string> bases = {"smith", "smitha", "smithb", "smithaa", "s",
                                          "sa",    "ref",    "refa",   "x2001",   "x2001a"};
  // The seed is fixed and the numbers of mt19937 are set by the C++ standard. With the plain %
  // below, a failing round comes back the same on every platform.
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    ExportKeys keys;
    std::set<std::string> given;
    std::map<std::string, std::size_t> next;  // suffix number per base
    for (int i = 0; i < 400; ++i) {
      const std::string& base = bases[random() % bases.size()];
      std::string expected = base;
      // The plain base is tried first, then suffixes from where this base last stopped. n is a
      // reference into the map, so progress is kept for the next time the base comes up. Suffixes
      // already passed need no second look, because keys are never removed from given.
      for (std::size_t& n = next[base]; given.count(expected) != 0; ++n) {
        expected = base;
        std::string suffix;
        // Letters count without a zero digit, hence the k - 1. For n = 0, k is 1 and gives "a"; n
        // = 25 gives "z"; n = 26 starts with k = 27, which yields "a" and leaves k = 1 for another
        // "a", so "aa". The last letter is found first, so each one is inserted at the front.
        for (std::size_t k = n + 1; k > 0; k = (k - 1) / 26) {
          suffix.insert(suffix.begin(), static_cast<char>('a' + (k - 1) % 26));
        }
        expected += suffix;
      }
      given.insert(expected);
      // The test stops at the first difference, since given holds the expected keys and later
      // comparisons would only repeat the same disagreement.
      ASSERT_EQ(keys.Take(base), expected) << "round " << round << ", key " << i;
    }
  }
}

// Built by hand and not through MakeExportEntry, so that the special characters reach AppendEntry
// exactly as written. The second author has no given name, and the address holds both an
// underscore and braces.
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
  // The entry begins with a line break and ends at its brace without a comma, so whatever joins
  // entries has to add the separator. The year is a bare number while the volume is a string.
  // Quote, backslash and tab are escaped, and the two pages are joined by an en dash.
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
  // Titles and journals get a second pair of braces, which keeps BibTeX styles from changing their
  // case; the name "World Health" has its own pair so that it is not divided into first and last
  // name. "--" in the title is split by "{}" because TeX would print a dash, whereas the page
  // range wants just that. In the address the braces are percent-encoded and the underscore stays
  // bare.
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
  // RIS takes one tag per line, so the tab in the title becomes a blank, each author gets an AU
  // line and the pages are divided between SP and EP. Other special characters pass unescaped. The
  // blank after the dash of the closing ER line is part of the expected text.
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

// Formatting becomes each format's markup (RIS plain text), nested
// properly, a style left open closed at the field's end; names, numbers and
// addresses are plain in all three.
TEST(ExportFormatsTest, FormattingBecomesEachFormatsMarkup) {
  // In the title, italic ends while bold, opened inside it, is still on. Small caps are left open
  // at the end, as is the superscript in the journal.
  const ExportEntry e = MakeExportEntry(
      MakeRecord({{'A', "\\i Oak\\i0  A."},
                  {'T',
                   "\\i in vitro\\i0  study of \\b H\\sub 2\\nosupersub O\\b0 , \\i a \\b b\\i0 "
                   "c\\b0  \\ul u\\ul0  \\scaps x"},
                  {'J', "J. \\super 3\\'e4"},
                  {'V', "\\b 12"},
                  {'U', "//x.org/\\i a"}}),
      Abbreviations());
  struct Case {
    ExportFormat format;
    std::vector<std::string_view> lines;
  };
  // For "\i a \b b\i0 c\b0" the inner bold has to close before the italic and open again for "c":
  // <i>a <b>b</b></i><b>c</b>. Underlining has no markup in any of the formats, so "u" comes out
  // plain. The quotes in the small caps span are escaped because the tag stands inside a JSON
  // string.
  const Case cases[] = {
      {ExportFormat::kCslJson,
       {"\"author\": [{\"family\": \"Oak\", \"given\": \"A.\"}]",
        "\"title\": \"<i>in vitro</i> study of <b>H<sub>2</sub>O</b>, <i>a <b>b</b></i><b>c</b> u "
        "<span style=\\\"font-variant:small-caps;\\\">x</span>\"",
        "\"container-title\": \"J. <sup>3\u00e4</sup>\"", "\"volume\": \"12\"",
        "\"URL\": \"http://x.org/a\""}},
      {ExportFormat::kBibtex,
       {"author = {Oak, A.}",
        "title = {{\\textit{in vitro} study of \\textbf{H\\textsubscript{2}O}, \\textit{a "
        "\\textbf{b}}\\textbf{c} u \\textsc{x}}}",
        "journal = {{J. \\textsuperscript{3\u00e4}}}", "volume = {12}", "url = {http://x.org/a}"}},
      {ExportFormat::kRis,
       {"AU  - Oak, A.", "TI  - in vitro study of H2O, a bc u x", "JF  - J. 3\u00e4", "VL  - 12",
        "UR  - http://x.org/a"}},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendEntry(c.format, e, "k", out);
    for (std::string_view line : c.lines) {
      EXPECT_NE(out.find(line), std::string::npos) << line << "\n in\n" << out;
    }
    // The lines above cover only parts of the output; this catches a style mark left over anywhere
    // in it.
    EXPECT_EQ(out.find('\x01'), std::string::npos) << out;
  }
}

// A brace that is one of a pair in its field stays \{ \}; a lone one is
// \textbraceleft{} or \textbraceright{}, so every field balances as BibTeX
// counts braces.
TEST(ExportFormatsTest, BibtexBracesBalanceInEveryField) {
  struct Case {
    std::string_view title;
    std::string_view written;
  };
  // Pairs are matched as nested brackets. In "{{a}" the closing brace belongs to the second
  // opening one, which leaves the first alone, and in "}{" neither has a partner because the
  // closing one comes first. A lone brace is written as a command whose own "{}" balances, since
  // BibTeX counts a brace even behind a backslash.
  const Case cases[] = {
      {"{x}", "\\{x\\}"},
      {"a{b}c", "a\\{b\\}c"},
      {"a}b", "a\\textbraceright{}b"},
      {"{a", "\\textbraceleft{}a"},
      {"}{", "\\textbraceright{}\\textbraceleft{}"},
      {"{{a}", "\\textbraceleft{}\\{a\\}"},
      {"a{b}c}", "a\\{b\\}c\\textbraceright{}"},
      {"\\", "\\textbackslash{}"},
  };
  for (const Case& c : cases) {
    ExportEntry e;
    e.kind = ExportKind::kGeneric;
    e.title = c.title;
    // The publisher gets the same text because it is written in single braces and the title in
    // double ones; both forms have to balance.
    e.publisher = c.title;
    std::string bib;
    AppendEntry(ExportFormat::kBibtex, e, "k", bib);
    EXPECT_NE(bib.find("title = {{" + std::string(c.written) + "}}"), std::string::npos) << bib;
    EXPECT_NE(bib.find("publisher = {" + std::string(c.written) + "}"), std::string::npos) << bib;
  }
  // Across the names of one field, braces pair as well.
  ExportEntry e;
  // The brace opened in "Oak{" is closed in "Elm}", so both count as a pair although they stand in
  // different names. The one in "Ash}" finds nothing left to close.
  e.authors = {{"Oak{", "A."}, {"Elm}", "B."}, {"Ash}", "C."}};
  std::string bib;
  AppendEntry(ExportFormat::kBibtex, e, "k", bib);
  EXPECT_NE(bib.find("author = {Oak\\{, A. and Elm\\}, B. and Ash\\textbraceright{}, C.}"),
            std::string::npos)
      << bib;
}

// Every BibTeX entry opens with its key and a comma; a *B record with a
// title is a part of the book in all three formats.
TEST(ExportFormatsTest, EmptyEntriesAndPartsOfBooks) {
  std::string bib;
  AppendEntry(ExportFormat::kBibtex, ExportEntry(), "ref", bib);
  EXPECT_EQ(bib, "@misc{ref,\r\n}\r\n");
  // AppendEntry adds to what the string holds, so without this the next comparison would see both
  // entries.
  bib.clear();
  ExportEntry titled;
  titled.title = "T";
  AppendEntry(ExportFormat::kBibtex, titled, "ref", bib);
  EXPECT_EQ(bib, "@misc{ref,\r\n  title = {{T}}\r\n}\r\n");

  const ExportEntry part =
      MakeExportEntry(MakeRecord({{'T', "Volume 2"}, {'B', "Principles"}}), Abbreviations());
  const ExportEntry book = MakeExportEntry(MakeRecord({{'B', "Principles"}}), Abbreviations());
  struct Case {
    ExportFormat format;
    std::vector<std::string_view> part_lines;
    std::string_view book_line;
  };
  // The BibTeX line for the book runs from its key to the closing brace, which also proves that no
  // booktitle is written for a whole book.
  const Case cases[] = {
      {ExportFormat::kCslJson,
       {"\"type\": \"chapter\"", "\"title\": \"Volume 2\"", "\"container-title\": \"Principles\""},
       "\"type\": \"book\""},
      {ExportFormat::kBibtex,
       {"@incollection{k,", "title = {{Volume 2}}", "booktitle = {{Principles}}"},
       "@book{k,\r\n  title = {{Principles}}\r\n}"},
      {ExportFormat::kRis, {"TY  - CHAP", "TI  - Volume 2", "BT  - Principles"}, "TY  - BOOK"},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendEntry(c.format, part, "k", out);
    for (std::string_view line : c.part_lines) {
      EXPECT_NE(out.find(line), std::string::npos) << line << " in " << out;
    }
    out.clear();
    AppendEntry(c.format, book, "k", out);
    EXPECT_NE(out.find(c.book_line), std::string::npos) << out;
  }
}

TEST(ExportFormatsTest, BibtexKeepsAWordAndInsideOneName) {
  ExportEntry e;
  e.kind = ExportKind::kBook;
  e.title = "T";
  // BibTeX divides an author list at the word "and" in either case, so this family name would
  // count as two people. The braces go around the family name alone, and the comma and given name
  // stay outside for BibTeX to read.
  e.authors = {{"Research AND Development", "A."}};
  std::string bib;
  AppendEntry(ExportFormat::kBibtex, e, "k", bib);
  EXPECT_NE(bib.find("author = {{Research AND Development}, A.}"), std::string::npos) << bib;
}

// «et al.» stands for names not given: no person «et, al.» in any format;
// BibTeX closes the list with «and others».
TEST(ExportFormatsTest, EtAlIsNoName) {
  // The phrase closes the author list but opens the editor list, so it has to be recognised in
  // both positions, dropped from the names and remembered in the flag of its own list.
  const ExportEntry e = MakeExportEntry(MakeRecord({{'A', "Smith J., Oak A., et al."},
                                                    {'E', "et al., Elm B."},
                                                    {'Y', "2007"},
                                                    {'T', "Many authors"},
                                                    {'D', "The Book"}}),
                                        Abbreviations());
  ASSERT_EQ(e.authors.size(), 2u);
  EXPECT_TRUE(e.authors_et_al);
  ASSERT_EQ(e.editors.size(), 1u);
  EXPECT_EQ(e.editors[0].family, "Elm");
  EXPECT_TRUE(e.editors_et_al);
  EXPECT_EQ(e.key_base, "smith2007");
  // The RIS text runs on to the start of the PY line, so an extra name line after the last editor
  // would break the match.
  const struct {
    ExportFormat format;
    std::string_view authors;
  } cases[] = {
      {ExportFormat::kBibtex, "author = {Smith, J. and Oak, A. and others}"},
      {ExportFormat::kCslJson,
       "\"author\": [{\"family\": \"Smith\", \"given\": \"J.\"}, {\"family\": \"Oak\", "
       "\"given\": \"A.\"}]"},
      {ExportFormat::kRis, "AU  - Smith, J.\r\nAU  - Oak, A.\r\nED  - Elm, B.\r\nPY"},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendEntry(c.format, e, "k", out);
    EXPECT_NE(out.find(c.authors), std::string::npos) << out;
    // The whole output is searched for "et", so the field values and the key used here must not
    // contain those two letters themselves.
    EXPECT_EQ(out.find("et"), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace quillmark
