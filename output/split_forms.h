#ifndef QUILLMARK_OUTPUT_SPLIT_FORMS_H_
#define QUILLMARK_OUTPUT_SPLIT_FORMS_H_

#include <string>
#include <string_view>

namespace quillmark {

class LineReader;
class ReferenceRecord;

/// The first line of an Excel-row file: seven tab-separated column names.
inline constexpr std::string_view kExcelHeaderRow = "*A*\t*Y*\t*T*\t*J*\t*V*\t*S*\t*F*";

/// The line end of every line the program writes.
inline constexpr std::string_view kLineEnd = "\r\n";

// The writers append the record's lines, each ended by CR LF, to `out`. A
// record whose slot 0 holds text is written as that text alone, one line.

/// "***" + field A, then " *" + letter + " " + text for each further field.
void WriteMarkedParagraph(const ReferenceRecord& record, std::string& out);

/// "***", one line letter + "*" + text + "*" per present field, an empty line.
void WriteReferenceTable(const ReferenceRecord& record, std::string& out);

/// A, Y, T, J, V, then R or S and F, tab-separated; nothing when J is empty.
void WriteExcelRow(const ReferenceRecord& record, std::string& out);

/// Fills `record` (cleared first) from the reference-table lines that follow
/// a line "***": each line of three or more bytes sets the slot of its first
/// byte (slot 0 for a non-field letter) to its bytes 3 to n-1. The first line
/// shorter than three bytes (also the empty line at the end of the input)
/// ends the block and is consumed.
void ReadReferenceTable(LineReader& reader, ReferenceRecord& record);

}  // namespace quillmark

#endif  // QUILLMARK_OUTPUT_SPLIT_FORMS_H_
