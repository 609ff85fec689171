/*
 * Converts a source document record by record, either into RTF paragraphs in a chosen style or
 * into one of the split forms. ReadNextRecord finds and parses the next reference, StyleRecord or
 * SplitRecord appends its output to one string, and ConvertDocument passes that string on in large
 * blocks. The line, rendering and record buffers are reused from one reference to the next.
 * Closing the output is left to the caller.
 */
#include "runflow/conversion.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "control/abbreviation_table.h"
#include "control/control_file.h"
#include "output/name_format.h"
#include "output/rtf.h"
#include "output/rtf_escape.h"
#include "output/split_forms.h"
#include "output/template_render.h"
#include "parsing/line_parser.h"
#include "parsing/line_reader.h"
#include "parsing/reference_record.h"
#include "parsing/text.h"
#include "runflow/platform.h"

namespace quillmark {

namespace {

constexpr std::size_t kFlushSize = 64 * 1024;
// Alone on a line this opens a reference table; with text behind it, it introduces a marked
// paragraph.
constexpr std::string_view kTableStart = "***";

// A line of at least three bytes, not all of them blanks or control bytes.
bool IsReferenceLine(std::string_view line) {
  // The cast matters where char is signed: letters from 0x80 up would be negative and count as
  // blanks.
  return line.size() >= 3 && std::any_of(line.begin(), line.end(),
                                         [](char c) { return static_cast<unsigned char>(c) > 32; });
}

// Changes `record` in place, so it must be filled anew before each call. Escaping comes first,
// while the fields still hold source text only, and the RTF steps work on `line` before it joins
// `out`, so they see this paragraph alone.
void StyleRecord(const ControlFile& control, const StyleEntry& entry, ReferenceRecord& record,
                 std::string& line, std::string& out) {
  EscapeSourceBackslashes(record);
  if (!record[kNames].empty()) FormatNames(record[kNames], entry.lines[StyleEntry::kNamesFormat]);
  if (!record[kEditors].empty()) {
    FormatNames(record[kEditors], entry.lines[StyleEntry::kEditorsFormat]);
  }
  LookUpAbbreviation(control.abbreviations, record);
  RenderTemplate(record, entry, line);
  FinishRtfLine(line);
  BalanceRtfParagraph(line);
  out += line;
  out += kLineEnd;
}

void SplitRecord(int split_form, const ReferenceRecord& record, std::string& out) {
  switch (split_form) {
    case 1:
      WriteMarkedParagraph(record, out);
      break;
    case 2:
      WriteReferenceTable(record, out);
      break;
    default:
      WriteExcelRow(record, out);
      break;
  }
}

}  // namespace

bool ReadReferenceLine(LineReader& source, std::string& line) {
  // Lines that are no reference line are skipped; the input may end on them.
  do {
    source.ReadLine(line);
  } while (!IsReferenceLine(line) && !source.AtEnd());
  // The loop may stop on a good line that is also the last one, so the line decides the result and
  // not the end of input.
  return IsReferenceLine(line);
}

void ParseSourceLine(std::string& line, ReferenceRecord& record) {
  if (line.starts_with(kTableStart)) {
    // A marked paragraph: the program's own split form, read back whole.
    line.erase(0, kTableStart.size());
  }
  ParseReference(line, record);
}

bool ReadNextRecord(LineReader& source, std::string& line, ReferenceRecord& record) {
  if (!ReadReferenceLine(source, line)) return false;
  // The match is exact: "***Smith" goes to ParseSourceLine, which parses "Smith".
  if (line == kTableStart) {
    ReadReferenceTable(source, record);
  } else {
    ParseSourceLine(line, record);
  }
  return true;
}

void ConvertDocument(LineReader& source, const ControlFile& control, RunChoice choice,
                     OutputFile& output) {
  const bool style_mode = choice.run_mode > 0;
  // Mode 1 is styles[0]; the index is not checked here, so the caller must pass a valid mode.
  const StyleEntry* entry =
      style_mode ? &control.styles[static_cast<std::size_t>(choice.run_mode - 1)] : nullptr;

  std::string out;
  // The block is tested only after a whole record is added, so the extra room lets `out` pass the
  // limit without growing; a longer record merely reallocates.
  out.reserve(kFlushSize + 4096);
  if (style_mode) {
    out += kRtfHeader;
    out += kLineEnd;
  } else if (choice.split_form == 3) {
    out += kExcelHeaderRow;
    out += kLineEnd;
  }

  std::string line;
  std::string rendered;
  ReferenceRecord record;
  while (!source.AtEnd()) {
    // Trailing blank lines leave the source not yet at its end but without another record.
    if (!ReadNextRecord(source, line, record)) break;
    if (style_mode) {
      StyleRecord(control, *entry, record, rendered, out);
    } else {
      SplitRecord(choice.split_form, record, out);
    }
    if (out.size() >= kFlushSize) {
      output.Write(out);
      out.clear();
    }
  }

  if (style_mode) {
    out += kRtfTrailer;
    out += kLineEnd;
  }
  output.Write(out);
}

}  // namespace quillmark
