/*
 * Passes each entry on to the writer of the asked format and gives the texts that frame a
 * document. The caller writes the start, puts the separator only between two entries and ends with
 * the document's end; a comma after the last entry would break the JSON array.
 */
#include "output/export_formats.h"

#include "output/export_bibtex.h"
#include "output/export_csl_json.h"
#include "output/export_ris.h"

namespace quillmark {

std::string_view DocumentStart(ExportFormat format) {
  return format == ExportFormat::kCslJson ? "[" : "";
}

std::string_view EntrySeparator(ExportFormat format) {
  return format == ExportFormat::kCslJson ? "," : "\r\n";
}

std::string_view DocumentEnd(ExportFormat format) {
  return format == ExportFormat::kCslJson ? "\r\n]\r\n" : "";
}

void AppendEntry(ExportFormat format, const ExportEntry& entry, std::string_view key,
                 std::string& out) {
  switch (format) {
    case ExportFormat::kCslJson:
      AppendCslJsonEntry(entry, key, out);
      break;
    case ExportFormat::kBibtex:
      AppendBibtexEntry(entry, key, out);
      break;
    case ExportFormat::kRis:
      AppendRisEntry(entry, key, out);
      break;
  }
}

}  // namespace quillmark
