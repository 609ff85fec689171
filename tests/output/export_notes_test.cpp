/*
 * Checks where the texts that fit no main field of a record end up in an export entry, and how
 * they are then written out. The first test calls FillOtherTexts alone and looks at four fields of
 * the entry; the second goes the whole way, from MakeExportEntry to AppendEntry, in three formats.
 * MakeRecord supplies the records from pairs of a field's letter and its text.
 */
#include "output/export_notes.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "control/abbreviation_table.h"
#include "output/export_entry.h"
#include "output/export_formats.h"
#include "tests/output/record_builder.h"

namespace quillmark {
namespace {

// Each other text finds its home: an edition statement its number, a
// thesis' kind the genre, a cue nothing, anything else the note, with Z and
// L after it; the citation number is the label.
TEST(ExportNotesTest, OtherTextsFindTheirHomes) {
  // The last four members are expected values, and an empty one requires an empty field: a cue
  // such as «Retrieved from» must leave nothing in them.
  struct Case {
    ReferenceRecord record;
    std::string_view line;  // for the texts after a further "*X"
    std::string_view edition;
    std::string_view genre;
    std::string_view note;
    std::string_view label;
  };
  // One text can be split between two homes: «(2nd ed.). Reprint» gives edition 2 and the note
  // Reprint, and «[PhD thesis, Oslo]. Oslo» gives the words in brackets as genre and the rest as
  // note. In the case with a line, «In:» and «(Ed.)» are dropped, the later «2nd ed» gives the
  // edition and «Reprint 1990» the note. The literal with \xe9 is cut before its d, which the hex
  // escape would otherwise take in.
  const Case cases[] = {
      {MakeRecord({{'X', "2nd ed"}}), "", "2", "", "", ""},
      {MakeRecord({{'X', "(3rd edn.)"}}), "", "3", "", "", ""},
      {MakeRecord({{'X', "Second edition"}}), "", "2", "", "", ""},
      {MakeRecord({{'X', "2. Aufl"}}), "", "2", "", "", ""},
      {MakeRecord({{'X',
                    "2e \xe9"
                    "d"}}),
       "", "2", "", "", ""},
      {MakeRecord({{'X', "Rev. ed"}}), "", "", "", "Rev. ed", ""},  // no number: a note
      {MakeRecord({{'X', "(Master's thesis)"}}), "", "", "Master's thesis", "", ""},
      {MakeRecord({{'X', "Doctoral dissertation, University of Oslo"}}), "", "",
       "Doctoral dissertation, University of Oslo", "", ""},
      {MakeRecord({{'X', "Theses on Feuerbach"}}), "", "", "", "Theses on Feuerbach", ""},
      {MakeRecord({{'X', "(2nd ed.). Reprint"}}), "", "2", "", "Reprint", ""},
      {MakeRecord({{'X', "[PhD thesis, Oslo]. Oslo"}}), "", "", "PhD thesis, Oslo", "Oslo", ""},
      {MakeRecord({{'X', "In:"}}), "", "", "", "", ""},
      {MakeRecord({{'X', "(Eds.)"}}), "", "", "", "", ""},
      {MakeRecord({{'X', "Retrieved from"}}), "", "", "", "", ""},
      {MakeRecord({{'X', "[Internet]"}, {'Z', "Web"}}), "", "", "", "Web", ""},  // a medium
      // An access date is a field of its own; more after it keeps the text a note.
      {MakeRecord({{'X', "Retrieved May 3, 2020, from"}}), "", "", "", "", ""},
      {MakeRecord({{'X', "Retrieved May 3, 2020, from the archive"}}), "", "", "",
       "Retrieved May 3, 2020, from the archive", ""},
      {MakeRecord({{'X', "M#uller's notes"}, {'Z', "shelf 4"}, {'L', "12"}}), "", "", "",
       "M\u00fcller's notes; shelf 4; 12", ""},
      // The parser takes the first *X; the words after the others count too.
      {MakeRecord({{'X', "In:"}, {'E', "Ash C."}}),
       "*AOak A. *XIn: *EAsh C. *x(Ed.), *DBook *X2nd ed. *XReprint 1990", "2", "", "Reprint 1990",
       ""},
      {MakeRecord({{'K', "[12]"}}), "", "", "", "", "12"},
      {MakeRecord({{'K', "(3)"}}), "", "", "", "", "3"},
      {MakeRecord({{'K', "A-7"}}), "", "", "", "", "A-7"},
  };
  for (const Case& c : cases) {
    ExportEntry entry;
    FillOtherTexts(c.record, c.line, nullptr, entry);
    const std::string label = DebugString(c.record) + " / " + std::string(c.line);
    EXPECT_EQ(entry.edition, c.edition) << label;
    EXPECT_EQ(entry.genre, c.genre) << label;
    EXPECT_EQ(entry.note, c.note) << label;
    EXPECT_EQ(entry.label, c.label) << label;
  }
}

TEST(ExportNotesTest, EachFormatWritesThem) {
  AbbreviationTable abbreviations;
  // The field decides as well as the words: «PhD thesis» in Z goes to the note, while in X, as in
  // the second entry below, it is the genre. Citation number and edition both give 2, so the
  // checks look for field names along with the values.
  const ExportEntry entry = MakeExportEntry(MakeRecord({{'A', "Oak A."},
                                                        {'T', "Title"},
                                                        {'B', "Book"},
                                                        {'K', "[2]"},
                                                        {'X', "2nd ed"},
                                                        {'Z', "PhD thesis"},
                                                        {'L', "50% off"}}),
                                            abbreviations);
  std::string json;
  AppendEntry(ExportFormat::kCslJson, entry, "oak", json);
  // One unbroken run of text also fixes the order: edition, label, note. No comma follows the
  // note, so it has to be the item's last member.
  EXPECT_NE(json.find("\r\n    \"edition\": \"2\",\r\n    \"citation-label\": \"2\",\r\n"
                      "    \"note\": \"PhD thesis; 50% off\"\r\n"),
            std::string::npos)
      << json;
  std::string bib;
  AppendEntry(ExportFormat::kBibtex, entry, "oak", bib);
  // LaTeX takes a bare percent sign as the start of a comment, so BibTeX needs the backslash; JSON
  // and RIS keep the sign plain.
  EXPECT_NE(bib.find("  edition = {2},\r\n  label = {2},\r\n  note = {PhD thesis; 50\\% off}\r\n"),
            std::string::npos)
      << bib;
  std::string ris;
  AppendEntry(ExportFormat::kRis, entry, "oak", ris);
  EXPECT_NE(ris.find("ET  - 2\r\nN1  - PhD thesis; 50% off\r\nER  - "), std::string::npos) << ris;
  // RIS gets no label line, though the entry has a label and the other two formats write it.
  EXPECT_EQ(ris.find("LB  -"), std::string::npos) << ris;

  // A second entry is needed for the genre, since the first one's thesis words are in its note.
  // BibTeX writes the genre as type, RIS as M3.
  const ExportEntry thesis =
      MakeExportEntry(MakeRecord({{'B', "Growth"}, {'X', "PhD thesis"}}), abbreviations);
  std::string thesis_bib;
  AppendEntry(ExportFormat::kBibtex, thesis, "t", thesis_bib);
  EXPECT_NE(thesis_bib.find("  type = {PhD thesis}"), std::string::npos) << thesis_bib;
  std::string thesis_ris;
  AppendEntry(ExportFormat::kRis, thesis, "t", thesis_ris);
  EXPECT_NE(thesis_ris.find("M3  - PhD thesis\r\n"), std::string::npos) << thesis_ris;
}

}  // namespace
}  // namespace quillmark
