#ifndef QUILLMARK_OUTPUT_EXPORT_ENTRY_H_
#define QUILLMARK_OUTPUT_EXPORT_ENTRY_H_

#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

class AbbreviationTable;
class ReferenceRecord;

/// What kind of work a reference is, as the export formats tell it.
enum class ExportKind {
  kArticle,  // J: a journal article
  kPaper,    // D whose container reads as proceedings or a meeting
  kChapter,  // any other D: a part of a book
  kBook,     // B
  kGeneric,  // no container: the line could not be split, or its container is empty
};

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
  std::vector<ExportName> authors;
  std::vector<ExportName> editors;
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
  std::string key_base;  // family name of the first name + year, lower-case ASCII
};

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
/// for a loop over many records.
void FillExportEntry(const ReferenceRecord& record, const AbbreviationTable& abbreviations,
                     ExportEntry& entry);

/// `text` (Windows-1252) in UTF-8, after the hash escapes: "#x" an asterisk,
/// "#N" a number sign, "#-" an en dash, "#A" "#O" "#U" "#a" "#o" "#u" the
/// letters with diaeresis, and the sub- and superscript marks "#<" "#>" "#="
/// removed, so that their text stands as plain characters. The escapes are
/// taken in that order, each all through the text before the next, as the
/// RTF document takes them ("#NA" gives an A with diaeresis).
std::string ExportText(std::string_view text);

/// ExportText into `out`, replacing what it held.
void ExportTextInto(std::string_view text, std::string& out);

/// The names of a name list in normalized form ("Surname I.I., Surname I.").
/// An entry without initials, or with an empty surname, keeps its one part
/// as the family name. Texts stay Windows-1252.
std::vector<ExportName> SplitNames(std::string_view normalized);

}  // namespace quillmark

#endif  // QUILLMARK_OUTPUT_EXPORT_ENTRY_H_
