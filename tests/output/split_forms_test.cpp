/*
 * Checks the three forms in which a split record is written, and the reader for one of them.
 * WriteMarkedParagraph, WriteReferenceTable and WriteExcelRow each append to a string, and
 * ReadReferenceTable fills a record from a table block through a LineReader. The caller reads the
 * opening "***" line before it hands over the reader, which is then left at the line after the
 * block.
 */
#include "output/split_forms.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "parsing/line_reader.h"
#include "parsing/reference_record.h"
#include "tests/output/record_builder.h"

namespace quillmark {
namespace {

// Gives every field its own letter as text. Slot 0 stays empty, because a record with text there
// is written as that raw line and its other fields are dropped.
ReferenceRecord EveryField() {
  ReferenceRecord record;
  for (int slot = 1; slot < kSlotCount; ++slot) record[slot] = std::string(1, LetterOf(slot));
  return record;
}

struct WriteCase {
  std::string_view name;
  ReferenceRecord record;
  std::string_view marked;
  std::string_view table;
  std::string_view excel;
};

// The names follow "***" directly, without a marker of their own. A row for Excel needs a journal:
// without one nothing is written, unless slot 0 holds a raw line. A page range in R takes the
// start page's column and leaves the last one empty, so S "5", F "9" and R "5-9" give "5-9" and a
// blank; without R, 5 and 9 get a column each.
const WriteCase kWriteCases[] = {
    {"journal reference",
     MakeRecord({{'A', "Smith J."}, {'Y', "2001"}, {'T', "Title"}, {'J', "Journal"}}),
     "***Smith J. *Y 2001 *T Title *J Journal\r\n",
     "***\r\nA*Smith J.*\r\nY*2001*\r\nT*Title*\r\nJ*Journal*\r\n\r\n",
     "Smith J.\t2001\tTitle\tJournal\t\t\t\r\n"},
    {"no names", MakeRecord({{'Y', "2001"}, {'J', "Journal"}}), "*** *Y 2001 *J Journal\r\n",
     "***\r\nY*2001*\r\nJ*Journal*\r\n\r\n", "\t2001\t\tJournal\t\t\t\r\n"},
    {"empty record", ReferenceRecord(), "***\r\n", "***\r\n\r\n", ""},
    {"page range",
     MakeRecord({{'A', "a"}, {'J', "j"}, {'V', "3"}, {'S', "5"}, {'F', "9"}, {'R', "5-9"}}),
     "***a *J j *V 3 *S 5 *F 9 *R 5-9\r\n",
     "***\r\nA*a*\r\nJ*j*\r\nV*3*\r\nS*5*\r\nF*9*\r\nR*5-9*\r\n\r\n", "a\t\t\tj\t3\t5-9\t\r\n"},
    {"pages", MakeRecord({{'J', "j"}, {'S', "5"}, {'F', "9"}}), "*** *J j *S 5 *F 9\r\n",
     "***\r\nJ*j*\r\nS*5*\r\nF*9*\r\n\r\n", "\t\t\tj\t\t5\t9\r\n"},
    {"no journal", MakeRecord({{'A', "a"}, {'D', "d"}}), "***a *D d\r\n",
     "***\r\nA*a*\r\nD*d*\r\n\r\n", ""},
    {"unparsed", MakeRecord({{'0', "raw line*"}, {'J', "j"}, {'A', "a"}}), "raw line*\r\n",
     "raw line*\r\n", "raw line*\r\n"},
    {"every field", EveryField(),
     "***A *Y Y *T T *J J *D D *B B *E E *P P *C C *V V *N N *S S *F F *R R *L L *K K *X X *Z Z "
     "*O O *U U\r\n",
     "***\r\nA*A*\r\nY*Y*\r\nT*T*\r\nJ*J*\r\nD*D*\r\nB*B*\r\nE*E*\r\nP*P*\r\nC*C*\r\nV*V*\r\nN*N*"
     "\r\n"
     "S*S*\r\nF*F*\r\nR*R*\r\nL*L*\r\nK*K*\r\nX*X*\r\nZ*Z*\r\nO*O*\r\nU*U*\r\n\r\n",
     "A\tY\tT\tJ\tV\tR\t\r\n"},
};

TEST(SplitFormsTest, Writers) {
  for (const WriteCase& c : kWriteCases) {
    SCOPED_TRACE(c.name);
    // The text already in the buffers shows that the writers append and do not overwrite.
    std::string marked = "before\r\n";
    std::string table = "before\r\n";
    std::string excel = "before\r\n";
    WriteMarkedParagraph(c.record, marked);
    WriteReferenceTable(c.record, table);
    WriteExcelRow(c.record, excel);
    EXPECT_EQ(marked, "before\r\n" + std::string(c.marked));
    EXPECT_EQ(table, "before\r\n" + std::string(c.table));
    EXPECT_EQ(excel, "before\r\n" + std::string(c.excel));
  }
}

TEST(SplitFormsTest, ExcelHeaderNamesSevenColumns) {
  EXPECT_EQ(kExcelHeaderRow, "*A*\t*Y*\t*T*\t*J*\t*V*\t*S*\t*F*");
}

// The reader takes the first byte of a line as the field letter, skips the second whatever it is,
// and drops the last. That is why "T*Title" without its closing asterisk yields "Titl". A line
// shorter than three bytes ends the block and is used up.
struct ReadCase {
  std::string_view name;
  std::string_view input;      // the bytes after the opening "***" line
  std::string_view expected;   // DebugString of the record read
  std::string_view next_line;  // the line read after the block
};

// clang-format off
constexpr ReadCase kReadCases[] = {
    {"block and empty line", "A*Smith J.*\r\nY*2001*\r\n\r\nnext\r\n", "A=Smith J.|Y=2001", "next"},
    {"values as they stand", "T* Title  *\nV*vol. 3*\n\n", "T= Title  |V=vol. 3", ""},
    {"block at end of input", "A*x*\nT*t*", "A=x|T=t", ""},
    {"empty input", "", "", ""},
    {"two-byte line ends the block", "A*a*\nxy\nnext", "A=a", "next"},
    {"three-byte line sets an empty text", "A*a*\nA**\n\n", "", ""},
    {"later line wins", "T*one*\nT*two*\n\n", "T=two", ""},
    {"closing asterisk missing", "T*Title\n\n", "T=Titl", ""},
    {"any second byte", "T:Title;\n\n", "T=Title", ""},
    {"lower-case letter", "a*x*\n\n", "0=x", ""},
    {"non-letters, last wins", "1*y*\n *z*\nW*w*\n\n", "0=w", ""},
    {"reference line joins the block", "A*a*\nOak J. *JJournal\n", "A=a|O=k J. *JJourna", ""},
};
// clang-format on

TEST(SplitFormsTest, ReadReferenceTable) {
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(c.name);
    StringByteSource source{std::string(c.input)};
    LineReader reader(source);
    // The old texts must be gone after the read, even when the input is empty.
    ReferenceRecord record = MakeRecord({{'0', "stale"}, {'U', "stale"}});
    ReadReferenceTable(reader, record);
    EXPECT_EQ(DebugString(record), c.expected);
    std::string next;
    reader.ReadLine(next);
    EXPECT_EQ(next, c.next_line);
  }
}

// What WriteReferenceTable writes, the reader gives back unchanged, one
// block after the other, the opening "***" being skipped as the run does.
TEST(SplitFormsTest, ReferenceTableRoundTrip) {
  // The texts try what could upset the format: asterisks and blanks at the edges, backslashes and
  // braces, bytes above 127 and a very long line. The field "*" is written as "U***" and survives
  // because the reader cuts by position and does not search for asterisks.
  const std::vector<ReferenceRecord> records = {
      MakeRecord({{'A', "Smith J."}, {'Y', "2001"}, {'T', "Title"}, {'J', "Journal"}}),
      EveryField(),
      ReferenceRecord(),
      MakeRecord({{'T', " *T* x! "}, {'B', "#-\\b {x}"}, {'U', "*"}, {'E', "\xe4\xfc"}}),
      MakeRecord({{'D', std::string(5000, 'd')}}),
  };
  // All blocks go into one string, so a read that takes a line too many or too few shows up at the
  // next opening line.
  std::string file;
  for (const ReferenceRecord& record : records) WriteReferenceTable(record, file);

  StringByteSource source(file);
  LineReader reader(source);
  for (const ReferenceRecord& expected : records) {
    SCOPED_TRACE(DebugString(expected).substr(0, 60));
    std::string opening;
    reader.ReadLine(opening);
    // Stops the test here, since after a wrong opening line the later blocks would be read out of
    // step.
    ASSERT_EQ(opening, "***");
    ReferenceRecord read;
    ReadReferenceTable(reader, read);
    EXPECT_EQ(read, expected);
  }
  EXPECT_TRUE(reader.AtEnd());
}

}  // namespace
}  // namespace quillmark
