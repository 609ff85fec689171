#include "runflow/mark_mode.h"

#include <cstddef>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "marking/marker.h"
#include "parsing/line_reader.h"
#include "runflow/dialogue.h"
#include "runflow/invocation.h"
#include "runflow/parallel.h"
#include "runflow/platform.h"
#include "runflow/text_input.h"

namespace quillmark {

namespace {

constexpr std::string_view kDefaultSourceName = "ZRW1994-2013test.txt";
constexpr std::string_view kTableStart = "***";
constexpr std::string_view kLineEnd = "\r\n";

struct Tally {
  std::size_t references = 0;
  std::size_t marked = 0;
  std::size_t doubtful = 0;  // marked, with at least one doubtful field
};

int Fail(std::ostream& err, Message message, std::string_view name = {}) {
  std::istringstream no_input;
  Console console(no_input, err);
  ShowMessage(console, message, name);
  err << '\n';
  return 1;
}

// Marks the source one line at a time: a reference line gets its markers;
// every other line, and each line of a reference-table block (a line "***"
// up to the next line shorter than three bytes), is copied as it is.
class LineMarker {
 public:
  bool MarkNext(LineReader& source, std::string& out) {
    source.ReadLine(line_);
    if (in_table_) {
      if (line_.size() < 3) in_table_ = false;
      out += line_;
    } else if (line_ == kTableStart) {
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

// Writes to standard output through the OutputFile interface.
class StreamOutput : public OutputFile {
 public:
  explicit StreamOutput(std::ostream& out) : out_(out) {}
  void Write(std::string_view bytes) override {
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  void Close() override { out_.flush(); }

 private:
  std::ostream& out_;
};

}  // namespace

int RunMarkMode(const Invocation& invocation, Platform& platform, std::ostream& out,
                std::ostream& err) {
  // 1. The source: the default name, the extension, presence.
  const std::string source_name =
      invocation.source.empty() ? std::string(kDefaultSourceName) : invocation.source;
  if (!source_name.ends_with(".txt")) return Fail(err, Message::kExtension);
  if (!platform.FileExists(source_name)) return Fail(err, Message::kNoSource);
  TextInput source_file = OpenText(platform, source_name);
  if (!source_file.file) return Fail(err, Message::kSourceInUse);

  // 2. The output: beside the source, never the source itself.
  const bool to_stdout = invocation.output == "-";
  const std::string output_name =
      invocation.output.empty() ? source_name.substr(0, source_name.size() - 4) + "_marked.txt"
                                : invocation.output;
  std::unique_ptr<OutputFile> output;
  if (to_stdout) {
    output = std::make_unique<StreamOutput>(out);
  } else {
    if (platform.SameFile(output_name, source_name)) {
      return Fail(err, Message::kOutputInUse, output_name);
    }
    output = platform.OpenForWriting(output_name);
    if (!output) return Fail(err, Message::kOutputInUse, output_name);
  }

  // 3. The copy, then the report.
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
  if (!to_stdout) report << "; written to " << output_name;
  report << '\n';
  return 0;
}

}  // namespace quillmark
