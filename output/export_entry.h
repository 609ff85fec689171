#ifndef QUILLMARK_OUTPUT_EXPORT_ENTRY_H_
#define QUILLMARK_OUTPUT_EXPORT_ENTRY_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

class AbbreviationTable;
class ReferenceRecord;
class TypedRestorer;

/// What kind of work a reference is, as the export formats tell it.
enum class ExportKind {
  kArticle,  // J: a journal article
  kPaper,    // D whose container reads as proceedings or a meeting
  kChapter,  // any other D: a part of a book
  kBook,     // B
  kGeneric,  // no container: the line could not be split, or its container is empty
  // Kinds the record tells plainly beyond its container (output/export_kinds.h):
  kThesis,     // a book or generic entry whose other text names a thesis
  kReport,     // ... whose other text is a report's word and number
  kWebpage,    // ... with a web address and no container, publisher or numbers
  kDataset,    // ... that says «[Data set]»
  kSoftware,   // ... that says «[Computer software]»
  kNewspaper,  // an article in a newspaper, with a full date
  kMagazine,   // an article in a magazine, with a full date
};
inline constexpr std::size_t kExportKindCount = 12;

/// True for the kinds whose container is a journal, newspaper or magazine.
constexpr bool IsPeriodical(ExportKind kind) {
  return kind == ExportKind::kArticle || kind == ExportKind::kNewspaper ||
         kind == ExportKind::kMagazine;
}

/// One name of a name list.
struct ExportName {
  std::string family;  // the surname with its particles ("van der Berg")
  std::string given;   // the initials, a blank after every period inside ("A. B."); may be empty
};

/// One reference in the form the export formats write: every text in UTF-8
/// with the hash escapes turned into the characters they stand for; an
/// empty text is an absent field.
struct ExportEntry {
  ExportKind kind = ExportKind::kGeneric;
  std::vector<ExportName> authors;  // without an «et al.» entry: see authors_et_al
  std::vector<ExportName> editors;
  bool authors_et_al = false;  // the list holds «et al.»: names not given
  bool editors_et_al = false;
  std::string year;
  std::string title;            // for a generic entry of an unsplit line: the whole line
  std::string container;        // journal, book of a chapter, proceedings
  std::string container_short;  // the journal's abbreviation from the control file
  std::string volume;
  std::string issue;
  std::string start_page;
  std::string final_page;
  std::string article_number;  // taken instead of the pages
  std::string publisher;
  std::string place;
  std::string doi;
  std::string url;
  std::string edition;   // the number of an edition statement
  std::string genre;     // the kind of a thesis, a report, a data set or software
  std::string number;    // a report's number
  std::string isbn;      // of a work that is no article
  std::string accessed;  // the date a web address was read on, "YYYY-MM-DD" or "YYYY-MM"
  std::string month;     // of a full date (newspaper, magazine, web page): 1 to 12
  std::string day;       // 1 to 31, with the month
  std::string note;      // the other texts, "; " between two
  std::string label;     // the citation number
  std::string key_base;  // family name of the first name + year, lower-case ASCII
};

/// Formatting inside the texts of an ExportEntry that may carry it (title,
/// container, its short form, publisher, place): kStyleMark followed by one
/// byte, '@' plus the set of ExportStyle bits that hold from there on. No
/// exported text holds a control byte otherwise; the other texts hold none.
inline constexpr char kStyleMark = '\x01';
enum ExportStyle : unsigned {
  kItalic = 1,
  kBold = 2,
  kSuperscript = 4,
  kSubscript = 8,
  kSmallCaps = 16,
};
inline constexpr unsigned kStyleCount = 5;

/// Appends `rich` by `text(run)` for its text and `open(style)` /
/// `close(style)` for its formatting, properly nested: styles opened in the
/// order of ExportStyle and closed in reverse, a style opened only right
/// before text it covers, and every style still open closed at the end.
template <typename Text, typename Open, typename Close>
void AppendRich(std::string_view rich, Text text, Open open, Close close) {
  unsigned wanted = 0;
  unsigned opened[kStyleCount] = {};
  std::size_t depth = 0;
  const auto settle = [&] {
    // Keep the open styles that the wanted ones begin with, in order.
    std::size_t keep = 0;
    unsigned next = 0;
    for (unsigned bit = 1; bit < (1u << kStyleCount) && keep < depth; bit <<= 1) {
      if ((wanted & bit) == 0) continue;
      if (opened[keep] != bit) break;
      ++keep;
      next = bit << 1;
    }
    while (depth > keep) close(static_cast<ExportStyle>(opened[--depth]));
    for (unsigned bit = keep == 0 ? 1 : next; bit < (1u << kStyleCount); bit <<= 1) {
      if ((wanted & bit) == 0) continue;
      open(static_cast<ExportStyle>(bit));
      opened[depth++] = bit;
    }
  };
  std::size_t begin = 0;
  while (begin < rich.size()) {
    std::size_t mark = rich.find(kStyleMark, begin);
    if (mark == std::string_view::npos) mark = rich.size();
    if (mark > begin) {
      settle();
      text(rich.substr(begin, mark - begin));
    }
    if (mark + 1 < rich.size()) wanted = static_cast<unsigned char>(rich[mark + 1]) - '@';
    begin = mark + 2;
  }
  while (depth > 0) close(static_cast<ExportStyle>(opened[--depth]));
}

/// `rich` without its formatting marks.
void StripStyleMarks(std::string& rich);

/// True when the entry has an article number or a page.
bool HasPages(const ExportEntry& entry);

/// Calls `append(text)` for the parts of the pages: the article number, or
/// "S", "F", or "S" `dash` "F" (the dash appended to `out` as it stands).
template <typename Append>
void AppendPages(const ExportEntry& entry, std::string_view dash, std::string& out, Append append) {
  if (!entry.article_number.empty()) {
    append(entry.article_number);
    return;
  }
  append(entry.start_page);
  if (!entry.start_page.empty() && !entry.final_page.empty()) out += dash;
  append(entry.final_page);
}

/// The entry of a parsed record (Windows-1252 bytes). The journal's
/// abbreviation is looked up as style mode looks it up; it is kept only when
/// it differs from the journal's name.
ExportEntry MakeExportEntry(const ReferenceRecord& record, const AbbreviationTable& abbreviations);

/// MakeExportEntry into `entry`, whose texts and lists are reused: the form
/// for a loop over many records. `line` is the line the record was parsed
/// from (empty for a reference table), for the texts after a further "*X"
/// (FillOtherTexts); `typed`, when given (Reset for this record), restores
/// the "?" of every text from the line as typed.
void FillExportEntry(const ReferenceRecord& record, const AbbreviationTable& abbreviations,
                     ExportEntry& entry, std::string_view line = {},
                     TypedRestorer* typed = nullptr);

/// `text` (Windows-1252) in UTF-8, its formatting commands as style marks
/// (see above), after the hash escapes: "#x" an asterisk,
/// "#N" a number sign, "#-" an en dash, "#A" "#O" "#U" "#a" "#o" "#u" the
/// letters with diaeresis, and the sub- and superscript marks "#<" "#>" "#="
/// removed, so that their text stands as plain characters. The escapes are
/// taken in that order, each all through the text before the next, as the
/// RTF document takes them ("#NA" gives an A with diaeresis). Then the
/// formatting commands a reference may carry (output/rtf_escape.h) are read
/// as the document reads them: \i \b \super \sub \scaps and their ends as
/// marks, underline as plain text, \'hh, \endash, \emdash, \lquote,
/// \rquote, \ldblquote and \rdblquote their characters, \~ a blank, \- nothing,
/// \_ a hyphen, \{ \} \\ the character itself; one blank after a command word
/// ends it. Control bytes and the five unassigned bytes become a blank.
std::string ExportText(std::string_view text);

/// ExportText into `out`, replacing what it held.
void ExportTextInto(std::string_view text, std::string& out);

/// The names of a name list in normalized form ("Surname I.I., Surname I.").
/// An entry without initials, or with an empty surname, keeps its one part
/// as the family name. Texts stay Windows-1252.
std::vector<ExportName> SplitNames(std::string_view normalized);

}  // namespace quillmark

#endif  // QUILLMARK_OUTPUT_EXPORT_ENTRY_H_
