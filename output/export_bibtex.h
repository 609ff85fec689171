#ifndef QUILLMARK_OUTPUT_EXPORT_BIBTEX_H_
#define QUILLMARK_OUTPUT_EXPORT_BIBTEX_H_

#include <string>
#include <string_view>

#include "output/export_entry.h"

namespace quillmark {

/// Appends `entry` as one BibTeX entry under `key`: @article, @inproceedings,
/// @incollection, @book or @misc with author and editor ("Family, Given and
/// ..."), year, title, journal and shortjournal, booktitle, volume, number,
/// pages ("S--F"), publisher, address, doi, url. What TeX reserves is escaped
/// (a "--" as "-{}-"), titles get a second pair of braces to keep their case,
/// doi and url are verbatim, names without initials are braced whole, and
/// control characters become blanks.
void AppendBibtexEntry(const ExportEntry& entry, std::string_view key, std::string& out);

}  // namespace quillmark

#endif  // QUILLMARK_OUTPUT_EXPORT_BIBTEX_H_
