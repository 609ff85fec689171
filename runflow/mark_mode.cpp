#include "runflow/mark_mode.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/parallel.h"
#include "engine/text_input.h"
#include "marking/marker.h"
#include "parsing/line_reader.h"
#include "parsing/table_block.h"
#include "platform/platform.h"
#include "runflow/invocation.h"
#include "runflow/run_files.h"

namespace quillmark {

namespace {

constexpr std::string_view kCopySuffix = "_marked.txt";
constexpr int kFailure = 1;
constexpr std::string_view kLineEnd = "\r\n";

struct Tally {
  std::size_t references = 0;
  std::size_t marked = 0;
  std::size_t doubtful = 0;  // marked, with at least one doubtful field
};

// Marks the source one line at a time: a reference line gets its markers;
// every other line, and each line of a reference-table block (a line "***"
// up to the next line shorter than three bytes), is copied as it is.
class LineMarker {
 public:
  bool MarkNext(LineReader& source, std::string& out) {
    source.ReadLine(line_);
    if (in_table_) {
      if (ClosesTableBlock(line_)) in_table_ = false;
      out += line_;
    } else if (OpensTableBlock(line_)) {
      in_table_ = true;
      ++tally.references;
      out += line_;
    } else if (line_.size() < 3) {
      out += line_;
    } else {
      ++tally.references;
      MarkResult result = MarkReference(line_, context_);
      if (result.marked) {
        ++tally.marked;
        if (!result.doubtful.empty()) ++tally.doubtful;
      }
      out += result.line;
    }
    out += kLineEnd;
    return true;
  }

  Tally tally;  // of the lines this marker has seen

 private:
  const MarkContext context_{};
  std::string line_;
  bool in_table_ = false;  // inside a block, which no chunk of the source splits
};

// Copies the source into `output` with the markers, on the threads
// `options` asks for; the tally of the whole source.
Tally MarkDocument(ByteSource& source, const ParallelOptions& options, OutputFile& output) {
  std::vector<std::shared_ptr<LineMarker>> markers;  // one for each converting thread
  ConvertInOrder(
      source, "", "",
      [&markers] {
        auto marker = std::make_shared<LineMarker>();
        markers.push_back(marker);
        return [marker](LineReader& reader, std::string& out) {
          return marker->MarkNext(reader, out);
        };
      },
      options, output);
  Tally tally;
  for (const std::shared_ptr<LineMarker>& marker : markers) {
    tally.references += marker->tally.references;
    tally.marked += marker->tally.marked;
    tally.doubtful += marker->tally.doubtful;
  }
  return tally;
}

}  // namespace

int RunMarkMode(const Invocation& invocation, Platform& platform, std::istream& in,
                std::ostream& out, std::ostream& err) {
  // 1. The files: the source as the other runs that ask nothing take it, the
  // copy beside it (no control file is needed).
  const std::optional<RunFiles> files = ResolveRunFiles(invocation, platform, kCopySuffix, err);
  if (!files) return kFailure;
  TextInput source_file = OpenRunSource(*files, platform, in, err);
  if (!source_file.file) return kFailure;
  const bool to_stdout = files->OutputIsStandardOutput();
  const std::unique_ptr<OutputFile> output = OpenRunOutput(*files, platform, out, err);
  if (!output) return kFailure;

  // 2. The copy, then the report.
  const Tally tally =
      MarkDocument(*source_file.file, {invocation.threads, invocation.chunk_size}, *output);
  output->Close();
  std::ostream& report = to_stdout ? err : out;
  report << tally.references << " references read, " << tally.marked << " marked ("
         << tally.doubtful << " with doubtful fields), " << tally.references - tally.marked
         << " left as they were";
  if (const std::size_t unmappable = source_file.unmappable(); unmappable > 0) {
    report << "; " << unmappable << " characters without a Windows-1252 form read as \"?\"";
  }
  if (!to_stdout) report << "; written to " << files->output;
  report << '\n';
  return 0;
}

}  // namespace quillmark
