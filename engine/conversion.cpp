#include "engine/conversion.h"

#include <algorithm>
#include <memory>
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
#include "parsing/table_block.h"
#include "parsing/text.h"

namespace quillmark {

namespace {

void StyleRecord(const ControlFile& control, const StyleEntry& entry, ReferenceRecord& record,
                 std::string& line, std::string& out) {
  EscapeSourceBackslashes(record);
  const EditorNumber editors = EditorNumberOf(record[kEditors]);
  if (IsEditedBook(record)) {
    // Listed under its editors, written as names, with the style's editor word.
    record[kNames] = std::move(record[kEditors]);
    record[kEditors].clear();
    FormatNames(record[kNames], entry.lines[StyleEntry::kNamesFormat]);
    record[kNames] += EditorWord(entry, editors);
  } else if (!record[kNames].empty()) {
    FormatNames(record[kNames], entry.lines[StyleEntry::kNamesFormat]);
  }
  if (!record[kEditors].empty()) {
    FormatNames(record[kEditors], entry.lines[StyleEntry::kEditorsFormat]);
  }
  LookUpStyleAbbreviation(control.abbreviations, record);
  RenderTemplate(record, entry, line, editors);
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

bool IsReferenceLine(std::string_view line) {
  return line.size() >= 3 &&
         std::any_of(line.begin(), line.end(), [](char c) { return !IsControlOrBlank(c); });
}

bool ReadReferenceLine(LineReader& source, std::string& line) {
  // Lines that are no reference line are skipped; the input may end on them.
  do {
    source.ReadLine(line);
  } while (!IsReferenceLine(line) && !source.AtEnd());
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
  if (OpensTableBlock(line)) {
    ReadReferenceTable(source, record);
  } else {
    ParseSourceLine(line, record);
  }
  return true;
}

namespace {

// The conversion loop's step for one reference, in the chosen form. Holds
// the scratch texts of one thread; `control` must outlive it.
// REQUIRES: a style `run_mode` names an entry of `control.styles`.
class ReferenceConverter {
 public:
  ReferenceConverter(const ControlFile& control, RunChoice choice);

  // Reads the next reference of `source` (reference lines, marked
  // paragraphs and reference-table blocks; lines that are no reference line
  // are passed over)
  // and appends its record in the chosen form to `out`. False, with nothing
  // appended, when the source ends first.
  bool ConvertNext(LineReader& source, std::string& out);

 private:
  const ControlFile& control_;
  const StyleEntry* style_;  // the chosen style; nullptr in split mode
  int split_form_;
  std::string line_;
  std::string rendered_;
  ReferenceRecord record_;
};

ReferenceConverter::ReferenceConverter(const ControlFile& control, RunChoice choice)
    : control_(control),
      style_(choice.run_mode > 0 ? &control.styles[static_cast<std::size_t>(choice.run_mode - 1)]
                                 : nullptr),
      split_form_(choice.split_form) {}

bool ReferenceConverter::ConvertNext(LineReader& source, std::string& out) {
  if (!ReadNextRecord(source, line_, record_)) return false;
  if (style_ != nullptr) {
    StyleRecord(control_, *style_, record_, rendered_, out);
  } else {
    SplitRecord(split_form_, record_, out);
  }
  return true;
}

}  // namespace

void ConvertDocument(ByteSource& source, const ControlFile& control, RunChoice choice,
                     const ParallelOptions& options, OutputFile& output) {
  std::string header;
  std::string trailer;
  if (choice.run_mode > 0) {
    header = std::string(kRtfHeader) + std::string(kLineEnd);
    trailer = std::string(kRtfTrailer) + std::string(kLineEnd);
  } else if (choice.split_form == 3) {
    header = std::string(kExcelHeaderRow) + std::string(kLineEnd);
  }
  ConvertInOrder(
      source, header, trailer,
      [&] {
        auto converter = std::make_shared<ReferenceConverter>(control, choice);
        return [converter](LineReader& reader, std::string& out) {
          return converter->ConvertNext(reader, out);
        };
      },
      options, output);
}

}  // namespace quillmark
