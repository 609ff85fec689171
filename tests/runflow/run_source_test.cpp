// What a run reads of the source: the reference lines, marked paragraphs and
// table blocks, the encodings, and the characters Windows-1252 lacks.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "output/rtf.h"
#include "output/split_forms.h"
#include "parsing/line_parser.h"
#include "parsing/reference_record.h"
#include "tests/runflow/run_fixture.h"

namespace quillmark {
namespace {

// The three sources are a file with no bytes, one whose lines hold at most two characters, and one
// short line without a line end. Each leaves nothing to convert, so the outputs hold the fixed
// header and closing text, or no bytes at all.
TEST_F(RunTest, EmptySourceGivesOnlyTheFrame) {
  struct Case {
    std::string answers;
    std::string file;
    std::string content;
  };
  const Case cases[] = {
      {"1\n\n", "refs.rtf", std::string(kRtfHeader) + "\r\n\\par}\r\n"},
      {"0\n3\n\n", "refs.xls", std::string(kExcelHeaderRow) + "\r\n"},
      {"0\n1\n\n", "refs_m.txt", ""},
      {"0\n2\n\n", "refs_t.txt", ""},
  };
  for (const std::string source : {"", "a\r\n\r\nbc\r\n", "ab"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.file + " from «" + source + "»");
      platform_.files["/work/refs.txt"] = source;
      // An output left by an earlier source would bring up the overwrite question, which takes a
      // line of the answers.
      platform_.files.erase("/work/" + c.file);
      EXPECT_EQ(RunWith({"refs.txt"}, c.answers).status, 0);
      EXPECT_EQ(platform_.files["/work/" + c.file], c.content);
    }
  }
}

// The marked-paragraph line of what the parser makes of `line`: the loop
// hands that line, and nothing else, to the parser.
std::string MarkedFor(std::string_view line) {
  ReferenceRecord record;
  ParseReference(line, record);
  std::string out;
  // The expected values below join these results with no separator, so any line end has to come
  // from the writer itself.
  WriteMarkedParagraph(record, out);
  return out;
}

// The expected text comes from the same parser and writer as the run's, so this test checks which
// lines are taken and how they are cut, not how a reference is parsed.
TEST_F(RunTest, ConversionLoopPicksTheReferenceLines) {
  struct Case {
    const char* name;
    std::string source;
    std::string written;  // refs_m.txt
  };
  // Makes a line of over 1300 bytes, so a cut at any shorter length would show.
  const std::string long_tail(1300, 'x');
  // Three asterisks followed by text mark a paragraph and are taken off: ****x is parsed as *x.
  // Three asterisks alone open a table block that runs to the blank line, and its rows A*Oak* and
  // J*Jour* come out as one line, ***Oak *J Jour.
  const Case cases[] = {
      {"last line without a line end", "Oak A. 2001 *JJour", MarkedFor("Oak A. 2001 *JJour")},
      {"short lines and lines of blanks and control bytes skipped",
       "a\r\n\r\nbc\r\n   \r\n\t \x01\x1f \r\nOak *JJ\r\n \t\r\nab", MarkedFor("Oak *JJ")},
      {"a line with one byte above the blank is a reference", "  .\r\n", MarkedFor("  .")},
      {"four asterisks and x: a marked paragraph", "****x\r\n", MarkedFor("*x")},
      {"marked paragraph read back whole", "***Oak A. *J" + long_tail + "\r\n",
       MarkedFor("Oak A. *J" + long_tail)},
      {"table block, then a reference line", "***\r\nA*Oak*\r\nJ*Jour*\r\n\r\nElm B. *JJ\r\n",
       "***Oak *J Jour\r\n" + MarkedFor("Elm B. *JJ")},
      {"*** as the last line opens an empty block", "Oak *JJ\r\n***",
       MarkedFor("Oak *JJ") + "***\r\n"},
      {"Ctrl-Z ends the source",
       "Oak *JJ\r\n\x1a"
       "Elm *JJ\r\n",
       MarkedFor("Oak *JJ")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform_.files["/work/refs.txt"] = c.source;
    platform_.files.erase("/work/refs_m.txt");
    ASSERT_EQ(RunWith({"refs.txt"}, "0\n1\n\n").status, 0);
    EXPECT_EQ(platform_.files["/work/refs_m.txt"], c.written);
  }
}

TEST_F(RunTest, Utf8InputGivesTheSameDocument) {
  // «Müller K. (2011) Über Zellen. *JJournal of Cells 3:1-2» in both encodings.
  const std::string windows1252 =
      "M\xfc"
      "ller K. (2011) \xdc"
      "ber Zellen. *JJournal of Cells 3:1-2\r\n";
  // The literal breaks after each escape because a hex escape takes every hex digit that follows;
  // without the break, the b and e of ber would join \x9c.
  const std::string utf8 =
      "M\xc3\xbc"
      "ller K. (2011) \xc3\x9c"
      "ber Zellen. *JJournal of Cells 3:1-2\r\n";
  platform_.files["/work/refs.txt"] = windows1252;
  ASSERT_EQ(RunWith({"refs.txt"}, "1\n\n").status, 0);
  const std::string expected = platform_.files["/work/refs.rtf"];
  // Guards against runs that agree but are both wrong: ü must stay the single byte FC and the
  // journal must be abbreviated.
  EXPECT_NE(expected.find("M\xfc"
                          "ller K J. Cells.\\par"),
            std::string::npos)
      << expected;

  for (const std::string& source : {utf8, "\xef\xbb\xbf" + utf8}) {
    platform_.files["/work/refs.txt"] = source;
    // The first run left refs.rtf behind, so the second line answers the overwrite question and
    // the third the closing ENTER.
    const RunResult result = RunWith({"refs.txt"}, "1\n\n\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(platform_.files["/work/refs.rtf"], expected);
    EXPECT_EQ(result.console.find("Windows-1252"), std::string::npos);
  }
}

TEST_F(RunTest, CharactersWithoutWindows1252FormAreCounted) {
  // U+2192 (an arrow) twice in the source, U+4E2D once in the control file.
  platform_.files["/work/refs.txt"] =
      "Oak A. (2001) Title. *JA \xe2\x86\x92 B \xe2\x86\x92 C 1:2-3\r\n";
  std::string control(kControl);
  // Inserted ahead of the first ***, the line counts as one more abbreviation, so its character
  // adds to the two arrows: 2 + 1 = 3.
  control.insert(0, "\xe4\xb8\xad=x\r\n");
  platform_.files["/work/Quillmark.txt"] = control;
  const RunResult result = RunWith({"refs.txt"}, "1\n\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.console.ends_with(
      " 3 characters of the input had no Windows-1252 form and became ?\n" +
      Report("/work/refs.rtf")));
  // Each arrow is three bytes in UTF-8 but becomes a single question mark.
  EXPECT_NE(platform_.files["/work/refs.rtf"].find("A ? B ? C"), std::string::npos);
}

}  // namespace
}  // namespace quillmark
