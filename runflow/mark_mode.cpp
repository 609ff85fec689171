#include "runflow/mark_mode.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <ostream>
#include <string_view>

#include "engine/encoding.h"
#include "engine/mark_document.h"
#include "engine/text_input.h"
#include "marking/marker.h"
#include "platform/platform.h"
#include "runflow/invocation.h"
#include "runflow/run_files.h"

namespace quillmark {

namespace {

constexpr std::string_view kCopySuffix = "_marked.txt";
constexpr int kFailure = 1;

// How the report names the copy's encoding when it is not Windows-1252.
std::string_view EncodingName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kUtf8:
      return "UTF-8";
    case TextEncoding::kUtf16LE:
    case TextEncoding::kUtf16BE:
      return "UTF-16";
    case TextEncoding::kWindows1252:
      break;
  }
  return "";
}

}  // namespace

int RunMarkMode(const Invocation& invocation, Platform& platform, std::istream& in,
                std::ostream& out, std::ostream& err) {
  // 1. The files: the source as the other runs that ask nothing take it, the
  // copy beside it (no control file is needed).
  const std::optional<RunFiles> files = ResolveRunFiles(invocation, platform, kCopySuffix, err);
  if (!files) return kFailure;
  // The copy keeps the source's bytes and line ends, through a pipe too.
  if (files->SourceIsStandardInput() || files->OutputIsStandardOutput()) {
    platform.UseBinaryStandardStreams();
  }
  TextInput source_file = OpenRunSource(*files, platform, in, err, TextForm::kTyped);
  if (!source_file.file) return kFailure;
  const bool to_stdout = files->OutputIsStandardOutput();
  const std::unique_ptr<OutputFile> output = OpenRunOutput(*files, platform, out, err);
  if (!output) return kFailure;

  // 2. The copy, in the source's own encoding, then the report.
  const MarkTally tally =
      MarkDocument(*source_file.file, source_file.encoding, source_file.byte_order_mark,
                   {invocation.threads, invocation.chunk_size}, *output, invocation.list_layout,
                   MarkContext{invocation.initials});
  output->Close();
  std::ostream& report = to_stdout ? err : out;
  report << tally.references << " references read, " << tally.marked << " marked ("
         << tally.doubtful << " with doubtful fields), " << tally.references - tally.marked
         << " left as they were";
  if (tally.too_long > 0) {
    report << " (" << tally.too_long << " of them longer than " << kLongestMarkedLine / 1024
           << " KiB)";
  }
  if (tally.joined > 0) {
    report << "; " << tally.source_lines << " source lines became " << tally.references
           << " references (" << tally.joined << " joined from wrapped lines)";
  }
  if (source_file.encoding != TextEncoding::kWindows1252) {
    report << "; the copy is " << EncodingName(source_file.encoding) << " as the source";
  }
  if (!to_stdout) report << "; written to " << files->output;
  report << '\n';
  return 0;
}

}  // namespace quillmark
