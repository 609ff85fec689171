/*
 * Checks how a reference record becomes an export entry of a certain kind, such as a thesis, a
 * report or a web page, and how that kind shapes the CSL JSON, BibTeX and RIS output. Two tests
 * share one path: MakeRecord builds a record, FillExportEntry sorts its fields into an entry with
 * the help of the marked line, and in the second of them AppendEntry writes that entry in each
 * format. Two further tables call the reader of access dates and the maker of key letters
 * directly. Each case starts from a new entry or string, so the cases do not depend on one
 * another.
 */
#include "output/export_kinds.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "control/abbreviation_table.h"
#include "output/export_entry.h"
#include "output/export_formats.h"
#include "output/export_keys.h"
#include "tests/output/record_builder.h"

namespace quillmark {
namespace {

// The kinds a record tells plainly, and the near misses that keep the kind
// their container gives.
TEST(ExportKindsTest, KindsTheRecordTellsPlainly) {
  // Everything from kind on is expected output. An empty string there is a check as well: the
  // entry's field must be empty, so a text that lands in the wrong field fails twice.
  struct Case {
    ReferenceRecord record;
    std::string_view line;  // for the full date after "*Y"
    ExportKind kind;
    // Expected without a kind in brackets at its end: «Games [PhD thesis, Oslo]» leaves «Games»
    // here and the words in the brackets as genre.
    std::string_view title;
    std::string_view genre;
    // A report's number without the words before it: «Tech. Rep. No. 41» gives 41, and «Technical
    // Report TR-96-266, revised» gives TR-96-266 and leaves «revised» for the note.
    std::string_view number;
    std::string_view date;  // month-day
    std::string_view note;
  };
  // Several cases differ from a neighbour in one point, to catch a rule that reaches too far. The
  // same Times record is a newspaper piece when its line has «2019, May 3» and an article when the
  // line has only the year. «PhD thesis» beside a journal still fills the genre while the kind
  // stays article, whereas «Technical Report 5» there goes whole into the note. Daily News with
  // volume 73 is an article although its line names February 2, and its date is expected empty.
  const Case cases[] = {
      {MakeRecord({{'B', "Games"}, {'X', "[Doctoral dissertation"}, {'P', "Princeton U."}}), "",
       ExportKind::kThesis, "Games", "Doctoral dissertation", "", "", ""},
      {MakeRecord({{'B', "Games"}, {'X', "M.S. thesis"}}), "", ExportKind::kThesis, "Games",
       "M.S. thesis", "", "", ""},
      {MakeRecord({{'B', "Games [PhD thesis, Oslo]"}}), "", ExportKind::kThesis, "Games",
       "PhD thesis, Oslo", "", "", ""},
      // A journal of abstracts is no thesis, nor a thesis beside a journal.
      {MakeRecord({{'B', "Predictors"}, {'X', "Dissertation Abstracts International, 60(8)"}}), "",
       ExportKind::kBook, "Predictors", "", "", "", "Dissertation Abstracts International, 60(8)"},
      {MakeRecord({{'T', "Games"}, {'J', "Cells"}, {'X', "PhD thesis"}}), "", ExportKind::kArticle,
       "Games", "PhD thesis", "", "", ""},
      {MakeRecord({{'B', "Analysis"}, {'X', "Technical Report TR-96-266, revised"}}), "",
       ExportKind::kReport, "Analysis", "Technical Report", "TR-96-266", "", "revised"},
      // An ISBN has its own home, but not in an article.
      {MakeRecord({{'B', "Codes"}, {'X', "ISBN 0-471-35349-3"}}), "", ExportKind::kBook, "Codes",
       "", "", "", ""},
      {MakeRecord({{'T', "Codes"}, {'J', "Cells"}, {'X', "ISBN 0-471-35349-3"}}), "",
       ExportKind::kArticle, "Codes", "", "", "", "ISBN 0-471-35349-3"},
      {MakeRecord({{'B', "Analysis"}, {'X', "Tech. Rep. No. 41"}}), "", ExportKind::kReport,
       "Analysis", "Tech. Rep.", "41", "", ""},
      {MakeRecord({{'B', "Privacy"}, {'X', "ALRC Report 123. Retrieved from"}, {'U', "//alrc.au"}}),
       "", ExportKind::kReport, "Privacy", "ALRC Report", "123", "", ""},
      {MakeRecord({{'B', "Analysis"}, {'X', "working paper"}}), "", ExportKind::kReport, "Analysis",
       "working paper", "", "", ""},
      // A plain «Report» needs its number; a report's words beside a journal are a note.
      {MakeRecord({{'B', "Analysis"}, {'X', "Report of the board"}}), "", ExportKind::kBook,
       "Analysis", "", "", "", "Report of the board"},
      {MakeRecord({{'B', "Analysis"}, {'X', "Report 12"}}), "", ExportKind::kReport, "Analysis",
       "Report", "12", "", ""},
      {MakeRecord({{'T', "T"}, {'J', "Cells"}, {'X', "Technical Report 5"}}), "",
       ExportKind::kArticle, "T", "", "", "", "Technical Report 5"},
      {MakeRecord({{'B', "Survey [Data set]"}, {'U', "//data.example.org/"}}), "",
       ExportKind::kDataset, "Survey", "Data set", "", "", ""},
      {MakeRecord({{'B', "R"}, {'X', "[Computer software]"}, {'P', "R Foundation"}}), "",
       ExportKind::kSoftware, "R", "Computer software", "", "", ""},
      {MakeRecord({{'Y', "2023"}, {'B', "Obesity"}, {'U', "https://who.int/obesity"}}),
       "*Y2023, March 31). *T*BObesity", ExportKind::kWebpage, "Obesity", "", "", "3-31", ""},
      {MakeRecord({{'B', "Obesity"}, {'U', "https://who.int/obesity"}}), "", ExportKind::kWebpage,
       "Obesity", "", "", "", ""},
      // A web address beside a publisher, a DOI link or a PDF: no web page.
      {MakeRecord({{'B', "Deep Learning"}, {'P', "MIT Press"}, {'U', "//book.org"}}), "",
       ExportKind::kBook, "Deep Learning", "", "", "", ""},
      {MakeRecord({{'B', "Population"}, {'U', "https://doi.org/10.2908/X"}}), "", ExportKind::kBook,
       "Population", "", "", "", ""},
      {MakeRecord({{'B', "Bitcoin"}, {'U', "https://bitcoin.org/bitcoin.pdf"}}), "",
       ExportKind::kBook, "Bitcoin", "", "", "", ""},
      {MakeRecord({{'Y', "2019"}, {'T', "Mystery"}, {'J', "The New York Times"}}),
       "*AKolata G. (*Y2019, May 3). *TMystery. *JThe New York Times.", ExportKind::kNewspaper,
       "Mystery", "", "", "5-3", ""},
      {MakeRecord({{'Y', "1970"},
                   {'T', "Profits"},
                   {'J', "New York Times Magazine"},
                   {'X', "September 13"}}),
       "", ExportKind::kMagazine, "Profits", "", "", "9-13", ""},
      // No full date, or a volume of digits: a journal's article.
      {MakeRecord({{'Y', "2019"}, {'T', "Mystery"}, {'J', "The New York Times"}}),
       "*Y2019. *TMystery.", ExportKind::kArticle, "Mystery", "", "", "", ""},
      {MakeRecord({{'Y', "1990"}, {'T', "Report"}, {'J', "Daily News"}, {'V', "73"}}),
       "*Y1990, February 2). *TReport", ExportKind::kArticle, "Report", "", "", "", ""},
  };
  const AbbreviationTable abbreviations;
  for (const Case& c : cases) {
    // A new entry for each case, since FillExportEntry writes into the one it is given and the
    // checks below also ask for empty fields.
    ExportEntry entry;
    // The record's year field has no month or day, so these come from the line: «*Y2023, March
    // 31)» gives 3 and 31. With an empty line they can still come from the other text, as
    // «September 13» does for the magazine.
    FillExportEntry(c.record, abbreviations, entry, c.line);
    // Names the record and the line together, because two cases can hold the same record and
    // differ only in the line.
    const std::string label = DebugString(c.record) + " / " + std::string(c.line);
    EXPECT_EQ(entry.kind, c.kind) << label;
    EXPECT_EQ(entry.title, c.title) << label;
    EXPECT_EQ(entry.genre, c.genre) << label;
    EXPECT_EQ(entry.number, c.number) << label;
    // Month and day are compared without leading zeros, May 3 as 5-3. An empty month makes the
    // whole date empty, so cases without a date need not expect a lone hyphen.
    EXPECT_EQ(entry.month.empty() ? "" : entry.month + "-" + entry.day, c.date) << label;
    EXPECT_EQ(entry.note, c.note) << label;
  }
}

// Each format gives a kind its own type and the fields it reads for it.
TEST(ExportKindsTest, EachFormatWritesTheKind) {
  struct Case {
    // Texts in a record are single-byte Windows-1252: \x92 in «Master\x92s thesis» is the curly
    // apostrophe, and it must lead to the same BibTeX type as the straight one.
    ReferenceRecord record;
    std::string_view line;
    // The parts in this string and the two after it are split at «|» and matched as they stand,
    // line breaks included, so a part that spans two lines also fixes the order of those lines.
    std::string_view csl;     // parts of the CSL JSON item
    std::string_view bibtex;  // ... of the BibTeX entry
    std::string_view ris;     // ... of the RIS record
  };
  // The formats put the same value in different places. The report's number TR-9 goes to number in
  // CSL JSON and BibTeX but to VL in RIS, and its publisher to institution in BibTeX but to PB in
  // RIS. The bachelor's thesis shares @mastersthesis with the master's, while its own wording is
  // kept in genre and M3. The access date 2 May 2020 is written as a list of numbers, with hyphens
  // or with slashes.
  const Case cases[] = {
      {MakeRecord({{'B', "Games"}, {'X', "PhD thesis"}, {'P', "Princeton U."}}), "",
       "\"type\": \"thesis\"", "@phdthesis{k,|school = {Princeton U.}|type = {PhD thesis}",
       "TY  - THES|PB  - Princeton U.|M3  - PhD thesis"},
      {MakeRecord({{'B', "Games"}, {'X', "Master's thesis"}}), "", "\"genre\": \"Master's thesis\"",
       "@mastersthesis{k,", "TY  - THES"},
      {MakeRecord({{'B', "Games"}, {'X', "Master\x92s thesis"}}), "", "\"type\": \"thesis\"",
       "@mastersthesis{k,", "TY  - THES"},
      {MakeRecord({{'B', "Music"}, {'X', "Bachelor diss."}}), "", "\"genre\": \"Bachelor diss.\"",
       "@mastersthesis{k,", "M3  - Bachelor diss."},
      {MakeRecord({{'B', "Analysis"}, {'X', "Technical Report TR-9"}, {'P', "Rice U."}}), "",
       "\"type\": \"report\"|\"number\": \"TR-9\"|\"genre\": \"Technical Report\"",
       "@techreport{k,|number = {TR-9}|institution = {Rice U.}|type = {Technical Report}",
       "TY  - RPRT|VL  - TR-9|PB  - Rice U.|M3  - Technical Report"},
      {MakeRecord({{'Y', "2023"}, {'B', "Obesity"}, {'U', "https://who.int/o"}}),
       "*Y2023, March 31). *T*BObesity", "\"type\": \"webpage\"|[[2023, 3, 31]]",
       "@online{k,|year = {2023},\r\n  month = {3},\r\n  day = {31}|url = {https://who.int/o}",
       "TY  - ELEC|PY  - 2023\r\nDA  - 2023/03/31/\r\n|UR  - https://who.int/o"},
      {MakeRecord({{'B', "Survey [Data set]"}}), "", "\"type\": \"dataset\"",
       "@misc{k,|title = {{Survey}}|type = {Data set}", "TY  - DATA|TI  - Survey\r\n"},
      {MakeRecord(
           {{'B', "Depression"}, {'U', "//nimh.nih.gov/d"}, {'X', "(Accessed: 2 May 2020)"}}),
       "", "\"accessed\": {\"date-parts\": [[2020, 5, 2]]}", "urldate = {2020-05-02}",
       "Y2  - 2020/05/02/"},
      {MakeRecord({{'B', "Codes"}, {'X', "ISBN-13: 978-0-471-35349-3"}}), "",
       "\"ISBN\": \"978-0-471-35349-3\"", "isbn = {978-0-471-35349-3}", "SN  - 978-0-471-35349-3"},
      {MakeRecord({{'B', "R"}, {'X', "[Computer software]"}}), "", "\"type\": \"software\"",
       "@misc{k,|type = {Computer software}", "TY  - COMP"},
      {MakeRecord({{'Y', "2019"}, {'T', "Mystery"}, {'J', "The Guardian"}}),
       "*Y2019, 3 May). *TMystery", "\"type\": \"article-newspaper\"|[[2019, 5, 3]]",
       "@article{k,\r\n  entrysubtype = {newspaper}|journal = {{The Guardian}}",
       "TY  - NEWS|DA  - 2019/05/03/|JF  - The Guardian"},
      {MakeRecord({{'Y', "1970"}, {'T', "Profits"}, {'J', "Times Magazine"}, {'X', "Sep 13"}}), "",
       "\"type\": \"article-magazine\"", "entrysubtype = {magazine}", "TY  - MGZN|JF  - Times"},
  };
  const AbbreviationTable abbreviations;
  for (const Case& c : cases) {
    ExportEntry entry;
    FillExportEntry(c.record, abbreviations, entry, c.line);
    // Ties each format to its own expected parts, so that an entry filled once is written and
    // checked three times.
    const struct {
      ExportFormat format;
      std::string_view parts;
    } formats[] = {{ExportFormat::kCslJson, c.csl},
                   {ExportFormat::kBibtex, c.bibtex},
                   {ExportFormat::kRis, c.ris}};
    for (const auto& f : formats) {
      // Starts empty for each format because AppendEntry adds to the string it gets; in a shared
      // one, a part could be found in the output of the format before.
      std::string out;
      AppendEntry(f.format, entry, "k", out);
      // Walks over the parts between the bars. In «TY  - MGZN|JF  - Times», 22 characters long,
      // the first part runs from 0 to 10 and the second from 11 to 22; begin then becomes 23, past
      // the size, and the loop ends.
      for (std::size_t begin = 0; begin <= f.parts.size();) {
        std::size_t end = f.parts.find('|', begin);
        // The last part has no bar behind it and runs to the end of the string.
        if (end == std::string_view::npos) end = f.parts.size();
        // Looks for the part anywhere in the output, so the order of the parts in the table does
        // not matter and other fields may stand between them.
        EXPECT_NE(out.find(f.parts.substr(begin, end - begin)), std::string::npos)
            << f.parts.substr(begin, end - begin) << " in\n"
            << out;
        begin = end + 1;
      }
    }
  }
}

// An access date is read in the forms lists give it; anything more after it
// keeps the text a note.
TEST(ExportKindsTest, AccessDates) {
  struct Case {
    std::string_view text;
    std::string_view iso;  // empty: no access date
  };
  // The form decides the order of day and month: a month's name settles it in «14 January 2022»
  // and «2021 Mar 5», and with points, as in «2.5.2020», the day comes first, so 2 May. A date
  // without a day keeps year and month, 2013-11. A bare «from» at the end is allowed, but a
  // source's name after it makes the whole text no access date.
  const Case cases[] = {
      {"Accessed: 14 January 2022", "2022-01-14"},
      {"Retrieved March 3, 2020, from", "2020-03-03"},
      {"cited 2021 Mar 5", "2021-03-05"},
      {"Accessed: 19-Oct-2017", "2017-10-19"},
      {"last accessed 2020-05-02", "2020-05-02"},
      {"abgerufen am 2.5.2020", "2020-05-02"},
      {"consult\u00e9 le 3 mars 2019", "2019-03-03"},
      {"Accessed November 2013", "2013-11"},
      {"Retrieved January 22, 2010, from LexisNexis AU", ""},
      {"Accessed 5/2/2020", ""},  // day and month in either order
      {"Retrieved from", ""},
      {"Accessed June 31st", ""},  // no year
  };
  for (const Case& c : cases) {
    std::string iso;
    // The return value tells whether there is a date. When it is false the result counts as empty,
    // whatever the call may have left in iso.
    EXPECT_EQ(ReadAccessDate(c.text, iso) ? iso : "", c.iso) << c.text;
  }
}

// Greek and Cyrillic names are transliterated for the key, letter by letter
// («ου» as "ou"), their marks folded as for the Latin letters.
TEST(ExportKindsTest, GreekAndCyrillicKeys) {
  struct Case {
    std::string_view name;
    std::string_view key;
  };
  // Keys are small Latin letters without marks. One letter may give two, as Χ gives «ch» and Ю
  // «ju», or none, as the soft sign in Їжаківський. The final ς becomes s like σ, and ё becomes a
  // plain e. The last name mixes two scripts: its hyphen is dropped and both halves run together
  // as mullerzisis.
  const Case cases[] = {
      {"\u03a0\u03b1\u03c0\u03b1\u03b4\u03cc\u03c0\u03bf\u03c5\u03bb\u03bf\u03c2",
       "papadopoulos"},  // Παπαδόπουλος
      {"\u0391\u03c1\u03b9\u03c3\u03c4\u03bf\u03c4\u03ad\u03bb\u03b7\u03c2",
       "aristotelis"},  // Αριστοτέλης
      {"\u03a7\u03b1\u03c4\u03b6\u03b7\u03b8\u03b5\u03bf\u03b4\u03c9\u03c1\u03bf\u03c5",
       "chatzitheodorou"},                                        // Χατζηθεοδωρου
      {"\u0422\u043e\u043b\u0441\u0442\u043e\u0439", "tolstoj"},  // Толстой
      {"\u0427\u0435\u0431\u044b\u0448\u0451\u0432", "cebysev"},  // Чебышёв
      {"\u0429\u0443\u043a\u0438\u043d", "scukin"},               // Щукин
      {"\u042e\u0449\u0435\u043d\u043a\u043e", "juscenko"},       // Ющенко
      {"\u0407\u0436\u0430\u043a\u0456\u0432\u0441\u044c\u043a\u0438\u0439",
       "jizakivskij"},  // Їжаківський
      {"\u0141ukasiewicz", "lukasiewicz"},
      {"M\u00fcller-\u0396\u03ae\u03c3\u03b7\u03c2", "mullerzisis"},
  };
  for (const Case& c : cases) {
    std::string key;
    // Adds to key, so each case begins with a new string. The name is UTF-8, unlike the
    // single-byte texts in the records above.
    AppendKeyLettersUtf8(c.name, key);
    EXPECT_EQ(key, c.key) << c.name;
  }
}

}  // namespace
}  // namespace quillmark
