#include "runflow/export_document.h"

#include <string>

#include "control/control_file.h"
#include "output/export_entry.h"
#include "parsing/line_reader.h"
#include "parsing/reference_record.h"
#include "runflow/conversion.h"
#include "runflow/platform.h"

namespace quillmark {

namespace {

constexpr std::size_t kFlushSize = 64 * 1024;

}  // namespace

void ExportDocument(LineReader& source, const ControlFile& control, ExportFormat format,
                    OutputFile& output) {
  std::string out;
  out.reserve(kFlushSize + 4096);
  out += DocumentStart(format);

  ExportKeys keys;
  std::string line;
  ReferenceRecord record;
  bool first = true;
  while (!source.AtEnd()) {
    if (!ReadNextRecord(source, line, record)) break;
    const ExportEntry entry = MakeExportEntry(record, control.abbreviations);
    if (!first) out += EntrySeparator(format);
    first = false;
    AppendEntry(format, entry, keys.Take(entry.key_base), out);
    if (out.size() >= kFlushSize) {
      output.Write(out);
      out.clear();
    }
  }

  out += DocumentEnd(format);
  output.Write(out);
}

}  // namespace quillmark
