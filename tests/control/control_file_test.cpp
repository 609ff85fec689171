#include "control/control_file.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "control/abbreviation_table.h"
#include "parsing/line_reader.h"
#include "parsing/reference_record.h"

namespace quillmark {
namespace {

ControlLoad Load(const std::string& text) {
  StringByteSource source(text);
  LineReader reader(source);
  return LoadControlFile(reader);
}

std::string Style(const std::string& name) {
  return name + "\r\n111 ! !, !, !, !, !\r\n111 ! !, !, !, !, !\r\nJ*J!\r\nD*D!\r\nB*B!\r\n";
}

// The eighteen-line example: three abbreviation lines (one empty), a remark
// after "***", two styles separated by an empty line, the closing "***".
const std::string kExample =
    "Journal of Applied Physics=J. Appl. Phys.\r\n"
    "Physical Review Letters=Phys. Rev. Lett.\r\n"
    "\r\n"
    "*** any remark\r\n" +
    Style("First") + "\r\n" + Style("Second") + "***\r\nignored\r\n";

TEST(LoadControlFileTest, ReadsBothSections) {
  const ControlLoad load = Load(kExample);
  ASSERT_EQ(load.error, ControlError::kNone);
  const ControlFile& control = load.control;
  ASSERT_EQ(control.abbreviations.size(), 3u);
  EXPECT_EQ(control.abbreviations.line(0), "Journal of Applied Physics=J. Appl. Phys.");
  EXPECT_EQ(control.abbreviations.line(2), "");
  ASSERT_EQ(control.styles.size(), 2u);
  EXPECT_EQ(control.styles[0].name(), "First");
  EXPECT_EQ(control.styles[1].name(), "Second");
  EXPECT_EQ(control.styles[1].lines[StyleEntry::kBookTemplate], "B*B!");
}

TEST(LoadControlFileTest, SectionEdges) {
  // A first line "***" leaves the table empty; short lines are stored.
  ControlLoad load = Load("a\r\nbc\r\n***\r\n" + Style("S") + "***");
  ASSERT_EQ(load.error, ControlError::kNone);
  EXPECT_EQ(load.control.abbreviations.size(), 2u);
  load = Load("***\r\n" + Style("S") + "***");
  EXPECT_EQ(load.control.abbreviations.size(), 0u);

  // The first style is read even when its name begins with "***"; a
  // separator beginning with "***" ends the table whatever follows.
  load = Load("***\r\n" + Style("*** odd name") + "***x\r\n" + Style("Never read"));
  ASSERT_EQ(load.error, ControlError::kNone);
  ASSERT_EQ(load.control.styles.size(), 1u);
  EXPECT_EQ(load.control.styles[0].name(), "*** odd name");

  // No size limits: 2,000 abbreviations and 150 styles.
  std::string big;
  for (int i = 0; i < 2000; ++i)
    big += "Journal " + std::to_string(i) + "=J" + std::to_string(i) + "\n";
  big += "***\n";
  for (int i = 0; i < 150; ++i) big += (i > 0 ? "\n" : "") + Style("S" + std::to_string(i));
  load = Load(big + "***\n");
  ASSERT_EQ(load.error, ControlError::kNone);
  EXPECT_EQ(load.control.abbreviations.size(), 2000u);
  EXPECT_EQ(load.control.styles.size(), 150u);
  EXPECT_EQ(load.control.styles[149].name(), "S149");
}

TEST(LoadControlFileTest, StopsAtTheEndOfTheFile) {
  struct Case {
    const char* name;
    std::string text;
    ControlError error;
  };
  const Case cases[] = {
      {"empty file", "", ControlError::kNoAbbreviationEnd},
      {"no first ***", "A=B\r\nC=D\r\n", ControlError::kNoAbbreviationEnd},
      {"nothing after the first ***", "***\r\n", ControlError::kStyleCutOff},
      {"style of five lines", "***\r\nName\r\n1\r\n2\r\n3\r\n4\r\n", ControlError::kStyleCutOff},
      {"no last ***", "***\r\n" + Style("S"), ControlError::kNoStyleEnd},
      {"second style cut off", "***\r\n" + Style("S") + "\r\nT\r\n", ControlError::kStyleCutOff},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Load(c.text).error, c.error);
  }
}

struct LookUpCase {
  std::string before;
  std::string after;
};

// Field J before and after `look_up` with `table`, for each case.
template <std::size_t N>
void CheckLookUps(const AbbreviationTable& table, const LookUpCase (&cases)[N],
                  void (*look_up)(const AbbreviationTable&, ReferenceRecord&)) {
  for (const LookUpCase& c : cases) {
    SCOPED_TRACE(c.before);
    ReferenceRecord record;
    record[kJournal] = c.before;
    look_up(table, record);
    EXPECT_EQ(record[kJournal], c.after);
  }
}

TEST(LookUpAbbreviationTest, Cases) {
  AbbreviationTable table;
  for (const char* line : {
           "Journal of Applied Physics=J. Appl. Phys.",
           "Physical Review Letters=Phys. Rev. Lett.",
           "",
           "no equals sign",
           "=starts with equals",
           "Acta=first=second",
           "Blank before =never",
           "Cells=C. old",
           "Cells=C. new",
       }) {
    table.Add(line);
  }
  table.Add("Long=" + std::string(1200, 'x'));

  const LookUpCase cases[] = {
      {"Journal of Applied Physics,", "J. Appl. Phys."},
      {" - Journal of Applied Physics ;", "J. Appl. Phys."},
      {"Journal of Applied Physics.", "Journal of Applied Physics."},  // the period stays
      {"journal of applied physics", "journal of applied physics"},    // case differs
      {"Phys. Rev. Lett.", "Phys. Rev. Lett."},                        // not a name part
      {"Acta", "first=second"},                                        // split at the first "="
      {"Blank before", "Blank before"},                                // the blank is the name's
      {"Blank before ", "Blank before "},
      {"Cells", "C. new"},               // the last entry decides
      {"Long", std::string(1200, 'x')},  // kept whole
      {"", ""},
      {" ,-. ", " ,-. "},  // only edge characters: never matched, left untrimmed
  };
  CheckLookUps(table, cases, LookUpAbbreviation);

  ReferenceRecord record;
  record[kJournal] = "Cells";
  LookUpAbbreviation(AbbreviationTable(), record);
  EXPECT_EQ(record[kJournal], "Cells");
}

// For a style, a final period that closes a whole word is the list's stop,
// not an abbreviation's: the name is looked up and printed without it.
TEST(LookUpStyleAbbreviationTest, ListStop) {
  AbbreviationTable table;
  for (const char* line : {
           "Journal of Clinical Oncology=J. Clin. Oncol.",
           "Tetrahedron Letters=Tetrahedron Lett.",
           "New England Journal of Medicine=N. Engl. J. Med.",
       }) {
    table.Add(line);
  }
  const LookUpCase cases[] = {
      {"Cell.", "Cell"},
      {"BMJ.", "BMJ"},
      {"Journal of Clinical Oncology.", "J. Clin. Oncol."},  // found without its stop
      {"Journal of Clinical Oncology", "J. Clin. Oncol."},
      {"Int J Comput Vis.", "Int J Comput Vis"},
      {"Tetrahedron Lett.", "Tetrahedron Lett."},  // a word the table abbreviates
      {"N Engl J Med.", "N Engl J Med."},
      {"Phys. Rev.", "Phys. Rev."},  // more periods than the last
      {"Nature", "Nature"},
      {".", "."},
  };
  CheckLookUps(table, cases, LookUpStyleAbbreviation);
}

}  // namespace
}  // namespace quillmark
