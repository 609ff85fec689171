#ifndef QUILLMARK_RUNFLOW_OPTIONS_H_
#define QUILLMARK_RUNFLOW_OPTIONS_H_

#include <string>
#include <string_view>
#include <vector>

#include "output/export_formats.h"
#include "runflow/invocation.h"

namespace quillmark {

/// What a command line asks the program to do.
enum class Action {
  kDialogue,    // no mode option: the console dialogue
  kHelp,        // -h, --help
  kVersion,     // --version
  kListStyles,  // --list-styles
  kStyle,       // --style N|NAME
  kSplit,       // --split 1|2|3
  kExport,      // --export FORMAT
  kMark,        // --mark (without --review)
  kReview,      // --review, with or without --mark
};

/// A parsed command line.
struct Options {
  Action action = Action::kDialogue;
  Invocation invocation;
  std::string style;   // --style as typed: a number of decimal digits, or a style's name
  int split_form = 0;  // --split: 1 marked paragraph, 2 reference table, 3 Excel row
  ExportFormat export_format = ExportFormat::kCslJson;
  bool show_marks = false;  // --review --mark
};

/// The result of ParseOptions: the options, or what is wrong with the
/// arguments (one short sentence, no line end) when `error` is not empty.
struct ParsedOptions {
  Options options;
  std::string error;
};

/// Parses the program's arguments (without the program name). Options and
/// the one SOURCE may come in any order; "--" ends the options, so a later
/// argument is the SOURCE even when it begins with "-"; a lone "-" is the
/// SOURCE standard input. Long options take their value as the next
/// argument or after "=" (--style=2). --help and --version win over
/// everything after them. An unknown option, a missing or wrong value, an
/// option given twice, a second SOURCE, or options that cannot go together
/// give an error. Never throws for any argument list.
ParsedOptions ParseOptions(const std::vector<std::string>& args);

/// An argument or file name as an error message shows it: its control bytes
/// written as \xHH, so that the message stays one line.
std::string OneLine(std::string_view text);

/// The one line of usage shown with an argument error (no line end).
std::string_view UsageLine();

/// The --help text, every option with an example; ends with a line end.
std::string_view HelpText();

/// The default output suffix of an export format, replacing the source's
/// ".txt": ".json", ".bib" or ".ris".
std::string_view ExportSuffix(ExportFormat format);

}  // namespace quillmark

#endif  // QUILLMARK_RUNFLOW_OPTIONS_H_
