#ifndef QUILLMARK_OUTPUT_EXPORT_BIBTEX_H_
#define QUILLMARK_OUTPUT_EXPORT_BIBTEX_H_

#include <string>
#include <string_view>

#include "output/export_entry.h"

namespace quillmark {

/// Appends `entry` as one BibTeX entry (@article, @inproceedings,
/// @incollection, @book, @misc, @phdthesis, @mastersthesis, @techreport or
/// @online; a newspaper's or magazine's article is an @article with its
/// entrysubtype) under `key`. Texts are escaped as TeX reads
/// them back, titles braced twice to keep their case, doi and url verbatim,
/// names without initials braced whole, control characters made blanks.
void AppendBibtexEntry(const ExportEntry& entry, std::string_view key, std::string& out);

}  // namespace quillmark

#endif  // QUILLMARK_OUTPUT_EXPORT_BIBTEX_H_
