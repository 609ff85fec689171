#ifndef QUILLMARK_ENGINE_CONVERSION_H_
#define QUILLMARK_ENGINE_CONVERSION_H_

#include <string>
#include <string_view>

#include "engine/parallel.h"

namespace quillmark {

class LineReader;
class OutputFile;
class ReferenceRecord;
struct ControlFile;

/// The two menu choices of a run.
struct RunChoice {
  int run_mode = 0;    // 0 split reference; 1.. the number of the chosen style
  int split_form = 0;  // 1 marked paragraph, 2 reference table, 3 Excel row; 0 in style mode
};

/// True for a reference line: at least three bytes, not all of them blanks or
/// control bytes.
bool IsReferenceLine(std::string_view line);

/// Reads source lines into `line` until a reference line: at least three
/// bytes, not all of them blanks or control bytes. False when the input ends
/// first. A line that is exactly "***" opens a reference-table block.
bool ReadReferenceLine(LineReader& source, std::string& line);

/// Splits a reference line that opens no reference-table block into
/// `record`; a marked paragraph (a line beginning with "***") is read
/// without those three bytes, which `line` loses.
void ParseSourceLine(std::string& line, ReferenceRecord& record);

/// Fills `record` with the next reference of `source` (a reference line, a
/// marked paragraph or a reference-table block), skipping the lines before it
/// that are no reference line; false when the input ends first. `line` is the
/// caller's buffer.
bool ReadNextRecord(LineReader& source, std::string& line, ReferenceRecord& record);

/// Writes the document of `choice`: its header, one record per reference of
/// `source`, and the RTF trailer in style mode, the same on any number of
/// threads (see ConvertInOrder). Throws what reading or writing throws.
/// REQUIRES: a style `run_mode` names an entry of `control.styles`.
void ConvertDocument(ByteSource& source, const ControlFile& control, RunChoice choice,
                     const ParallelOptions& options, OutputFile& output);

}  // namespace quillmark

#endif  // QUILLMARK_ENGINE_CONVERSION_H_
