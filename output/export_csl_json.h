#ifndef QUILLMARK_OUTPUT_EXPORT_CSL_JSON_H_
#define QUILLMARK_OUTPUT_EXPORT_CSL_JSON_H_

#include <string>
#include <string_view>

#include "output/export_entry.h"

namespace quillmark {

/// Appends `entry` as one CSL JSON item object with the id `key`: type
/// (article-journal, paper-conference, chapter, book, document, thesis,
/// report, webpage, dataset, software, article-newspaper, article-magazine),
/// author, editor, issued, title, container-title, container-title-short,
/// volume, issue, number, page ("S–F", or the article number), publisher, publisher-place,
/// DOI, URL; quotes, backslashes and control characters escaped.
void AppendCslJsonEntry(const ExportEntry& entry, std::string_view key, std::string& out);

}  // namespace quillmark

#endif  // QUILLMARK_OUTPUT_EXPORT_CSL_JSON_H_
