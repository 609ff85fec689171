#ifndef QUILLMARK_CONTROL_CONTROL_FILE_H_
#define QUILLMARK_CONTROL_CONTROL_FILE_H_

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "control/abbreviation_table.h"

namespace quillmark {

class LineReader;

/// One citation style: six whole lines of the control file.
struct StyleEntry {
  enum Line : int {
    kName = 0,
    kNamesFormat,
    kEditorsFormat,
    kJournalTemplate,
    kInBookTemplate,
    kBookTemplate
  };
  std::array<std::string, 6> lines;

  const std::string& name() const { return lines[kName]; }
};

/// What the control file holds. Both tables grow as needed.
struct ControlFile {
  AbbreviationTable abbreviations;
  std::vector<StyleEntry> styles;  // never empty after a successful load
};

/// Why a control file could not be loaded.
enum class ControlError {
  kNone,
  kNoAbbreviationEnd,  // the file ends before a line beginning with "***" ends the abbreviations
  kStyleCutOff,        // the file ends inside a style's six lines
  kNoStyleEnd,         // the file ends after a style without a line beginning with "***"
};

struct ControlLoad {
  ControlFile control;
  ControlError error = ControlError::kNone;
};

/// Reads the abbreviation lines up to the first line beginning with "***",
/// then style entries of six lines each, separated by one line, until a
/// separator beginning with "***". Every line is taken unchanged. Reading
/// stops at the end of the input with the matching error instead of going on
/// with empty lines.
ControlLoad LoadControlFile(LineReader& reader);

}  // namespace quillmark

#endif  // QUILLMARK_CONTROL_CONTROL_FILE_H_
