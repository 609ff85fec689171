#ifndef QUILLMARK_OUTPUT_EXPORT_FORMATS_H_
#define QUILLMARK_OUTPUT_EXPORT_FORMATS_H_

#include <string>
#include <string_view>

#include "output/export_entry.h"

namespace quillmark {

/// The formats of reference managers the program writes.
enum class ExportFormat { kCslJson, kBibtex, kRis };

// A document of a format is DocumentStart, the entries with EntrySeparator
// between two of them, then DocumentEnd. Every line ends with CR LF, as
// every line the program writes; the texts are UTF-8.

/// "[" for CSL JSON (an array of items); nothing for the others.
std::string_view DocumentStart(ExportFormat format);
/// "," for CSL JSON; an empty line for BibTeX and RIS.
std::string_view EntrySeparator(ExportFormat format);
/// "]" for CSL JSON; nothing for the others.
std::string_view DocumentEnd(ExportFormat format);

/// Appends one entry under `key`, its lines ended. The key is written as it
/// stands: ExportKeys gives letters and digits only, and a writer that fills
/// keys in later may pass its own marks.
/// - CSL JSON: an item object with id, type (article-journal,
///   paper-conference, chapter, book, document), author, editor, issued,
///   title, container-title, container-title-short, volume, issue, page
///   ("S–F", or the article number), publisher, publisher-place, DOI, URL;
///   JSON escapes for quotes, backslashes and control characters;
/// - BibTeX: @article, @inproceedings, @incollection, @book or @misc with
///   author and editor ("Family, Given and ..."), year, title, journal and
///   shortjournal, booktitle, volume, number, pages ("S--F"), publisher,
///   address, doi, url; the characters TeX reserves escaped (a "--" as
///   "-{}-"), titles in a second pair of braces so that their case is kept,
///   doi and url verbatim, names that hold no initials braced whole;
/// - RIS: TY (JOUR, CONF, CHAP, BOOK, GEN), ID (the key), AU, ED, PY, TI, JF, J2, BT, VL,
///   IS, SP, EP, PB, CY, DO, UR and ER, one tag a line.
/// Control characters become blanks in BibTeX and RIS.
void AppendEntry(ExportFormat format, const ExportEntry& entry, std::string_view key,
                 std::string& out);

}  // namespace quillmark

#endif  // QUILLMARK_OUTPUT_EXPORT_FORMATS_H_
