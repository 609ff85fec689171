#include "runflow/unattended.h"

#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include "control/control_file.h"
#include "engine/conversion.h"
#include "engine/export_document.h"
#include "parsing/line_reader.h"
#include "platform/platform.h"
#include "runflow/options.h"
#include "runflow/run_files.h"

namespace quillmark {

namespace {

constexpr int kFailure = 1;

// Text without the blanks at both ends.
std::string_view Stripped(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The number of the style `wanted` names: its number (decimal digits), or
// the first style whose name equals it, blanks at both ends aside.
std::optional<int> FindStyle(const std::vector<StyleEntry>& styles, const std::string& wanted) {
  if (wanted.find_first_not_of("0123456789") == std::string::npos) {
    const long number = std::stol(wanted);
    if (number >= 1 && number <= static_cast<long>(styles.size())) return static_cast<int>(number);
    return std::nullopt;
  }
  for (std::size_t i = 0; i < styles.size(); ++i) {
    if (Stripped(styles[i].name()) == Stripped(wanted)) return static_cast<int>(i + 1);
  }
  return std::nullopt;
}

std::string_view OutputSuffix(const Options& options) {
  switch (options.action) {
    case Action::kStyle:
      return ".rtf";
    case Action::kSplit:
      return options.split_form == 1 ? "_m.txt" : options.split_form == 2 ? "_t.txt" : ".xls";
    case Action::kExport:
      return ExportSuffix(options.export_format);
    default:
      return {};
  }
}

void ListStyles(const ControlFile& control, std::ostream& out) {
  for (std::size_t i = 0; i < control.styles.size(); ++i) {
    out << (i + 1) << '\t' << control.styles[i].name() << '\n';
  }
  out.flush();
}

}  // namespace

int RunUnattended(const Options& options, Platform& platform, std::istream& in, std::ostream& out,
                  std::ostream& err) {
  // 1. The files, and the control file with its styles.
  const std::optional<RunFiles> files =
      ResolveRunFiles(options.invocation, platform, OutputSuffix(options), err);
  if (!files) return kFailure;
  const std::optional<ControlFile> control = LoadRunControl(*files, platform, err);
  if (!control) return kFailure;
  if (options.action == Action::kListStyles) {
    ListStyles(*control, out);
    return out ? 0 : kFailure;
  }

  // 2. What to write.
  RunChoice choice;
  if (options.action == Action::kStyle) {
    const std::optional<int> style = FindStyle(control->styles, options.style);
    if (!style) {
      err << "quillmark: the control file " << OneLine(files->control) << " has no style '"
          << OneLine(options.style) << "' (" << control->styles.size()
          << " styles; --list-styles shows them)\n";
      return kFailure;
    }
    choice.run_mode = *style;
  } else if (options.action == Action::kSplit) {
    choice.split_form = options.split_form;
  }

  // 3. The source, then the output, then the conversion.
  if (files->SourceIsStandardInput() || files->OutputIsStandardOutput()) {
    platform.UseBinaryStandardStreams();
  }
  // An export (UTF-8) is made from the list as typed, so that it keeps the
  // characters Windows-1252 lacks; the count told is then of those it lost.
  const bool export_run = options.action == Action::kExport;
  TextInput source = OpenRunSource(*files, platform, in, err,
                                   export_run ? TextForm::kTyped : TextForm::kWindows1252);
  if (!source.file) return kFailure;
  std::unique_ptr<OutputFile> output = OpenRunOutput(*files, platform, out, err);
  if (!output) return kFailure;
  std::size_t unmappable = 0;
  if (export_run) {
    unmappable = ExportDocument(*source.file, *control, options.export_format,
                                {options.invocation.threads, options.invocation.chunk_size},
                                *output, source.encoding);
  } else {
    ConvertDocument(*source.file, *control, choice,
                    {options.invocation.threads, options.invocation.chunk_size}, *output);
    unmappable = source.unmappable();
  }
  output->Close();
  TellUnmappable(unmappable, err);
  return 0;
}

}  // namespace quillmark
