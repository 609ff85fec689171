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

/// Appends one entry of `format` under `key`, its lines ended (see
/// AppendCslJsonEntry, AppendBibtexEntry, AppendRisEntry). The key is written
/// as it stands: ExportKeys gives letters and digits only, and a writer that
/// fills keys in later may pass its own marks.
void AppendEntry(ExportFormat format, const ExportEntry& entry, std::string_view key,
                 std::string& out);

}  // namespace quillmark

#endif  // QUILLMARK_OUTPUT_EXPORT_FORMATS_H_
