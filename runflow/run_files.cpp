#include "runflow/run_files.h"

#include <istream>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "engine/encoding.h"
#include "parsing/line_reader.h"
#include "platform/platform.h"
#include "runflow/dialogue.h"
#include "runflow/options.h"

namespace quillmark {

namespace {

// Standard input as a source of bytes. It cannot go back to its start, so
// ReadText keeps only the bytes its encoding check needs and replays them:
// a list whose encoding shows early is converted as it streams in.
class StreamByteSource : public ByteSource {
 public:
  explicit StreamByteSource(std::istream& in) : in_(in) {}

  std::size_t Read(char* buffer, std::size_t capacity) override {
    in_.read(buffer, static_cast<std::streamsize>(capacity));
    if (in_.bad()) throw std::runtime_error("cannot read standard input");
    return static_cast<std::size_t>(in_.gcount());
  }

 private:
  std::istream& in_;
};

constexpr std::string_view kDefaultSourceName = "ZRW1994-2013test.txt";
constexpr std::string_view kControlFileName = "Quillmark.txt";
constexpr std::string_view kSourceExtension = ".txt";

// The dialogue's message for `message` as one line: its lines joined by
// blanks, the "press ENTER" part and a comma left before it dropped.
std::string MessageLine(Message message, std::string_view name) {
  std::istringstream no_answers;
  std::ostringstream shown;
  Console console(no_answers, shown);
  ShowMessage(console, message, name);
  std::istringstream lines(shown.str());
  std::string line;
  std::string joined;
  while (std::getline(lines, line)) {
    if (line.find("ENTER") != std::string::npos) break;
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    if (!joined.empty()) joined += ' ';
    joined += line.substr(first);
  }
  while (!joined.empty() && (joined.back() == ',' || joined.back() == ' ')) joined.pop_back();
  return joined;
}

// `reason`: the system's, for a file that could not be opened.
void Tell(std::ostream& err, Message message, std::string_view path, std::string_view reason = {}) {
  const std::string name = OneLine(path);
  err << "quillmark: " << MessageLine(message, name);
  // The output-in-use message names its file itself.
  if (message != Message::kOutputInUse) {
    err << " (" << name;
    if (!reason.empty()) err << ": " << reason;
    err << ')';
  } else if (!reason.empty()) {
    err << " (" << reason << ')';
  }
  err << '\n';
}

std::string FolderPart(const Platform& platform, const std::string& path) {
  const std::size_t end = platform.FolderPartEnd(path);
  return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

// The output written to the stream standard output is.
class StreamOutput : public OutputFile {
 public:
  explicit StreamOutput(std::ostream& out) : out_(out) {}
  void Write(std::string_view bytes) override {
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out_) throw std::runtime_error("cannot write to standard output");
  }
  void Close() override {
    out_.flush();
    if (!out_) throw std::runtime_error("cannot write to standard output");
  }

 private:
  std::ostream& out_;
};

}  // namespace

std::optional<RunFiles> ResolveRunFiles(const Invocation& invocation, Platform& platform,
                                        std::string_view output_suffix, std::ostream& err) {
  RunFiles files;
  // 1. The source: as given, or the built-in name, which must then exist.
  files.source = invocation.source;
  if (files.source.empty()) {
    files.source = kDefaultSourceName;
    if (!platform.FileExists(files.source)) {
      Tell(err, Message::kNoSource, files.source);
      return std::nullopt;
    }
  }
  const std::string folder =
      files.SourceIsStandardInput() ? std::string() : FolderPart(platform, files.source);
  const std::string name = files.source.substr(folder.size());
  if (!files.SourceIsStandardInput() && !name.ends_with(kSourceExtension)) {
    Tell(err, Message::kExtension, files.source);
    return std::nullopt;
  }

  // 2. The control file: as given, or beside the source.
  files.control_given = !invocation.control.empty();
  files.control =
      invocation.control.empty() ? folder + std::string(kControlFileName) : invocation.control;

  // 3. The output: as given, or beside the source under the mode's name.
  if (!invocation.output.empty()) {
    files.output = invocation.output;
  } else if (!output_suffix.empty()) {
    files.output = files.SourceIsStandardInput()
                       ? std::string("-")
                       : files.source.substr(0, files.source.size() - kSourceExtension.size()) +
                             std::string(output_suffix);
  }
  return files;
}

std::optional<ControlFile> LoadRunControl(const RunFiles& files, Platform& platform,
                                          std::ostream& err) {
  // A control file named on the command line that cannot be opened is told
  // with the system's reason; only the one looked for beside the source
  // gets the dialogue's message.
  if (!files.control_given && !platform.FileExists(files.control)) {
    Tell(err, Message::kNoControlFile, files.control);
    return std::nullopt;
  }
  std::unique_ptr<ByteSource> file;
  try {
    file = platform.OpenForReading(files.control);
  } catch (const FileError& failure) {
    if (files.control_given) {
      err << "quillmark: cannot open " << OneLine(files.control) << ": "
          << (failure.reason().empty() ? std::string("it cannot be read") : failure.reason())
          << '\n';
    } else {
      Tell(err, Message::kControlInUse, files.control, failure.reason());
    }
    return std::nullopt;
  }
  TextInput input = ReadText(std::move(file));
  LineReader reader(*input.file);
  ControlLoad load = LoadControlFile(reader);
  switch (load.error) {
    case ControlError::kNone:
      TellUnmappable(input.unmappable(), err);
      return std::move(load.control);
    case ControlError::kNoAbbreviationEnd:
      Tell(err, Message::kControlNoAbbreviationEnd, files.control);
      break;
    case ControlError::kStyleCutOff:
      Tell(err, Message::kControlStyleCutOff, files.control);
      break;
    case ControlError::kNoStyleEnd:
      Tell(err, Message::kControlNoStyleEnd, files.control);
      break;
  }
  return std::nullopt;
}

TextInput OpenRunSource(const RunFiles& files, Platform& platform, std::istream& in,
                        std::ostream& err, TextForm form) {
  if (!files.SourceIsStandardInput()) {
    std::unique_ptr<ByteSource> file;
    try {
      file = platform.OpenForReading(files.source);
    } catch (const FileError& failure) {
      Tell(err, Message::kSourceInUse, files.source, failure.reason());
      return {};
    }
    return ReadText(std::move(file), form);
  }
  return ReadText(std::make_unique<StreamByteSource>(in), form);
}

std::unique_ptr<OutputFile> OpenRunOutput(const RunFiles& files, Platform& platform,
                                          std::ostream& out, std::ostream& err) {
  if (files.OutputIsStandardOutput()) return std::make_unique<StreamOutput>(out);
  // The program never writes over the file it reads, nor its control file.
  const bool over_source =
      !files.SourceIsStandardInput() && platform.SameFile(files.output, files.source);
  if (over_source || platform.SameFile(files.output, files.control)) {
    Tell(err, Message::kOutputInUse, files.output);
    return nullptr;
  }
  // Following a link to a missing file would write wherever it points.
  if (platform.IsDanglingLink(files.output)) {
    err << "quillmark: cannot write " << OneLine(files.output) << ": " << kDanglingLinkReason
        << '\n';
    return nullptr;
  }
  try {
    return platform.OpenForWriting(files.output);
  } catch (const FileError& failure) {
    Tell(err, Message::kOutputInUse, files.output, failure.reason());
    return nullptr;
  }
}

void TellUnmappable(std::size_t count, std::ostream& err) {
  if (count == 0) return;
  err << "quillmark: " << count << (count == 1 ? " character" : " characters")
      << " of the input had no Windows-1252 form and became ?\n";
}

}  // namespace quillmark
