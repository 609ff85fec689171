#ifndef QUILLMARK_RUNFLOW_RUN_FILES_H_
#define QUILLMARK_RUNFLOW_RUN_FILES_H_

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "control/control_file.h"
#include "engine/text_input.h"
#include "runflow/invocation.h"

namespace quillmark {

class OutputFile;
class Platform;

/// The files of a run that asks nothing, as the command line gives them
/// (relative to the current folder). The functions below tell a failure on
/// `err` in one line: "quillmark: ", the dialogue's message for it, and the
/// file's name and the system's reason in parentheses.
struct RunFiles {
  /// The source's path, or "-" for standard input.
  std::string source;
  /// The control file's path.
  std::string control;
  /// True when --control named it.
  bool control_given = false;
  /// The output's path, "-" for standard output; empty when the mode writes
  /// no file (--list-styles).
  std::string output;

  bool SourceIsStandardInput() const { return source == "-"; }
  bool OutputIsStandardOutput() const { return output == "-"; }
};

/// Settles the files of `invocation`:
/// - source: as given; without one, "ZRW1994-2013test.txt" in the current
///   folder, which must exist;
/// - control: --control, else "Quillmark.txt" in the source's folder (the
///   current folder when the source is standard input);
/// - output: -o, else the source's path with its ".txt" replaced by
///   `output_suffix` (standard output when the source is standard input);
///   no output when `output_suffix` is empty and -o was not given.
/// A source file's name must end in ".txt", as in the dialogue. Returns
/// nullopt after telling the failure on `err`.
std::optional<RunFiles> ResolveRunFiles(const Invocation& invocation, Platform& platform,
                                        std::string_view output_suffix, std::ostream& err);

/// Opens and loads the control file; nullopt after telling the failure. One
/// that --control named and that cannot be opened is told as "quillmark:
/// cannot open NAME: " and the system's reason.
std::optional<ControlFile> LoadRunControl(const RunFiles& files, Platform& platform,
                                          std::ostream& err);

/// Opens the source as the dialogue does (UTF-8 and UTF-16 recognised), or
/// reads it from `in` for "-" as it streams in (see ReadText). `file` is empty
/// after telling the failure. `form` as for ReadText.
TextInput OpenRunSource(const RunFiles& files, Platform& platform, std::istream& in,
                        std::ostream& err, TextForm form = TextForm::kWindows1252);

/// Opens the output for writing: through Platform::OpenForWriting (an
/// existing file is replaced when Close() succeeds), or `out` for standard
/// output, whose Close() flushes it and throws when it failed. The source
/// and the control file are never opened as the output. nullptr after
/// telling the failure.
std::unique_ptr<OutputFile> OpenRunOutput(const RunFiles& files, Platform& platform,
                                          std::ostream& out, std::ostream& err);

/// Tells on `err` how many characters of the input had no Windows-1252
/// form, when there were any.
void TellUnmappable(std::size_t count, std::ostream& err);

}  // namespace quillmark

#endif  // QUILLMARK_RUNFLOW_RUN_FILES_H_
