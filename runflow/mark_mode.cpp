#include "runflow/mark_mode.h"

#include <cstddef>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

#include "marking/marker.h"
#include "parsing/line_reader.h"
#include "runflow/dialogue.h"
#include "runflow/invocation.h"
#include "runflow/platform.h"
#include "runflow/text_input.h"

namespace quillmark {

namespace {

constexpr std::string_view kDefaultSourceName = "ZRW1994-2013test.txt";
constexpr std::string_view kTableStart = "***";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kFlushSize = 64 * 1024;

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

// Copies the source line by line into `output`, marking reference lines.
// A reference-table block (a line "***" up to the next line shorter than
// three bytes) is copied as it is, like every line that is no reference.
Tally MarkDocument(LineReader& source, OutputFile& output) {
  Tally tally;
  const MarkContext context;
  std::string line;
  std::string buffer;
  bool in_table = false;
  while (!source.AtEnd()) {
    source.ReadLine(line);
    if (in_table) {
      if (line.size() < 3) in_table = false;
      buffer += line;
    } else if (line == kTableStart) {
      in_table = true;
      ++tally.references;
      buffer += line;
    } else if (line.size() < 3) {
      buffer += line;
    } else {
      ++tally.references;
      MarkResult result = MarkReference(line, context);
      if (result.marked) {
        ++tally.marked;
        if (!result.doubtful.empty()) ++tally.doubtful;
      }
      buffer += result.line;
    }
    buffer += kLineEnd;
    if (buffer.size() >= kFlushSize) {
      output.Write(buffer);
      buffer.clear();
    }
  }
  output.Write(buffer);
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
  LineReader source(*source_file.file);
  const Tally tally = MarkDocument(source, *output);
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
