#include "runflow/review_mode.h"

#include <exception>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

#include "control/control_file.h"
#include "marking/marker.h"
#include "output/html_text.h"
#include "output/review_page.h"
#include "output/split_forms.h"
#include "parsing/line_reader.h"
#include "parsing/reference_record.h"
#include "runflow/conversion.h"
#include "runflow/dialogue.h"
#include "runflow/encoding.h"
#include "runflow/invocation.h"
#include "runflow/platform.h"
#include "runflow/text_input.h"

namespace quillmark {

namespace {

constexpr std::string_view kDefaultSourceName = "ZRW1994-2013test.txt";
constexpr std::string_view kControlFileName = "Quillmark.txt";
constexpr std::string_view kTableStart = "***";
constexpr std::string_view kPageSuffix = "_review.html";
constexpr int kFailure = 1;

// A name from the command line as UTF-8: taken as it is when it is UTF-8,
// else read as Windows-1252.
std::string NameAsUtf8(std::string_view name) {
  EncodingDetector detector;
  detector.Feed(name);
  if (detector.Result() == TextEncoding::kUtf8) return std::string(name);
  std::string utf8;
  AppendUtf8(name, utf8);
  return utf8;
}

// Reads the references of `source` as the conversion does (reference lines,
// reference-table blocks, marked paragraphs) and adds each one to `page`,
// with its text as typed. With `show_marks` a line that the marking marks is
// split as its marked copy, which the entry shows as well.
void AddReferences(LineReader& source, bool show_marks, ReviewPage& page) {
  std::string line;
  std::string typed;
  std::string table_line;
  ReferenceRecord record;
  MarkResult proposal;
  while (!source.AtEnd()) {
    if (!ReadReferenceLine(source, line)) break;

    ReviewReference reference;
    if (line == kTableStart) {
      // Keep the block's lines, then let the table reader read them again,
      // so the record is the one the reference table would show.
      typed = line;
      typed += '\n';
      for (;;) {
        source.ReadLine(table_line);
        if (table_line.size() < 3) break;
        typed += table_line;
        typed += '\n';
      }
      StringByteSource block(typed.substr(kTableStart.size() + 1));
      LineReader block_reader(block);
      ReadReferenceTable(block_reader, record);
      reference.typed = typed;
      reference.table_block = true;
    } else {
      typed = line;
      proposal = show_marks ? MarkReference(line, MarkContext{}) : MarkResult{};
      if (proposal.marked) {
        line = proposal.line;
        reference.proposed = proposal.line;
        reference.doubtful = proposal.doubtful;
      }
      ParseSourceLine(line, record);
      reference.typed = typed;
    }
    reference.record = &record;
    page.Add(reference);
  }
}

class ReviewRun {
 public:
  ReviewRun(Platform& platform, std::ostream& out, std::ostream& err)
      : platform_(platform), out_(out), err_(err) {}

  int Execute(const Invocation& invocation, bool show_marks) {
    const std::string source_name =
        invocation.source.empty() ? std::string(kDefaultSourceName) : invocation.source;
    if (source_name == "-") {
      err_ << "quillmark: the review page needs a source file, not standard input\n";
      return kFailure;
    }
    const std::size_t folder_end = platform_.FolderPartEnd(source_name);
    const std::string folder =
        folder_end == std::string::npos ? std::string() : source_name.substr(0, folder_end + 1);
    if (!std::string_view(source_name).substr(folder.size()).ends_with(".txt")) {
      return Fail(Message::kExtension);
    }
    if (!platform_.FileExists(source_name)) return Fail(Message::kNoSource);

    const std::string control_name =
        invocation.control.empty() ? folder + std::string(kControlFileName) : invocation.control;
    std::optional<ControlFile> control = LoadControl(control_name);
    if (!control) return kFailure;

    std::string output_name = invocation.output;
    if (output_name.empty()) {
      output_name = source_name.substr(0, source_name.size() - 4) + std::string(kPageSuffix);
    }
    if (output_name != "-" && (platform_.SameFile(output_name, source_name) ||
                               platform_.SameFile(output_name, control_name))) {
      return Fail(Message::kOutputInUse, output_name);
    }

    TextInput source_file = OpenText(platform_, source_name);
    if (!source_file.file) return Fail(Message::kSourceInUse);
    ReviewPage page(NameAsUtf8(source_name), NameAsUtf8(control_name), control->abbreviations,
                    show_marks);
    LineReader source(*source_file.file);
    AddReferences(source, show_marks, page);
    source_file.file.reset();

    if (output_name == "-") {
      out_ << page.Head() << page.Entries() << ReviewPage::Tail();
      out_.flush();
      return 0;
    }
    std::unique_ptr<OutputFile> output = platform_.OpenForWriting(output_name);
    if (!output) return Fail(Message::kOutputInUse, output_name);
    output->Write(page.Head());
    output->Write(page.Entries());
    output->Write(ReviewPage::Tail());
    output->Close();
    out_ << output_name << '\n';
    return 0;
  }

 private:
  // The run's message for `message`, on the error stream, without the wait.
  int Fail(Message message, std::string_view name = {}) {
    std::istringstream no_answers;
    Console console(no_answers, err_);
    ShowMessage(console, message, name);
    err_ << '\n';
    return kFailure;
  }

  std::optional<ControlFile> LoadControl(const std::string& control_name) {
    if (!platform_.FileExists(control_name)) {
      Fail(Message::kNoControlFile);
      return std::nullopt;
    }
    TextInput file = OpenText(platform_, control_name);
    if (!file.file) {
      Fail(Message::kControlInUse);
      return std::nullopt;
    }
    LineReader reader(*file.file);
    ControlLoad load = LoadControlFile(reader);
    switch (load.error) {
      case ControlError::kNone:
        return std::move(load.control);
      case ControlError::kNoAbbreviationEnd:
        Fail(Message::kControlNoAbbreviationEnd);
        break;
      case ControlError::kStyleCutOff:
        Fail(Message::kControlStyleCutOff);
        break;
      case ControlError::kNoStyleEnd:
        Fail(Message::kControlNoStyleEnd);
        break;
    }
    return std::nullopt;
  }

  Platform& platform_;
  std::ostream& out_;
  std::ostream& err_;
};

}  // namespace

int RunReviewMode(const Invocation& invocation, bool show_marks, Platform& platform,
                  std::ostream& out, std::ostream& err) {
  try {
    return ReviewRun(platform, out, err).Execute(invocation, show_marks);
  } catch (const std::exception& failure) {
    out.flush();
    err << "quillmark: " << failure.what() << '\n';
  } catch (...) {
    out.flush();
    err << "quillmark: unexpected failure\n";
  }
  return kFailure;
}

}  // namespace quillmark
