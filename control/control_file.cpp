#include "control/control_file.h"

#include "parsing/line_reader.h"

namespace quillmark {

namespace {

bool IsSectionEnd(std::string_view line) { return line.substr(0, 3) == "***"; }

}  // namespace

ControlLoad LoadControlFile(LineReader& reader) {
  ControlLoad load;
  std::string line;

  // Abbreviation lines, every kind stored, up to a line beginning with "***".
  for (;;) {
    if (reader.AtEnd()) {
      load.error = ControlError::kNoAbbreviationEnd;
      return load;
    }
    reader.ReadLine(line);
    if (IsSectionEnd(line)) break;
    load.control.abbreviations.Add(line);
  }

  // Style entries: six lines, then a separator; "***" there ends the table.
  // The first entry is read whatever its first line holds.
  for (;;) {
    StyleEntry& entry = load.control.styles.emplace_back();
    for (std::string& entry_line : entry.lines) {
      if (reader.AtEnd()) {
        load.error = ControlError::kStyleCutOff;
        return load;
      }
      reader.ReadLine(entry_line);
    }
    if (reader.AtEnd()) {
      load.error = ControlError::kNoStyleEnd;
      return load;
    }
    reader.ReadLine(line);
    if (IsSectionEnd(line)) return load;
  }
}

}  // namespace quillmark
